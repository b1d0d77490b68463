/*
 * Opens the real settings window through a fixture, works the controls of its options tab as a
 * user would, and checks what the window shows against what was stored. Controls are found by
 * object name; results are read back from three places: the text of the settings store, the fields
 * of Settings that the running program uses, and the list of message boxes that were shown.
 * Whatever the window should find at loading (stored values, an autostart entry, a pretended
 * account) has to be in place before start() or reopen(). Waiting for the port test is done by
 * advancing the fixture's timeline between two rounds of events. Helpers at the top do the
 * lookups, and the tables in the _data functions feed the tests of the same name.
 */
#include "SettingsWindowFixture.h"
#include "runtime/SettingsLinkTest.h"
#include "schedule/HijriCalendar.h"
#include "schedule/Weekend.h"
#include "settings/Account.h"
#include "settings/AutostartFolder.h"
#include "settings/BidiText.h"
#include "settings/Settings.h"
#include "settings_ui/Form1.h"
#include "settings_ui/ListChooser.h"
#include "settings_ui/MonthView.h"
#include "settings_ui/OptionsPanel.h"
#include "startup/DesktopLook.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <memory>

namespace {
// Finds a control by type and object name, so a control of another type counts as missing. A miss
// ends the whole test program with the name in the message. That lets callers use the result
// without a null check, and QVERIFY could not be used here, since it returns without a value.
template<typename T> T* child(QWidget* window, const QString& name)
{
    auto* widget = window->findChild<T*>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

// Returns the stored text exactly as it stands after the equals sign, quotes included: for a line
// "comm"="2" the result is "2" with its quotes, which is why the expected values in the tests
// carry escaped quotes. The first line that matches wins, whatever part of the store it is in.
QString setting(const QByteArray& settings, const char* name)
{
    // The closing quote and the equals sign belong to the prefix, so a name that is just the
    // beginning of a longer name does not match the longer one.
    const QByteArray prefix = QByteArray("\"") + name + "\"=";
    for (const QByteArray& line : settings.split('\n')) {
        if (line.startsWith(prefix))
            return QString::fromUtf8(line.mid(prefix.size()));
    }
    // The bare word has no quotes, so a value that was never written can be told from one stored
    // as empty, which comes back as a pair of quotes.
    return QStringLiteral("absent");
}

// An autostart entry that points to a program other than the one running. The space in the path
// also has to survive being written and read back.
const QString OtherCopy = QStringLiteral("/opt/old copy/zorvat");

// Presses a key named like "BS", "Enter", "Ctrl+V"; false when `name` names no key.
bool pressKey(QWidget* widget, const QString& name)
{
    // Names are matched whole. A single character such as "5" or "x" is not in the table, so the
    // caller types it as text instead.
    static const QHash<QString, QPair<Qt::Key, Qt::KeyboardModifiers>> keys {
        { "BS", { Qt::Key_Backspace, Qt::NoModifier } },
        { "Enter", { Qt::Key_Return, Qt::NoModifier } },
        { "Esc", { Qt::Key_Escape, Qt::NoModifier } },
        { "Left", { Qt::Key_Left, Qt::NoModifier } },
        { "Delete", { Qt::Key_Delete, Qt::NoModifier } },
        { "Ctrl+V", { Qt::Key_V, Qt::ControlModifier } },
        { "Shift+Insert", { Qt::Key_Insert, Qt::ShiftModifier } },
        { "Alt+4", { Qt::Key_4, Qt::AltModifier } },
    };
    const auto key = keys.find(name);
    if (key == keys.end())
        return false;
    // The key goes straight to the widget, whether or not its window is the active one.
    QTest::keyClick(widget, key->first, key->second);
    return true;
}
} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for its
// namesake, which then runs once for each row; init() and cleanup() run around each of those runs,
// so one row cannot leave a window or a store behind for the next through the fixture.
class tst_OptionsPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstRunShowsTheDefaults();
    void loadingWritesNothingAndAsksNothing();
    void autostartOption_data();
    void autostartOption();
    void aStaffAccountSeesTheEntryButCannotChangeIt_data();
    void aStaffAccountSeesTheEntryButCannotChangeIt();
    void startWindowOptionIsStoredAtOnce();
    void pickingAPortStoresIt();
    void theWheelScrollsThePageAndNeverTheChoosers_data();
    void theWheelScrollsThePageAndNeverTheChoosers();
    void typedPortIsNotStored_data();
    void typedPortIsNotStored();
    void thePortTestNamesTheStoredPortWhateverWasTyped_data();
    void thePortTestNamesTheStoredPortWhateverWasTyped();
    void keyFilter_data();
    void keyFilter();
    void applyStoresTheTextsEmptyIncluded();
    void pastedTextIsStoredAsTheBoxHoldsIt();
    void portTestButtonReportsTheLink();
    void speakerChoicesAreStoredAtOnce();
    void theSoundFileChooserButtonsHoldTheirLabels_data();
    void theSoundFileChooserButtonsHoldTheirLabels();
    void theHijriCalendarIsChosenAndShownAlikeEverywhere();

private:
    // Owned by this class, and valid from init() to cleanup(). Form pointers obtained from it must
    // not be kept from one test to the next.
    SettingsWindowFixture* m_fixture = nullptr;
};

void tst_OptionsPanel::init()
{
    m_fixture = new SettingsWindowFixture;
}

void tst_OptionsPanel::cleanup()
{
    // Qt Test calls cleanup() after a failed check too, because a failed QVERIFY or QCOMPARE just
    // returns from the test function. The pointer is left as it is, since the next init()
    // overwrites it before a test uses it.
    delete m_fixture;
}

