/*
 * Checks the about box and the user guide window as opened from the buttons of the settings
 * window. The about box is modal, so a zero timer is queued before the click and its lambda
 * inspects and closes the box from within the box's own event loop. What it saw is kept in locals
 * and compared once the click has returned. The guide window is not modal and is examined directly
 * after the click.
 */
#include "SettingsWindowFixture.h"
#include "engine/BellJournal.h"
#include "settings/BidiText.h"
#include "settings_ui/Form1.h"
#include "settings_ui/HelpWindow.h"
#include "settings_ui/frmAbout.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

class tst_frmAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void keyClosesTheAboutBox_data();
    void keyClosesTheAboutBox();
    void aboutBoxIsLoadedAfreshEachTime();
    void helpShowsTheUserGuide();
    void aboutBoxSaysWhereTheGuideAndTheJournalAre();

private:
    SettingsWindowFixture* m_fixture = nullptr;
};

namespace {
// What the timer's lambda noted about one opening of the about box. If no box came up, the initial
// values stay, and they make the tests fail.
struct Seen
{
    // Turns null by itself once the box is destroyed, which lets a test tell a deleted box from
    // one merely hidden.
    QPointer<frmAbout> box;
    QString caption;
    QString title;
    bool stillOpenAfterKey = true;
};

// Opens the about box from the settings window and presses `key` in it.
Seen openAndPress(Form1* form, Qt::Key key)
{
    Seen seen;
    // Capturing seen by reference relies on the click below not returning before the box is
    // closed, so the local is still alive when the lambda fills it.
    QTimer::singleShot(0, [&seen, key] {
        auto* box = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.box = box;
        seen.caption = box->windowTitle();
        seen.title = box->findChild<QLabel*>(QStringLiteral("lblTitle"))->text();
        QTest::keyClick(box, key);
        seen.stillOpenAfterKey = box->isVisible();
        // Never leave the test waiting in the box's loop.
        if (box->isVisible())
            box->reject();
    });
    form->findChild<QPushButton*>(QStringLiteral("Command4"))->click();
    return seen;
}
} // namespace

void tst_frmAbout::init()
{
    m_fixture = new SettingsWindowFixture;
    m_fixture->writeSettings();
}

void tst_frmAbout::cleanup()
{
    delete m_fixture;
}

void tst_frmAbout::keyClosesTheAboutBox_data()
{
    QTest::addColumn<int>("key");
    // The column is of type int, so the key is converted here and cast back to Qt::Key in the
    // test.
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("Enter") << int(Qt::Key_Return);
}

void tst_frmAbout::keyClosesTheAboutBox()
{
    QFETCH(int, key);
    Form1* form = m_fixture->start();
    const Seen seen = openAndPress(form, static_cast<Qt::Key>(key));
    // The box pointer is also null if no box was ever found. A caption proves there was one, so
    // the null pointer below really means destroyed.
    QVERIFY(!seen.caption.isEmpty());
    QVERIFY(!seen.stillOpenAfterKey);
    // Closed means unloaded.
    QVERIFY(!seen.box);
    QVERIFY(form->isVisible());
}

void tst_frmAbout::aboutBoxIsLoadedAfreshEachTime()
{
    Form1* form = m_fixture->start();
    const Seen first = openAndPress(form, Qt::Key_Escape);
    const Seen second = openAndPress(form, Qt::Key_Return);
    for (const Seen& seen : { first, second }) {
        QCOMPARE(seen.caption, QStringLiteral("حول برنامج ") + Module1::AppTitle);
        QCOMPARE(seen.title, Module1::AppTitle);
    }
    // Neither of the two boxes may remain as a child of the settings window, not even a hidden
    // one.
    QVERIFY(form->findChildren<frmAbout*>().isEmpty());
}

void tst_frmAbout::helpShowsTheUserGuide()
{
    Form1* form = m_fixture->start();
    auto* help = form->findChild<QPushButton*>(QStringLiteral("Command5"));
    help->click();
    // The guide has to open without any message box having been shown.
    QVERIFY(MessageBox::shown().isEmpty());
    auto* window = form->findChild<HelpWindow*>(QStringLiteral("HelpWindow"));
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // The guide belongs to the settings window as a child object, yet has to be a window of its
    // own.
    QVERIFY(window->isWindow());
    QCOMPARE(window->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(window->windowTitle(), QStringLiteral("زورفات: جرس المدرسة"));
    const QString shown = window->text()->toPlainText();
    QVERIFY(shown.contains(QStringLiteral("دليل الاستخدام للعاملين في المدرسة")));
    // The user part only.
    QVERIFY(!shown.contains(QStringLiteral("User guide (English)")));
    // Asked again, the same window comes forward.
    help->click();
    // A second click that built another window would make this 2.
    QCOMPARE(form->findChildren<HelpWindow*>().size(), 1);
}

void tst_frmAbout::aboutBoxSaysWhereTheGuideAndTheJournalAre()
{
    Form1* form = m_fixture->start();
    QString all;
    QStringList places;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (const QLabel* label : box->findChildren<QLabel*>())
            all += BidiText::plain(label->text()) + QLatin1Char('\n');
        for (const char* name : { "lblGuide", "lblJournal" }) {
            const QLabel* label = box->findChild<QLabel*>(QLatin1String(name));
            // A missing label adds an empty text, so the list still gets two entries and the
            // comparison of that label's text fails.
            places.append(label ? BidiText::plain(label->text()) : QString());
        }
        box->reject();
    });
    form->findChild<QPushButton*>(QStringLiteral("Command4"))->click();
    // The list stays empty when the lambda found no about box, so this has to be checked before
    // the entries are read.
    QCOMPARE(places.size(), 2);
    QCOMPARE(places.at(0), QStringLiteral("دليل الاستخدام: ") + HelpWindow::guidePath());
    QCOMPARE(places.at(1), QStringLiteral("سجل الأجراس: ") + BellJournal::filePath());
    QVERIFY(QFileInfo(HelpWindow::guidePath()).isFile());
    // Searches the text of all labels in the box, not just the two with paths. The lone "@"
    // catches a mail address of any kind, and the text that was found serves as the failure
    // message.
    for (const char* invented : { "example.org", "0500000000", "@" })
        QVERIFY2(!all.contains(QLatin1String(invented)), invented);
}

QTEST_MAIN(tst_frmAbout)
#include "tst_frmAbout.moc"
