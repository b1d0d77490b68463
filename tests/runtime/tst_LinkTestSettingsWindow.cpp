/*
 * Runs SettingsLinkTest on port 2 against a simulated device and checks what the user and the line
 * see. Each test maps the port first, starts the link test, then moves the manual timeline past
 * the wait, so no real time passes. The outcome is read from the recorded message boxes, from the
 * device's trace file and from whether the port is closed. Setup and teardown around every test
 * own the machine, clock, timeline and line that these steps share.
 */
#include "engine/LinkTest.h"
#include "engine/SerialLine.h"
#include "engine/VirtualBellDevice.h"
#include "runtime/SettingsLinkTest.h"
#include "settings/Settings.h"
#include "settings/clsRegistry.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"
#include "tests/support/ManualTimeline.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestMachine.h"

#include <QFile>
#include <QTest>

#include <memory>

// Lets the enum travel in a QVariant, which the data columns and QTEST below depend on.
Q_DECLARE_METATYPE(MessageBox::Icon)
Q_DECLARE_METATYPE(MessageBox::Reading)

class tst_LinkTestSettingsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void boxes_data();
    void boxes();
    void waitsHalfASecond();
    void portThatCannotOpenSaysItDoesNotWork();
    void runsAgainOnTheNextPress();

private:
    // Lies in the current machine's directory, so it may only be called between init() and
    // cleanup().
    QString tracePath() const { return m_machine->machineDir() + QStringLiteral("/settings.trace"); }

    std::unique_ptr<TestMachine> m_machine;
    std::unique_ptr<TestClock> m_clock;
    // Holds a raw pointer to m_clock, so it must be created after the clock and destroyed before
    // it.
    std::unique_ptr<ManualTimeline> m_timeline;
    // Passed as a raw pointer to each SettingsLinkTest. Those are locals of the test functions, so
    // they are gone before cleanup() resets the line.
    std::unique_ptr<SerialLine> m_line;
};

void tst_LinkTestSettingsWindow::init()
{
    m_machine = std::make_unique<TestMachine>();
    m_clock = std::make_unique<TestClock>();
    m_timeline = std::make_unique<ManualTimeline>(m_clock.get());
    m_line = std::make_unique<SerialLine>();
    m_line->setObjectName(QStringLiteral("MSCom1"));
    // The "(COM2)" in the expected titles and the mapPort(2, ...) calls both depend on this
    // number.
    Settings::PortNumber = QStringLiteral("2");
    // Without an answer given beforehand, a box would wait for a user and the test would not get
    // to its checks.
    MessageBox::setAnswerInAdvance(true);
}

void tst_LinkTestSettingsWindow::cleanup()
{
    // This switch and PortNumber are static, so they outlive the test object's members and have to
    // be put back by hand.
    MessageBox::setAnswerInAdvance(false);
    m_line.reset();
    m_timeline.reset();
    m_clock.reset();
    m_machine.reset();
    Settings::PortNumber.clear();
}

void tst_LinkTestSettingsWindow::boxes_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<MessageBox::Icon>("icon");
    QTest::addColumn<MessageBox::Reading>("reading");
    // The last events on the line: closed before the box leaves DTR low; after the box DTR is
    // raised, then the port closed.
    QTest::addColumn<QStringList>("lastEvents");

    // Builds the trace spelling of a received byte: two lower-case hex digits, zero padded, so a
    // byte of 10 would read "RX 0a". The cast to uchar keeps bytes above 127 from becoming
    // negative numbers.
    const QString answer
        = QStringLiteral("RX %1").arg(static_cast<uchar>(LinkTest::AnswerChar), 2, 16, QLatin1Char('0'));
    const QString probe = QStringLiteral("TX %1").arg(static_cast<uchar>(LinkTest::ProbeChar), 2, 16, QLatin1Char('0'));

    QTest::newRow("success: closed, then the box says the link works")
        << "" << QStringLiteral("تم ارسال البيانات واستقبلت بشكل سليم") << QStringLiteral("اتصال ناجح (COM2)")
        << MessageBox::Icon::Information << MessageBox::Reading::Default << QStringList({ answer, "close" });
    QTest::newRow("no supply: closed, then the box asks for 12 volts")
        << "supply=off" << QStringLiteral("لم يتم ايصال الجهد 12 فولت") << QStringLiteral("المنفذ لا يستجيب (COM2)")
        << MessageBox::Icon::Critical << MessageBox::Reading::RightToLeft << QStringList({ answer, "close" });
    // Q is byte 0x51, hence "RX 51" in the trace.
    QTest::newRow("wrong answer: the warning, then DTR raised and closed")
        << "answer=Q" << LinkTest::WrongAnswerText << QStringLiteral("تحذير (COM2)") << MessageBox::Icon::Critical
        << MessageBox::Reading::Default << QStringList({ "RX 51", "DTR 1", "close" });
    // The supply is off here too, yet the expected text is about the port: a missing answer
    // outranks missing voltage. The probe directly before "DTR 1" shows that nothing was received
    // in between.
    QTest::newRow("no answer: the box says the port does not work, then DTR raised and closed")
        << "answer=none,supply=off" << QStringLiteral("هذا المنفذ لايعمل ,اختر منفذ اخر ,")
        << QStringLiteral("المنفذ لا يستجيب (COM2)") << MessageBox::Icon::Critical << MessageBox::Reading::RightToLeft
        << QStringList({ probe, "DTR 1", "close" });
}