// No writeSettings() here: the window starts without a store prepared by the test, so the values
// below are the program's own defaults.
void tst_OptionsPanel::firstRunShowsTheDefaults()
{
    Form1* form = m_fixture->start();
    QVERIFY(form);
    // Option10 and Option11 are yes and no for starting with the system. Option21 and Option20
    // choose the first window: they store star1 as "False" and "True".
    QVERIFY(child<QRadioButton>(form, "Option10")->isChecked());
    QVERIFY(child<QRadioButton>(form, "Option21")->isChecked());
    QCOMPARE(child<QComboBox>(form, "Combo1")->currentText(), QStringLiteral("COM1"));
    QCOMPARE(child<QLineEdit>(form, "tim1edit")->text(), QStringLiteral("3"));
    QCOMPARE(child<QLineEdit>(form, "tim2edit")->text(), QStringLiteral("20"));
    QCOMPARE(child<QLineEdit>(form, "tim3edit")->text(), QStringLiteral("50"));
    // Apply is disabled until one of the three ring boxes has been edited; filling them at loading
    // does not count as an edit.
    QVERIFY(!child<QPushButton>(form, "Comw33")->isEnabled());
    QCOMPARE(child<QComboBox>(form, "Combo2")->currentText(), QStringLiteral("اختر اليوم الذي تريد عرضة"));
    // The note tells the user that times are in tenths of a second: 10 is one second and 25 is two
    // and a half, so the defaults of 20 and 50 above are two and five seconds. The comparison is
    // exact, down to the doubled spaces.
    QCOMPARE(
        child<QLabel>(form, "Label3")->text(),
        QStringLiteral("  ملاحظة :الزمن مقدر بعشرة اجزاء من الثانية اي اذا وضعت  الرقم 10 فهذا يساوي ثانية واحدة ,اما "
                       "اذا وضعت 25 فهذا يساوي ثانيتان ونصف الثانية وهكذا."));
    QCOMPARE(child<QGroupBox>(form, "Frame1")->toolTip(), QStringLiteral("لا تنسى الضغط على تطبيق بعد تغير الأعدادات"));
    // The port names read left to right inside the Arabic tooltip.
    QCOMPARE(child<QGroupBox>(form, "Frame4")->toolTip(),
             BidiText::isolated(QStringLiteral("اغلب الأجهزة تحتوي على COM1 , COM2")));
    // The comparison above would also hold if isolated() gave its text back unchanged. This one
    // proves that the isolating character really is in the tooltip.
    QVERIFY(child<QGroupBox>(form, "Frame4")->toolTip().contains(QChar(BidiText::LeftToRightIsolate)));
    // The same defaults must have reached the fields that the program works with, which are kept
    // as text, not as numbers.
    QCOMPARE((QStringList { Settings::RingCount, Settings::RingLength, Settings::RingGap, Settings::PortNumber }),
             (QStringList { "3", "20", "50", "1" }));
    QVERIFY(MessageBox::shown().isEmpty());
}

// Selecting radio buttons while the window loads must not act like a click on them. The test
// therefore sets up a state with both non-default choices, Option11 through another copy's
// autostart entry and Option20 through star1, and then looks for any trace of a handler having
// run: a changed store, a changed entry or a question.
void tst_OptionsPanel::loadingWritesNothingAndAsksNothing()
{
    // Started with star1 "True" the timer window opens first; the settings window comes after.
    m_fixture->writeSettings("True");
    QString problem;
    QVERIFY(AutostartFolder::write(QStringLiteral("zorvat"), OtherCopy, &problem));
    // start() returns the settings window, so null here means that it did not open.
    QVERIFY(m_fixture->start() == nullptr);
    // Messages from the first start are dropped, so the check at the end covers the loading of the
    // settings window alone.
    MessageBox::clearShown();
    // The store is copied after the first start, so anything which that start wrote is in both
    // sides of the comparison.
    const QByteArray before = m_fixture->settingsText();

    Form1* form = m_fixture->reopen();
    QVERIFY(form);
    QVERIFY(child<QRadioButton>(form, "Option11")->isChecked());
    QVERIFY(child<QRadioButton>(form, "Option20")->isChecked());
    QCOMPARE(m_fixture->settingsText(), before);
    // A removed entry would read as an empty text and fail the comparison with the other path.
    QCOMPARE(AutostartFolder::read(QStringLiteral("zorvat")).value_or(QString()), OtherCopy);
    QVERIFY(MessageBox::shown().isEmpty());
}

// The table covers both buttons against the three possible entries. Yes asks unless the entry
// already is this program; No asks only when the entry is this program, because another copy's
// entry is not this program's to remove. An empty question means that no box may appear.
void tst_OptionsPanel::autostartOption_data()
{
    QTest::addColumn<QString>("entry"); // "absent", "this" (the program's path) or another path
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("entryAfter");

    // The first text asks whether to start the program when the system starts, the second whether
    // to stop doing so. Both are compared letter by letter, including the extra spaces in the
    // first.
    const QString add = QStringLiteral("هل تريد   تشغيل البرنامج عند تشغيل النظام");
    const QString remove = QStringLiteral("هل تريد الغاء تشغيل البرنامج عند تشغيل النظام");
    // The buttons are held as int to match the column's type, and the test casts them back before
    // queueing the answer.
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    QTest::newRow("yes while the entry is this program asks nothing") << "this"
                                                                      << "Option10" << yes << ""
                                                                      << "this";
    QTest::newRow("yes without an entry asks, and Yes writes it") << "absent"
                                                                  << "Option10" << yes << add << "this";
    QTest::newRow("yes without an entry asks, and No leaves it absent") << "absent"
                                                                        << "Option10" << no << add << "absent";
    QTest::newRow("yes over another copy's entry asks, and Yes replaces it")
        << OtherCopy << "Option10" << yes << add << "this";
    QTest::newRow("no while the entry is this program asks, and Yes removes it")
        << "this"
        << "Option11" << yes << remove << "absent";
    QTest::newRow("no while the entry is this program asks, and No keeps it") << "this"
                                                                              << "Option11" << no << remove << "this";
    QTest::newRow("no over another copy's entry asks nothing and leaves it")
        << OtherCopy << "Option11" << yes << "" << OtherCopy;
    QTest::newRow("no without an entry asks nothing") << "absent"
                                                      << "Option11" << yes << ""
                                                      << "absent";
}

