/*
 * Runs a LinkTest on the settings window's serial line and shows its outcome in a message box
 * titled with the port's name. start() only sets the test going; report() runs when its finished
 * signal arrives. Whatever the outcome, report() leaves the line closed if it still exists.
 */
#include "runtime/SettingsLinkTest.h"

#include "engine/SerialLine.h"
#include "startup/MessageBox.h"

#include <QPointer>

const QString SettingsLinkTest::NoAnswerText = QStringLiteral("هذا المنفذ لايعمل ,اختر منفذ اخر ,");
const QString SettingsLinkTest::NoAnswerTitle = QStringLiteral("المنفذ لا يستجيب  ");
const QString SettingsLinkTest::WrongAnswerTitle = QStringLiteral("تحذير");
const QString SettingsLinkTest::NoSupplyText = QStringLiteral("لم يتم ايصال الجهد 12 فولت");
const QString SettingsLinkTest::NoSupplyTitle = QStringLiteral("المنفذ لا يستجيب  ");
const QString SettingsLinkTest::SuccessText = QStringLiteral("تم ارسال البيانات واستقبلت بشكل سليم");
const QString SettingsLinkTest::SuccessTitle = QStringLiteral("اتصال ناجح");

SettingsLinkTest::SettingsLinkTest(SerialLine* line, QWidget* window, QObject* parent)
    : QObject(parent)
    , m_line(line)
    , m_window(window)
    , m_test(new LinkTest(line, WaitMilliseconds, this))
{
    connect(m_test, &LinkTest::finished, this, &SettingsLinkTest::report);
}

QString SettingsLinkTest::titleFor(const QString& title, qint16 port)
{
    // Trimmed because some titles end in two blanks, which would stand before the bracket in
    // addition to the one written here.
    return QStringLiteral("%1 (%2)").arg(title.trimmed(), SerialLine::portName(port));
}

void SettingsLinkTest::start()
{
    m_test->start();
}

void SettingsLinkTest::report(LinkTest::Outcome outcome)
{
    // Becomes null if the line is destroyed while a box is up, so the steps after the box must
    // test it and not use m_line.
    const QPointer<SerialLine> line(m_line);
    // What the bell's sound has to say goes under the outcome, as a paragraph of its own.
    const QString note = m_test->soundNote();
    const auto withNote
        = [&note](const QString& text) { return note.isEmpty() ? text : text + QStringLiteral("\n\n") + note; };
    const qint16 port = m_line->CommPort();
    switch (outcome) {
    case LinkTest::Outcome::NoSupply:
        // Closed before the box, so the port is not held while the message is being read.
        // Returning from this case also skips the DTR step at the end.
        m_line->setPortOpen(false);
        MessageBox::show(m_window,
                         withNote(m_test->deviceKind() == SerialLine::DeviceKind::Sound ? LinkTest::NoAudioOutputText
                                                                                        : NoSupplyText),
                         titleFor(NoSupplyTitle, port), MessageBox::Icon::Critical, QMessageBox::Ok,
                         MessageBox::Reading::RightToLeft);
        return;
    case LinkTest::Outcome::Success:
        m_line->setPortOpen(false);
        MessageBox::show(m_window, withNote(SuccessText), titleFor(SuccessTitle, port),
                         note.isEmpty() ? MessageBox::Icon::Information : MessageBox::Icon::Warning, QMessageBox::Ok,
                         MessageBox::Reading::Default);
        return;
    // This outcome and the wrong answer leave the port as it is until the box is dismissed, then
    // go on to the steps below the switch.
    case LinkTest::Outcome::NoAnswer:
        MessageBox::show(m_window, withNote(NoAnswerText), titleFor(NoAnswerTitle, port), MessageBox::Icon::Critical,
                         QMessageBox::Ok, MessageBox::Reading::RightToLeft);
        break;
    case LinkTest::Outcome::WrongAnswer:
        MessageBox::show(m_window, withNote(LinkTest::WrongAnswerText), titleFor(WrongAnswerTitle, port),
                         MessageBox::Icon::Critical, QMessageBox::Ok, MessageBox::Reading::Default);
        break;
    }
    // After the box: the device's ring line back up, then the port free for the timer window.
    if (line && line->PortOpen()) {
        // DTR has to be raised before the close, as the level reaches the device only through an
        // open port.
        line->setDTREnable(true);
        line->setPortOpen(false);
    }
}