void tst_LinkTestSettingsWindow::boxes()
{
    QFETCH(QString, options);
    QFETCH(QStringList, lastEvents);
    // Empty options give "virtual:,trace=<path>", so the success row uses the device's defaults.
    TestMachine::mapPort(2, QStringLiteral("virtual:") + options + QStringLiteral(",trace=") + tracePath());

    SettingsLinkTest test(m_line.get(), nullptr);
    test.start();
    m_timeline->advance(SettingsLinkTest::WaitMilliseconds);

    // A failed QCOMPARE leaves the function, so first() below is not reached with an empty list.
    QCOMPARE(MessageBox::shown().size(), 1);
    const MessageBox::Request box = MessageBox::shown().first();
    QTEST(box.text, "text");
    QTEST(box.title, "title");
    QTEST(box.icon, "icon");
    QTEST(box.reading, "reading");
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    QVERIFY(!m_line->PortOpen());
    const QStringList events = TestMachine::traceEvents(tracePath());
    // Only the tail is compared: with ten events and three expected, mid(7) is checked. Events
    // from opening the port can change without breaking this test.
    QCOMPARE(events.mid(events.size() - lastEvents.size()), lastEvents);

    // The port is free for the timer window.
    SerialLine timerWindowPort;
    timerWindowPort.setCommPort(2);
    timerWindowPort.setPortOpen(true);
    QVERIFY(timerWindowPort.PortOpen());
}

void tst_LinkTestSettingsWindow::waitsHalfASecond()
{
    TestMachine::mapPort(2, QStringLiteral("virtual"));
    SettingsLinkTest test(m_line.get(), nullptr);
    QCOMPARE(test.linkTest()->waitTimer()->objectName(), QStringLiteral("Tim222"));
    test.start();
    // Literal numbers, unlike the constant used elsewhere, pin the wait itself: at 499 ms there is
    // no box and the port is still open, and one more millisecond brings the box.
    m_timeline->advance(499);
    QVERIFY(MessageBox::shown().isEmpty());
    QVERIFY(m_line->PortOpen());
    m_timeline->advance(1);
    QCOMPARE(MessageBox::shown().size(), 1);
}

void tst_LinkTestSettingsWindow::portThatCannotOpenSaysItDoesNotWork()
{
    // The path does not exist, so opening fails. The check comes after the full wait, so the test
    // does not fix when the box appears.
    TestMachine::mapPort(2, QStringLiteral("/nonexistent/ttyUSB3"));
    SettingsLinkTest test(m_line.get(), nullptr);
    test.start();
    m_timeline->advance(SettingsLinkTest::WaitMilliseconds);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().text, SettingsLinkTest::NoAnswerText);
    QVERIFY(!m_line->PortOpen());
}

void tst_LinkTestSettingsWindow::runsAgainOnTheNextPress()
{
    TestMachine::mapPort(2, QStringLiteral("virtual"));
    SettingsLinkTest test(m_line.get(), nullptr);
    test.start();
    m_timeline->advance(SettingsLinkTest::WaitMilliseconds);
    // Changing the supply between two runs of the same object makes the second result differ,
    // which proves that it was measured afresh and not kept from the first.
    VirtualBellDevice::setSupply(2, false);
    test.start();
    m_timeline->advance(SettingsLinkTest::WaitMilliseconds);
    // Comes before the comparisons because a failing one returns at once and would leave the
    // switch set for later tests.
    VirtualBellDevice::forgetSupplySwitches();

    QCOMPARE(MessageBox::shown().size(), 2);
    QCOMPARE(MessageBox::shown().at(0).text, SettingsLinkTest::SuccessText);
    QCOMPARE(MessageBox::shown().at(1).text, SettingsLinkTest::NoSupplyText);
    QVERIFY(!m_line->PortOpen());
}

QTEST_MAIN(tst_LinkTestSettingsWindow)
#include "tst_LinkTestSettingsWindow.moc"