void tst_OptionsPanel::autostartOption()
{
    QFETCH(QString, entry);
    QFETCH(QString, clicked);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QString, entryAfter);

    m_fixture->writeSettings();
    Form1* form = m_fixture->start();
    const QString exePath = Module1::ExePath;
    // The word "this" becomes the path of the running program; any other text, "absent" included,
    // passes through unchanged. The same function serves the entry before the click and the one
    // expected after it.
    const auto resolve = [&](const QString& text) { return text == QLatin1String("this") ? exePath : text; };
    QString problem;
    // The entry is written once the window is already up, so the result of the click has to follow
    // the folder as it is at that moment and not as it was when the window loaded.
    if (entry != QLatin1String("absent"))
        QVERIFY(AutostartFolder::write(QStringLiteral("zorvat"), resolve(entry), &problem));
    // The answer has to be queued before the click, because click() does not return until the
    // handler, and any question it asks, is done.
    MessageBox::queueAnswer(static_cast<QMessageBox::StandardButton>(answer));

    auto* option = child<QRadioButton>(form, clicked);
    option->click();

    if (question.isEmpty()) {
        QVERIFY(MessageBox::shown().isEmpty());
    } else {
        // Exactly one box: a second question or a follow-up message would fail here.
        QCOMPARE(MessageBox::shown().size(), 1);
        const MessageBox::Request box = MessageBox::shown().first();
        QCOMPARE(box.text, question);
        QCOMPARE(box.title, QStringLiteral("استفسار"));
        QCOMPARE(box.icon, MessageBox::Icon::Question);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.reading, MessageBox::Reading::RightToLeft);
    }
    // A missing entry is turned into the same word that the table uses, so one comparison covers
    // all outcomes.
    const std::optional<QString> stored = AutostartFolder::read(QStringLiteral("zorvat"));
    QCOMPARE(stored.value_or(QStringLiteral("absent")), resolve(entryAfter));
    // Whatever was stored, the button the user clicked stays selected.
    QVERIFY(option->isChecked());
}

// The buttons show whether the system starts this very program, so another copy's entry counts as
// no, just as a missing entry does.
void tst_OptionsPanel::aStaffAccountSeesTheEntryButCannotChangeIt_data()
{
    QTest::addColumn<QString>("entry"); // "absent", "this" or another path
    QTest::addColumn<QString>("shown");
    QTest::newRow("the machine's entry for this program shows yes") << "this"
                                                                    << "Option10";
    QTest::newRow("no entry shows no") << "absent"
                                       << "Option11";
    QTest::newRow("another copy's entry shows no") << OtherCopy << "Option11";
}

void tst_OptionsPanel::aStaffAccountSeesTheEntryButCannotChangeIt()
{
    QFETCH(QString, entry);
    QFETCH(QString, shown);
    m_fixture->writeSettings();
    // The window has not started yet at this point, so the program's path is asked from Qt.
    const QString exePath = QCoreApplication::applicationFilePath();
    // Order matters here: the folder and the entry are made first, while the test still runs under
    // its own account, then the staff account is pretended, and start() comes last so that the
    // window loads as that account sees the machine.
    QVERIFY(QDir().mkpath(m_fixture->machine.autostartDir()));
    QString problem;
    if (entry != QLatin1String("absent"))
        QVERIFY(AutostartFolder::write(QStringLiteral("zorvat"), entry == QLatin1String("this") ? exePath : entry,
                                       &problem));
    // A staff member: in the group that shares the settings, but the autostart folder is root's.
    Account::pretend(Account::Pretended { QStringLiteral("teacher"),
                                          { QStringLiteral("zorvat") },
                                          { m_fixture->machine.autostartDir() },
                                          QStringLiteral("zorvat") });
    Form1* form = m_fixture->start();
    QVERIFY(form);
    auto* yes = child<QRadioButton>(form, "Option10");
    auto* no = child<QRadioButton>(form, "Option11");
    QVERIFY(child<QRadioButton>(form, shown)->isChecked());
    // Both buttons are disabled, not just the unselected one, since either click would need a
    // change in a folder this account cannot write to.
    QVERIFY(!yes->isEnabled());
    QVERIFY(!no->isEnabled());
    // Read as typed: the commands in it are kept whole on their lines (see tst_CommandsInTexts).
    const QString shownTip = child<QGroupBox>(form, "Frame2")->toolTip();
    const QString tip = BidiText::plain(shownTip);
    // The tooltip must say who can change the setting, the machine's administrator, and name the
    // command for it.
    QVERIFY2(tip.contains(QStringLiteral("مسؤول الجهاز")) && tip.contains(QStringLiteral("sudo zorvat-reg")),
             qPrintable(tip));
    // The button carries the same tooltip as its frame, so pointing at the greyed button itself
    // explains why it is disabled.
    QCOMPARE(yes->toolTip(), shownTip);

    // Clicks change nothing and stop nothing.
    QTest::mouseClick(yes, Qt::LeftButton);
    QTest::mouseClick(no, Qt::LeftButton);
    QVERIFY(child<QRadioButton>(form, shown)->isChecked());
    QVERIFY(MessageBox::shown().isEmpty());
    QVERIFY(SettingsWindowFixture::form1());
    Account::pretend(std::nullopt);
}

// No Apply is pressed between a click and its check: this choice is written by the click itself.
// With "True" stored, the next start opens the timer window first.
void tst_OptionsPanel::startWindowOptionIsStoredAtOnce()
{
    m_fixture->writeSettings();
    Form1* form = m_fixture->start();
    child<QRadioButton>(form, "Option20")->click();
    QCOMPARE(setting(m_fixture->settingsText(), "star1"), QStringLiteral("\"True\""));
    child<QRadioButton>(form, "Option21")->click();
    QCOMPARE(setting(m_fixture->settingsText(), "star1"), QStringLiteral("\"False\""));
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_OptionsPanel::pickingAPortStoresIt()
{
    m_fixture->writeSettings();
    Form1* form = m_fixture->start();
    auto* ports = child<QComboBox>(form, "Combo1");

    // From the open list, with the mouse.
    ports->showPopup();
    // Rows count from zero, so row 1 is COM2. visualRect() answers in the coordinates of the
    // list's viewport, so the mouse events must be sent to the viewport and not to the list
    // itself.
    QAbstractItemView* list = ports->view();
    const QPoint com2 = list->visualRect(list->model()->index(1, 0)).center();
    QTest::mouseMove(list->viewport(), com2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, com2);
    QCOMPARE(ports->currentText(), QStringLiteral("COM2"));
    QCOMPARE(setting(m_fixture->settingsText(), "comm"), QStringLiteral("\"2\""));
    // The store is what the next start reads, and this field is what the running program uses; a
    // choice has to reach both.
    QCOMPARE(Settings::PortNumber, QStringLiteral("2"));

    // With the arrow keys in the closed box.
    QTest::keyClick(ports, Qt::Key_Up);
    QCOMPARE(ports->currentText(), QStringLiteral("COM1"));
    QCOMPARE(setting(m_fixture->settingsText(), "comm"), QStringLiteral("\"1\""));
    QCOMPARE(Settings::PortNumber, QStringLiteral("1"));
    // The port is stored when picked, so it leaves nothing for Apply to do.
    QVERIFY(!child<QPushButton>(form, "Comw33")->isEnabled());
}

// A delta of 120 is one notch of an ordinary wheel; negative turns it towards the user, which
// scrolls down.
void tst_OptionsPanel::theWheelScrollsThePageAndNeverTheChoosers_data()
{
    QTest::addColumn<QString>("chooser");
    QTest::addColumn<int>("delta");
    QTest::newRow("the port chooser, wheel down") << QStringLiteral("Combo1") << -120;
    QTest::newRow("the port chooser, wheel up") << QStringLiteral("Combo1") << 120;
    QTest::newRow("the day chooser, wheel down") << QStringLiteral("Combo2") << -120;
    QTest::newRow("the Hijri calendar chooser, wheel up") << QStringLiteral("HijriReckoningChoice") << 120;
    QTest::newRow("the weekend chooser, wheel down") << QStringLiteral("WeekendChoice") << -120;
}

// On a small screen the options page scrolls; the wheel over a closed chooser must scroll it
// and change nothing, with no click and no focus.
void tst_OptionsPanel::theWheelScrollsThePageAndNeverTheChoosers()
{
    QFETCH(QString, chooser);
    QFETCH(int, delta);
    m_fixture->writeSettings();
    // With COM2 stored, a notch upwards would have COM1 to move to, so a chooser that took the
    // wheel would give itself away in both its text and the store.
    Settings::write(Settings::comm, QStringLiteral("2"));
    Form1* form = m_fixture->start();
    auto* page = child<QScrollArea>(form, "OptionsPage");
    // The page has to be the current tab before it is measured, because a page that is not shown
    // has no settled viewport height.
    child<QTabWidget>(form, "SSTab1")->setCurrentWidget(page);
    // A screen too small for the whole page, as at 800x600 with a panel.
    page->widget()->setMinimumHeight(page->viewport()->height() + 300);
    // The scroll bar gets its new range when the layout events are handled, not when the minimum
    // height is set.
    QCoreApplication::processEvents();
    // Without room to scroll, the last check of this test could never hold, so the setup is
    // verified first.
    QVERIFY(page->verticalScrollBar()->maximum() > 0);
    // The page starts at the end that the wheel moves away from: at 0 for a delta of -120, where
    // the value can only grow, and at the maximum for 120, where it can only fall.
    page->verticalScrollBar()->setValue(delta < 0 ? 0 : page->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    const int scrolled = page->verticalScrollBar()->value();
    const QString settingsBefore = m_fixture->settingsText();
    auto* box = child<QComboBox>(form, chooser.toLatin1().constData());
    const QString shown = box->currentText();

    const QPoint centre = box->rect().center();
    QWheelEvent wheel(centre, box->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // As from the mouse: Qt passes an ignored wheel event on to the parents only when it came
    // from the system.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // notify() is called directly because sendEvent() would clear the spontaneous mark just set,
    // and the page would then never receive the event that the chooser ignored.
    QApplication::instance()->notify(box, &wheel);
    QCoreApplication::processEvents();

    QCOMPARE(box->currentText(), shown);
    QCOMPARE(m_fixture->settingsText(), settingsBefore);
    QCOMPARE(Settings::PortNumber, QStringLiteral("2"));
    // The other checks would also pass if the event had simply been lost; this one proves that it
    // reached the page. The distance is not checked, because it depends on the style and the
    // scroll settings.
    QVERIFY(page->verticalScrollBar()->value() != scrolled);
}

// The typed texts all lead to COM1 while COM2 is stored, so a port taken from the keyboard would
// show up as a stored "1". Return is the main Enter key and Enter the one on the keypad, so both
// are covered.
void tst_OptionsPanel::typedPortIsNotStored_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::newRow("com1 and Tab") << QStringLiteral("com1") << int(Qt::Key_Tab);
    QTest::newRow("COM1 and Enter") << QStringLiteral("COM1") << int(Qt::Key_Return);
    QTest::newRow("C completed to COM1 and Enter") << QStringLiteral("C") << int(Qt::Key_Enter);
}

void tst_OptionsPanel::typedPortIsNotStored()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    m_fixture->writeSettings();
    Settings::write(Settings::comm, QStringLiteral("2"));
    Form1* form = m_fixture->start();
    auto* ports = child<QComboBox>(form, "Combo1");
    QCOMPARE(ports->currentText(), QStringLiteral("COM2"));
    // A widget can have the keyboard focus only in the active window, and the check two lines
    // below depends on it.
    QApplication::setActiveWindow(form);
    ports->setFocus();
    QVERIFY(ports->hasFocus());
    // The old text is selected so that the first typed letter replaces it; otherwise the letters
    // would be added to COM2.
    ports->lineEdit()->selectAll();
    // The keys are sent to the combo box, which hands them on to its line edit.
    SettingsWindowFixture::typeText(ports, typed);
    QTest::keyClick(ports, static_cast<Qt::Key>(key));
    QCoreApplication::processEvents();
    QCOMPARE(setting(m_fixture->settingsText(), "comm"), QStringLiteral("\"2\""));
    QCOMPARE(Settings::PortNumber, QStringLiteral("2"));
    // What the box shows is what is stored.
    QCOMPARE(ports->currentText(), QStringLiteral("COM2"));
}

void tst_OptionsPanel::thePortTestNamesTheStoredPortWhateverWasTyped_data()
{
    QTest::addColumn<int>("key");
    // Key_unknown is a marker that the test reads as no key at all: the typed text is still
    // unconfirmed when the button is pressed.
    QTest::newRow("typed, then straight to the test button") << int(Qt::Key_unknown);
    QTest::newRow("typed and Enter") << int(Qt::Key_Return);
    QTest::newRow("typed and Tab") << int(Qt::Key_Tab);
}

void tst_OptionsPanel::thePortTestNamesTheStoredPortWhateverWasTyped()
{
    QFETCH(int, key);
    m_fixture->writeSettings();
    Form1* form = m_fixture->start();
    auto* ports = child<QComboBox>(form, "Combo1");
    QCOMPARE(ports->currentText(), QStringLiteral("COM1"));
    QApplication::setActiveWindow(form);
    ports->setFocus();
    ports->lineEdit()->selectAll();
    SettingsWindowFixture::typeText(ports, QStringLiteral("COM2"));
    if (key != Qt::Key_unknown)
        QTest::keyClick(ports, static_cast<Qt::Key>(key));
    auto* test = child<QPushButton>(form, "Command2");
    // A mouse press also moves the focus to the button, which click() would not do. In the row
    // without a key this is the moment when the box loses the focus with the typed text still in
    // it.
    QTest::mouseClick(test, Qt::LeftButton);
    // The box must be back to the stored port before the link test has its answer, so the user
    // never sees one port while another is being tested.
    QCOMPARE(ports->currentText(), QStringLiteral("COM1"));
    QCoreApplication::processEvents();
    // The first round of events lets the link test get under way, the advance passes its waiting
    // time, and the second round delivers the outcome.
    m_fixture->timeline.advance(SettingsLinkTest::WaitMilliseconds);
    QCoreApplication::processEvents();
    QCOMPARE(setting(m_fixture->settingsText(), "comm"), QStringLiteral("\"1\""));
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().title, QStringLiteral("اتصال ناجح (COM1)"));
    QCOMPARE(ports->currentText(), QStringLiteral("COM1"));
}

// The rows spell out the filter's rules. The count box holds two digits, the length and gap boxes
// three. A refused key leaves the text alone but still enables Apply, and if the box is full and
// nothing is selected, it also moves the focus to Apply. When the whole text is selected, even a
// refused key removes it.
void tst_OptionsPanel::keyFilter_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("key"); // characters typed, or a key named in pressKey()
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<bool>("focusOnApply");
    QTest::addColumn<bool>("applyEnabled");

    QTest::newRow("a digit goes into the count box") << "tim1edit"
                                                     << "" << false << "5"
                                                     << "5" << false << true;
    QTest::newRow("the count box takes a second digit") << "tim1edit"
                                                        << "1" << false << "2"
                                                        << "12" << false << true;
    QTest::newRow("a third digit in the count box is refused and Apply gets the focus") << "tim1edit"
                                                                                        << "12" << false << "3"
                                                                                        << "12" << true << true;
    QTest::newRow("the length box takes a third digit") << "tim2edit"
                                                        << "12" << false << "3"
                                                        << "123" << false << true;
    QTest::newRow("a fourth digit in the gap box is refused and Apply gets the focus") << "tim3edit"
                                                                                       << "999" << false << "1"
                                                                                       << "999" << true << true;
    QTest::newRow("a letter is refused") << "tim2edit"
                                         << "20" << false << "a"
                                         << "20" << false << true;
    // A full box is noticed before the kind of key: the same letter in a box with room left, as in
    // the row above, keeps the focus where it is.
    QTest::newRow("a letter in a full box is refused and Apply gets the focus") << "tim1edit"
                                                                                << "12" << false << "x"
                                                                                << "12" << true << true;
    // The selection goes first and the letter is refused afterwards: "20" becomes empty, not "x"
    // and not "20" again.
    QTest::newRow("a letter over the whole text empties the box") << "tim2edit"
                                                                  << "20" << true << "x"
                                                                  << "" << false << true;
    QTest::newRow("a digit over the whole text replaces it") << "tim3edit"
                                                             << "999" << true << "7"
                                                             << "7" << false << true;
    QTest::newRow("Backspace deletes the last digit") << "tim3edit"
                                                      << "50" << false << "BS"
                                                      << "5" << false << true;
    // Backspace must be let through before the length is looked at, or a full box could not be
    // corrected.
    QTest::newRow("Backspace works in a full box") << "tim1edit"
                                                   << "12" << false << "BS"
                                                   << "1" << false << true;
    // The keyboard's digit is converted before it goes in, so the box and the store hold plain 0
    // to 9: "2" and the Arabic-Indic five give "25".
    QTest::newRow("an Arabic-Indic digit goes in as the digit") << "tim2edit"
                                                                << "2" << false << "٥"
                                                                << "25" << false << true;
    QTest::newRow("a Persian keyboard's digit goes in as the digit") << "tim2edit"
                                                                     << "2" << false << "۷"
                                                                     << "27" << false << true;
    // Being a digit in Unicode is not enough: this is a Devanagari seven, and only the
    // Arabic-Indic and Persian forms are converted.
    QTest::newRow("a digit of another script is refused") << "tim2edit"
                                                          << "2" << false << "७"
                                                          << "2" << false << true;
    // The clipboard holds "343232".
    QTest::newRow("Ctrl+V is refused like a letter") << "tim2edit"
                                                     << "20" << false << "Ctrl+V"
                                                     << "20" << false << true;
    QTest::newRow("Ctrl+V over the whole text empties the box") << "tim2edit"
                                                                << "20" << true << "Ctrl+V"
                                                                << "" << false << true;
    QTest::newRow("Shift+Insert is refused like a letter") << "tim3edit"
                                                           << "50" << false << "Shift+Insert"
                                                           << "50" << false << true;
    QTest::newRow("Enter is refused but enables Apply") << "tim1edit"
                                                        << "3" << false << "Enter"
                                                        << "3" << false << true;
    QTest::newRow("Esc is refused but enables Apply") << "tim1edit"
                                                      << "3" << false << "Esc"
                                                      << "3" << false << true;
    // The digit is taken even with Alt held down.
    QTest::newRow("Alt with a digit types the digit") << "tim1edit"
                                                      << "" << false << "Alt+4"
                                                      << "4" << false << true;
    // This is the one row in which Apply stays disabled: the key neither changes the text nor
    // counts as a refused key.
    QTest::newRow("an arrow key only moves the cursor") << "tim2edit"
                                                        << "20" << false << "Left"
                                                        << "20" << false << false;
    QTest::newRow("Delete deletes as usual; the changed text may be applied") << "tim2edit"
                                                                              << "20" << true << "Delete"
                                                                              << "" << false << true;
}

void tst_OptionsPanel::keyFilter()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(bool, selectAll);
    QFETCH(QString, key);
    QFETCH(QString, textAfter);
    QFETCH(bool, focusOnApply);
    QFETCH(bool, applyEnabled);

    m_fixture->writeSettings();
    QApplication::clipboard()->setText(QStringLiteral("343232"));
    Form1* form = m_fixture->start();
    auto* edit = child<QLineEdit>(form, box);
    auto* apply = child<QPushButton>(form, "Comw33");
    // setText() puts the cursor at the end, so a typed digit is appended ("1" and "2" give "12")
    // and Backspace takes the last one. A text set from code must not enable Apply, which the next
    // line checks, so that Apply's state afterwards comes from the key alone.
    edit->setText(text);
    QVERIFY(!apply->isEnabled());
    edit->setFocus();
    if (selectAll)
        edit->selectAll();

    // The key column is tried as the name of a key first, and is typed as text when it is not one.
    if (!pressKey(edit, key))
        SettingsWindowFixture::typeText(edit, key);

    QCOMPARE(edit->text(), textAfter);
    QCOMPARE(apply->isEnabled(), applyEnabled);
    // The form's own focusWidget() tells which control has the focus within that window even when
    // the window is not active, so this test does not need to activate it.
    QCOMPARE(form->focusWidget() == apply, focusOnApply);
    // Typing stores nothing until Apply.
    QCOMPARE(setting(m_fixture->settingsText(), "adad"), QStringLiteral("\"3\""));
}

// The three boxes start with the defaults 3, 20 and 50 and are edited by keys alone: the count is
// replaced by 5, the length is deleted digit by digit, and the gap gets another 0 and becomes 500.
void tst_OptionsPanel::applyStoresTheTextsEmptyIncluded()
{
    m_fixture->writeSettings();
    Form1* form = m_fixture->start();
    auto* count = child<QLineEdit>(form, "tim1edit");
    auto* length = child<QLineEdit>(form, "tim2edit");
    auto* gap = child<QLineEdit>(form, "tim3edit");
    // The cursor is put behind the last digit explicitly, since Backspace deletes what is in front
    // of it.
    count->setCursorPosition(1);
    QTest::keyClick(count, Qt::Key_Backspace);
    SettingsWindowFixture::typeText(count, "5");
    length->setCursorPosition(2);
    QTest::keyClick(length, Qt::Key_Backspace);
    QTest::keyClick(length, Qt::Key_Backspace);
    gap->setCursorPosition(2);
    SettingsWindowFixture::typeText(gap, "0");

    child<QPushButton>(form, "Comw33")->click();
    const QByteArray settings = m_fixture->settingsText();
    // The keys adad, modh and ftrh hold the count, the length and the gap. An empty box is stored
    // as an empty text and not replaced by its default or left at the old value.
    QCOMPARE(setting(settings, "adad"), QStringLiteral("\"5\""));
    QCOMPARE(setting(settings, "modh"), QStringLiteral("\"\""));
    QCOMPARE(setting(settings, "ftrh"), QStringLiteral("\"500\""));
    QCOMPARE((QStringList { Settings::RingCount, Settings::RingLength, Settings::RingGap }),
             (QStringList { "5", "", "500" }));
    // Once the texts are stored, Apply goes back to being disabled until the next edit.
    QVERIFY(!child<QPushButton>(form, "Comw33")->isEnabled());
}

// The edit menu does not go through the key filter, so the box can come to hold a text that typing
// would refuse: four characters, one of them a letter, in a box that takes two digits. Apply
// stores that text unchanged.
void tst_OptionsPanel::pastedTextIsStoredAsTheBoxHoldsIt()
{
    m_fixture->writeSettings();
    Form1* form = m_fixture->start();
    auto* count = child<QLineEdit>(form, "tim1edit");
    QApplication::clipboard()->setText(QStringLiteral("4a21"));
    count->selectAll();
    // Paste from the box's own edit menu.
    std::unique_ptr<QMenu> menu(count->createStandardContextMenu());
    // The menu names each action's key after a tab.
    const QString pasteKey = QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    // The action is found by its key because its wording depends on the language of the installed
    // translations.
    QAction* paste = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text().endsWith(pasteKey))
            paste = action;
    }
    QVERIFY(paste);
    paste->trigger();
    QCOMPARE(count->text(), QStringLiteral("4a21"));
    auto* apply = child<QPushButton>(form, "Comw33");
    // Pasting counts as an edit by the user, so it enables Apply although no key was pressed in
    // the box.
    QVERIFY(apply->isEnabled());
    QTest::mouseClick(apply, Qt::LeftButton);
    QCOMPARE(setting(m_fixture->settingsText(), "adad"), QStringLiteral("\"4a21\""));
}

// The same link test as above, started with click() and compared with the program's own constants,
// so this test keeps to the rule even if the wording changes. The 1 is the stored port.
void tst_OptionsPanel::portTestButtonReportsTheLink()
{
    m_fixture->writeSettings();
    Form1* form = m_fixture->start();
    child<QPushButton>(form, "Command2")->click();
    QCoreApplication::processEvents();
    m_fixture->timeline.advance(SettingsLinkTest::WaitMilliseconds);
    QCoreApplication::processEvents();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().text, SettingsLinkTest::SuccessText);
    QCOMPARE(MessageBox::shown().first().title, SettingsLinkTest::titleFor(SettingsLinkTest::SuccessTitle, 1));
}

void tst_OptionsPanel::speakerChoicesAreStoredAtOnce()
{
    m_fixture->writeSettings();
    Form1* form = m_fixture->start();
    auto* speakersToo = child<QCheckBox>(form, "SpeakersToo");
    auto* file = child<QLineEdit>(form, "SoundFileEdit");
    // An older store has neither value: off, and the built-in bell.
    QVERIFY(!speakersToo->isChecked());
    QVERIFY(file->text().isEmpty());
    // Showing the defaults must not write them: the key stays out of the store until the user
    // touches the option.
    QCOMPARE(setting(m_fixture->settingsText(), "SpeakersToo"), QStringLiteral("absent"));

    speakersToo->click();
    QCOMPARE(setting(m_fixture->settingsText(), "SpeakersToo"), QStringLiteral("\"True\""));
    file->setFocus();
    SettingsWindowFixture::typeText(file, QStringLiteral("/srv/bell.ogg"));
    // The typed path is looked for in the store after Return has confirmed it.
    QTest::keyClick(file, Qt::Key_Return);
    QCOMPARE(setting(m_fixture->settingsText(), "SoundFile"), QStringLiteral("\"/srv/bell.ogg\""));

    // reopen() gives a new window, so form must be replaced and the controls looked up again;
    // speakersToo and file belong to the old one and are not used from here on.
    form = m_fixture->reopen();
    QVERIFY(child<QCheckBox>(form, "SpeakersToo")->isChecked());
    QCOMPARE(child<QLineEdit>(form, "SoundFileEdit")->text(), QStringLiteral("/srv/bell.ogg"));
    child<QPushButton>(form, "BuiltInSoundButton")->click();
    // Going back to the built-in bell stores an empty path and keeps the key, which differs from a
    // store that never had it.
    QCOMPARE(setting(m_fixture->settingsText(), "SoundFile"), QStringLiteral("\"\""));
    child<QCheckBox>(form, "SpeakersToo")->click();
    QCOMPARE(setting(m_fixture->settingsText(), "SpeakersToo"), QStringLiteral("\"False\""));
    QVERIFY(MessageBox::shown().isEmpty());
}

// The buttons are chosen by their role, not their text, which depends on the language.
void tst_OptionsPanel::theSoundFileChooserButtonsHoldTheirLabels_data()
{
    QTest::addColumn<int>("role");
    QTest::newRow("open") << int(QDialogButtonBox::AcceptRole);
    QTest::newRow("cancel") << int(QDialogButtonBox::RejectRole);
}

void tst_OptionsPanel::theSoundFileChooserButtonsHoldTheirLabels()
{
    QFETCH(int, role);
    Form1* form = m_fixture->start();
    // The dialog gets the form as its parent, but the unique_ptr deletes it at the end of the
    // test, before cleanup(), and Qt then takes it off the parent's list, so it is not deleted
    // twice.
    std::unique_ptr<QFileDialog> dialog(OptionsPanel::soundFileDialog(form, QString()));
    // A native dialog has no Qt buttons inside, so the lookup and the measuring below would have
    // nothing to work on.
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(dialog->layoutDirection(), Qt::RightToLeft);
    // The buttons get their real widths from the layout when the dialog is shown.
    dialog->show();
    auto* box = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(box);
    QPushButton* button = nullptr;
    for (QAbstractButton* candidate : box->buttons()) {
        if (box->buttonRole(candidate) == role)
            button = qobject_cast<QPushButton*>(candidate);
    }
    QVERIFY(button);
    QVERIFY(button->isVisible());
    const QString text = button->text();
    // The label is required to contain Arabic letters only where the program reports that Arabic
    // texts are available.
    if (DesktopLook::arabicTexts())
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("\\p{Arabic}"))), qPrintable(text));
    // The width is measured without the ampersand that marks the shortcut letter, and the style's
    // margin is added on both sides: a label 50 pixels wide with a margin of 6 needs a button of
    // at least 62.
    const int needed = button->fontMetrics().size(Qt::TextShowMnemonic, text).width()
        + 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    QVERIFY2(button->width() >= needed,
             qPrintable(QStringLiteral("%1: %2 < %3").arg(text).arg(button->width()).arg(needed)));
    dialog->close();
}

// Today is Saturday 19 December 2026: 10 Rajab 1448 in Umm al-Qura, 9 Rajab in the tabular
// reckoning (written out by hand). The options tab, the date line and the calendar tab say the
// same day, and each choice is stored only when picked.
void tst_OptionsPanel::theHijriCalendarIsChosenAndShownAlikeEverywhere()
{
    m_fixture->writeSettings();
    Form1* form = m_fixture->start();
    // Setting the index and sending picked() together stand for a choice by the user. This and the
    // three functions below copy the form pointer, so they belong to the first window and must not
    // be called after reopen() further down.
    const auto pick = [form](const char* name, int index) {
        auto* chooser = child<ListChooser>(form, QLatin1String(name));
        chooser->setCurrentIndex(index);
        Q_EMIT chooser->picked(index);
    };
    // The labels are looked up and read again at each call, so the same function gives the text
    // before and after a choice.
    const auto dateLine = [form] { return child<QLabel>(form, "Label12")->text(); };
    const auto today = [form] { return child<QLabel>(form, "HijriToday")->text(); };
    const auto monthTitle = [form] { return child<QLabel>(form, "MonthTitle")->text(); };

    // A store from before the choice: Umm al-Qura, no adjustment, Friday and Saturday.
    QCOMPARE(setting(m_fixture->settingsText(), "HijriReckoning"), QStringLiteral("absent"));
    QCOMPARE(child<QComboBox>(form, "HijriReckoningChoice")->currentText(), QStringLiteral("أم القرى"));
    QCOMPARE(child<QComboBox>(form, "HijriAdjustmentChoice")->currentText(), QStringLiteral("بدون تعديل"));
    QCOMPARE(child<QComboBox>(form, "WeekendChoice")->currentText(), QStringLiteral("الجمعة والسبت"));
    // The sentence on the options tab uses Arabic-Indic digits, while the month title below uses 0
    // to 9; the texts have to be compared in the form each place uses.
    QCOMPARE(today(), QStringLiteral("اليوم بهذا التقويم: السبت، ١٠ رجب ١٤٤٨"));
    QVERIFY2(dateLine().contains(QStringLiteral("السبت، ١٠ رجب ١٤٤٨")), qPrintable(dateLine()));
    QCOMPARE(monthTitle(), QStringLiteral("رجب 1448 هـ"));

    pick("HijriReckoningChoice", 1);
    // The store holds a fixed word for the reckoning and not the position in the list or the
    // Arabic name shown there.
    QCOMPARE(setting(m_fixture->settingsText(), "HijriReckoning"), QStringLiteral("\"islamic-civil\""));
    QCOMPARE(today(), QStringLiteral("اليوم بهذا التقويم: السبت، ٩ رجب ١٤٤٨"));
    QVERIFY2(dateLine().contains(QStringLiteral("السبت، ٩ رجب ١٤٤٨")), qPrintable(dateLine()));
    auto* typed = child<QLineEdit>(form, "PreviewDate");
    // Sending the calendar's signal stands for a click on that day. The date goes into the preview
    // box as year, month and day, with Rajab as month 07.
    Q_EMIT child<MonthView>(form, "MonthView")->clicked(QDate(2026, 12, 19));
    QCOMPARE(typed->text(), QStringLiteral("1448/07/09"));

    // A school a day ahead of the tabular reckoning sees Umm al-Qura's date here.
    pick("HijriAdjustmentChoice", 3);
    // The fourth entry of the list adds one day, and the store holds the number of days, not the
    // list index: 9 Rajab plus 1 gives the 10 Rajab checked next.
    QCOMPARE(setting(m_fixture->settingsText(), "HijriAdjustment"), QStringLiteral("\"1\""));
    QCOMPARE(today(), QStringLiteral("اليوم بهذا التقويم: السبت، ١٠ رجب ١٤٤٨"));
    Q_EMIT child<MonthView>(form, "MonthView")->clicked(QDate(2026, 12, 19));
    QCOMPARE(typed->text(), QStringLiteral("1448/07/10"));

    pick("WeekendChoice", 1);
    QCOMPARE(setting(m_fixture->settingsText(), "WeekendDays"), QStringLiteral("\"thursday-friday\""));
    // The choice must be in force at once in the running program, not just after the next start.
    QCOMPARE(Weekend::chosen(), Weekend::Days::ThursdayFriday);

    // The next start reads the choices back.
    form = m_fixture->reopen();
    // The expected name comes from the calendar code itself, which ties the stored word to the
    // same reckoning after a restart.
    QCOMPARE(child<QComboBox>(form, "HijriReckoningChoice")->currentText(),
             HijriCalendar::displayName(HijriCalendar::Reckoning::Civil));
    QCOMPARE(child<QComboBox>(form, "HijriAdjustmentChoice")->currentText(), QStringLiteral("زيادة يوم"));
    QCOMPARE(child<QComboBox>(form, "WeekendChoice")->currentText(), QStringLiteral("الخميس والجمعة"));
}

// Provides main() with the QApplication that the widgets need. The moc file is included after it
// because the test class, with its Q_OBJECT, is declared in this source file and not in a header.
QTEST_MAIN(tst_OptionsPanel)
#include "tst_OptionsPanel.moc"
