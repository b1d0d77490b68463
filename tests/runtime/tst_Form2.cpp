/*
 * Runs the bell timer's window inside a test fixture whose clock and timeline move on command, so
 * a bell due in minutes is reached at once and to the millisecond. A typical test fills the day
 * tables, opens the window, lets the link test finish and then advances time, reading back
 * captions, labels, the port and the boxes shown. The order matters: the tick starts after a
 * successful link test, and settings or table rows have to be in place before the load that reads
 * them. Some tests go on through the ring window and the reload that follows it.
 */
#include "tst_Form2Fixture.h"

#include "engine/BellJournal.h"
#include "runtime/Form3.h"
#include "schedule/DaySlots.h"
#include "settings/BidiText.h"
#include "settings/Settings.h"
#include "startup/DesktopLook.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Builds the expected caption for a number of minutes. The leading blank and the double blanks
// belong to the text, since QCOMPARE matches the caption character for character.
QString countdown(int minutes)
{
    return QStringLiteral(" باقي %1  دقيقة  على نهاية الحصة").arg(minutes);
}

// Returns the row texts from top to bottom, so comparing the result with a list checks the order
// and the number of rows as well as their wording. An empty list widget gives an empty
// QStringList.
QStringList items(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

// A timer window that records its drag requests instead of asking the window manager.
class DragRecordingForm2 : public Form2
{
public:
    using Form2::Form2;
    // Counts the drags requested since construction. The drag test expects 1 for a press that
    // moves the window and 0 for one that does not.
    int moves = 0;

protected:
    // Stands in for the real move, which would need a window manager to follow the pointer.
    // Returning true tells the caller that the move has begun.
    bool beginSystemMove() override
    {
        ++moves;
        return true;
    }
};
} // namespace

// The timer window: its controls, loading, the tick that finds the due bell and hands it to the
// ring window, the close request, on-top switch, drag, help line and the link test's reports.
class tst_Form2 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls the slot with this name once, before the first test function, and then runs the
    // others in the order they are declared here.
    void initTestCase();
    // QtTest pairs a function ending in _data with the test of the same name and runs that test
    // once per row. The pairing goes by name, so renaming one of the two means renaming the other.
    void controlsAtCreation_data();
    void controlsAtCreation();
    void windowAtCreation();
    void theWindowFitsTheFreeAreaWithItsFrame_data();
    void theWindowFitsTheFreeAreaWithItsFrame();
    void loadingClosesTheSettingsWindowAndBlanksTheHeader();
    void loadingListsTodaysRemainingBells();
    void aDayWithNothingLeftSaysSoAndKeepsTheBoxOff();
    void aFirstRunsRunRingsTodaysTable();
    void theTickFindsTheBellInItsSecondAndHandsItOver();
    void theCountdownFollowsTheClock();
    void theHeaderShowsCountAndDayOnceTheTickRuns();
    void closeRequest_data();
    void closeRequest();
    void aStrayEnterInTheStopQuestionAnswersNo();
    void onTopSwitchKeepsPlaceSizeAndVisibility();
    void maximizingReturnsToNormalAndMinimizeButtonSetsTheFlag();
    void drag_data();
    void drag();
    void helpLine_data();
    void helpLine();
    void linkTestOutcomes_data();
    void linkTestOutcomes();
    void carrierDetectChangesRerunTheLinkTest();
    void theNoTimesBoxOfAReloadDoesNotHoldUpTheTick();
    void troubleWhileRunningIsReportedAndTheBellsGoOn();
    void aPassedBellIsNamedInTheNotesUntilABellRingsConfirmed();
    void aBellPassedWhileTheLinkTestHasFailedIsNamedUnderItsReport();
    void theBellsFallenWhileTheProgramWasNotRunningAreNamedUntilABellRings();
    void theNoTimesBoxOpensAboveTheWindowAndOnlyOnce();
    void whatTheSpeakersHaveToSayStaysUnderTheNotes();
};

// Has to run before a test touches sound: the variable is read from this process's environment,
// and the "sound" row of linkTestOutcomes depends on finding no audio output. A test in this class
// that expects working speakers would have to undo this first.
void tst_Form2::initTestCase()
{
    // No sound server answers here, whatever the desktop running the tests has.
    qputenv("PULSE_SERVER", "unix:/nonexistent/zorvat-test");
}

// The names are the object names that findChild() looks up, so they must match the window's
// controls exactly. The blanks inside the texts count too, such as the one that ends the stop
// button's label and the one that begins its tool tip.
void tst_Form2::controlsAtCreation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("header text") << "Label3"
                                 << "الأوقــــــات المتوفرة ليوم"
                                 << "";
    QTest::newRow("header separator") << "Label5"
                                      << "="
                                      << "";
    QTest::newRow("on-top check box") << "Check1"
                                      << "فوق كل النوافذ"
                                      << "اجعل النافذة فوق كل النوافذ";
    QTest::newRow("minimize button") << "Command5"
                                     << "تصغير"
                                     << "تصغير النافذة";
    QTest::newRow("stop button") << "Command1"
                                 << "ايقـاف تشغيل المؤقت "
                                 << " ايقاف تشغيل المؤقت والرجوع الى نافذة الأعدادات";
    QTest::newRow("notes") << "Labww"
                           << "ملاحظات :"
                           << "";
    QTest::newRow("help line") << "Label7"
                               << "تعليمات:"
                               << "";
}

// Takes one control per row from a window that has one bell left today. The control is fetched as
// a plain QWidget, because the rows mix labels with buttons and a check box.
void tst_Form2::controlsAtCreation()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    TimerWindowFixture fixture;
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("08:00:00"), QStringLiteral("x"));
    Form2* window = fixture.open();
    QWidget* control = window->findChild<QWidget*>(name);
    QVERIFY(control);
    QVERIFY(control->isVisible());
    // QLabel and QAbstractButton share no base class with a text(), so the type decides which one
    // is asked. The check box takes the button branch, as QCheckBox derives from QAbstractButton.
    if (auto* label = qobject_cast<QLabel*>(control))
        QCOMPARE(label->text(), text);
    else
        QCOMPARE(qobject_cast<QAbstractButton*>(control)->text(), text);
    QCOMPARE(control->toolTip(), toolTip);
}

// Checks the state before the link test has finished: the caption still asks the user to wait for
// the port test, and the tick stands still. No bell is added, so nothing here depends on a filled
// list.
void tst_Form2::windowAtCreation()
{
    TimerWindowFixture fixture;
    Form2* window = fixture.open();
    QCOMPARE(window->windowTitle(), QStringLiteral("عرض الأوقات المتوفرة,       انتظر حتى يتم اختبار المنفذ"));
    QCOMPARE(window->layoutDirection(), Qt::RightToLeft);
    QVERIFY(window->windowFlags().testFlag(Qt::Tool));
    // The title bar offers no close, minimize or maximize button. Leaving and minimizing go
    // through Command1 and Command5, whose clicks are tested further down.
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowMinMaxButtonsHint));
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowSystemMenuHint));
    auto* notes = fixture.child<QLabel>("Labww");
    QCOMPARE(notes->palette().color(QPalette::Window), QColor(224, 239, 255));
    QVERIFY(notes->wordWrap());
    // Label8 is hidden but still in use: it keeps its own name as text until the first
    // carrier-detect change, and then holds "0" or "1", as carrierDetectChangesRerunTheLinkTest
    // shows.
    QVERIFY(!fixture.child<QLabel>("Label2")->isVisible());
    QVERIFY(!fixture.child<QLabel>("Label8")->isVisible());
    QCOMPARE(fixture.child<QLabel>("Label8")->text(), QStringLiteral("Label8"));
    // The list's base colour equals the window's background, so the list blends into the window
    // instead of standing out as a white field.
    QCOMPARE(fixture.child<QWidget>("List1")->palette().color(QPalette::Base),
             window->palette().color(QPalette::Window));
    QVERIFY(!fixture.service.Timer1()->isActive());
    // Frame and all, on the screen's free area.
    QVERIFY(window->screen()->availableGeometry().contains(window->frameGeometry()));
}

// Free areas as a desktop would report them after its panels are taken off: 600 - 40 leaves 560
// pixels of height, and 1280 - 48 leaves 1232 of width. Rows with an origin other than 0,0 catch a
// placement that forgets to add the area's own corner.
void tst_Form2::theWindowFitsTheFreeAreaWithItsFrame_data()
{
    QTest::addColumn<QRect>("available");
    QTest::newRow("800x600 with a 40-pixel panel at the bottom") << QRect(0, 0, 800, 560);
    QTest::newRow("800x600 with a 40-pixel panel at the top") << QRect(0, 40, 800, 560);
    QTest::newRow("panels leaving 520 pixels") << QRect(0, 40, 800, 520);
    QTest::newRow("a 1024x600 netbook with a 24-pixel panel") << QRect(0, 0, 1024, 576);
    QTest::newRow("1280x800 with a panel at the left") << QRect(48, 0, 1232, 800);
}

// Uses the size the window really got, but passes the free area in as a value, so small screens
// are tested without having one. The first checks make sure that this size is not too small for
// the controls. Without them a window that cuts off its buttons could pass the placement check.
void tst_Form2::theWindowFitsTheFreeAreaWithItsFrame()
{
    QFETCH(QRect, available);
    TimerWindowFixture fixture;
    Form2* window = fixture.open();
    // The size the window got holds its controls whole.
    const QSize size = window->size();
    auto* controls = fixture.child<QWidget>("Frame2");
    QCOMPARE(controls->geometry(), window->rect());
    QVERIFY(size.width() >= controls->minimumSizeHint().width());
    QVERIFY(size.height() >= controls->minimumSizeHint().height());
    // placement() gives the top left corner of the frame, not of the client area, so the rectangle
    // compared has to be the size with the frame allowance added on all four sides.
    const QRect frame(Form2::placement(available, size, Form2::FrameAllowance), size.grownBy(Form2::FrameAllowance));
    QVERIFY2(
        available.contains(frame),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
}

// Puts a plain widget named Form1 in the settings window's place, since loading is expected to
// close the window of that name. The second half shows that the header labels stay blank when the
// link test fails.
void tst_Form2::loadingClosesTheSettingsWindowAndBlanksTheHeader()
{
    TimerWindowFixture fixture;
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("08:00:00"), QStringLiteral("x"));
    // A QPointer turns null when its widget is deleted. WA_DeleteOnClose may have removed the
    // widget by the time it is checked, so the check below accepts either a deleted window or a
    // hidden one.
    QPointer<QWidget> settingsWindow = new QWidget;
    settingsWindow->setObjectName(QStringLiteral("Form1"));
    settingsWindow->setAttribute(Qt::WA_DeleteOnClose);
    settingsWindow->show();
    Form2* window = fixture.open();
    QVERIFY(!settingsWindow || !settingsWindow->isVisible());
    QCOMPARE(fixture.child<QLabel>("Label6")->text(), QStringLiteral(" "));
    QCOMPARE(fixture.child<QLabel>("Label4")->text(), QStringLiteral(" "));
    // The loading's own minimizing does not count: the window opens in normal state.
    QVERIFY(!window->MinimizedFlag());
    QCOMPARE(window->windowState() & Qt::WindowMinimized, Qt::WindowStates());
    // The link test fails: the tick never starts and the header stays blank.
    fixture.writeSettings(QStringLiteral("virtual:answer=none"));
    // Starts a test with the new device setting, whose device gives no answer. The 2000 ms that
    // follow would be ample for a tick to fill Label6 if one were running.
    fixture.service.testing();
    fixture.finishLinkTest();
    fixture.timeline.advance(2000);
    QCOMPARE(fixture.child<QLabel>("Label6")->text(), QStringLiteral(" "));
}

// 19 December 2026 is a Saturday, so rows come from sabt and the one in ahad stays out. At
// 07:30:00 the bell of 07:29:59 is past, while the one of 07:30:00 itself still counts as
// remaining.
void tst_Form2::loadingListsTodaysRemainingBells()
{
    TimerWindowFixture fixture(QDateTime(QDate(2026, 12, 19), QTime(7, 30, 0)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:29:59"), QStringLiteral("past"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("now"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("09:00:00"), QString());
    fixture.addBell(QStringLiteral("ahad"), QStringLiteral("10:00:00"), QStringLiteral("sunday"));
    Form2* window = fixture.open();
    // A row is the time, a separator and the message, and a bell without a message keeps its
    // separator. The run list holds the same bell without colons, 07:30:00 as 073000, and counts
    // from 1.
    QCOMPARE(items(fixture.child<QListWidget>("List1")),
             (QStringList { QStringLiteral("07:30:00 <  >  now"), QStringLiteral("09:00:00 <  >  ") }));
    QCOMPARE(fixture.service.engine()->runList().RunTimes(1), QStringLiteral("073000"));
    QCOMPARE(fixture.service.engine()->runList().RunMessages(1), QStringLiteral("now"));
    QVERIFY(fixture.child<QCheckBox>("Check1")->isChecked());
    QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // A fill that found rows closes the connection; the next load reopens it.
    QCOMPARE(ScheduleStore::ScheduleConnection->State(), long(Connection::adStateClosed));
    QVERIFY(MessageBox::shown().isEmpty());
}

// At 16:00 the day's one bell, 07:30, is long past. The list stays empty, the on-top box stays off
// and a single box with an OK button names the day. An empty day does not stop the tick, as the
// checks after the link test show.
void tst_Form2::aDayWithNothingLeftSaysSoAndKeepsTheBoxOff()
{
    TimerWindowFixture fixture(QDateTime(QDate(2026, 12, 19), QTime(16, 0, 0)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("morning"));
    Form2* window = fixture.open();
    QCOMPARE(fixture.child<QListWidget>("List1")->count(), 0);
    QVERIFY(!fixture.child<QCheckBox>("Check1")->isChecked());
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().text, QStringLiteral("لا يوجد اوقات  ليوم السبت"));
    QCOMPARE(MessageBox::shown().first().title, Module1::AppTitle);
    QCOMPARE(MessageBox::shown().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // Caption and count are written by the tick, not by the load, so the link test has to finish
    // and time has to pass before the "no times" caption and the 0 can be read.
    fixture.finishLinkTest();
    fixture.timeline.advance(1000);
    QCOMPARE(window->windowTitle(), QStringLiteral("لايوجد اوقات"));
    QCOMPARE(fixture.child<QLabel>("Label4")->text(), QStringLiteral("0"));
}

// Starts with the day slot on the options tab, which is not a day. The window still has to find
// Saturday's table and ring its bell without a "no times" box.
void tst_Form2::aFirstRunsRunRingsTodaysTable()
{
    TimerWindowFixture fixture;
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("x"));
    fixture.writeSettings(QStringLiteral("virtual"));
    // The first run opens the settings window on its options tab, and Run is pressed there.
    Module1::ShowSettingsFirstRun();
    QCOMPARE(ScheduleStore::DaySlot, DaySlots::OptionsTab);
    // Emptied so that the "3" checked below can come from nowhere but the window's own loading of
    // the settings. A value left over from an earlier step would hide a load that skips them.
    Settings::RingCount.clear();
    auto* window = new Form2(fixture.service);
    window->show();
    QCOMPARE(items(window->findChild<QListWidget*>(QStringLiteral("List1"))),
             QStringList { QStringLiteral("07:30:00 <  >  x") });
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(Settings::RingCount, QStringLiteral("3"));
    QCOMPARE(Settings::PortNumber, QStringLiteral("1"));
    fixture.finishLinkTest();
    fixture.timeline.advance(1);
    QCOMPARE(window->windowTitle(), countdown(1));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("Label6"))->text(), QStringLiteral("السـبت"));
    QSignalSpy handOvers(&fixture.service, &BellService::bellHandedOver);
    // Goes through to the bell itself: a correct list alone would not prove that the run list
    // behind it was filled from the same table.
    fixture.runUntil(QTime(7, 30, 0));
    QCOMPARE(handOvers.size(), 1);
}

// Follows a bell through the whole cycle. The tick finds it and hands it over with the port closed
// and itself stopped, the ring window takes the timer window's place, and after the rings the
// timer window returns with the list reloaded and both port and tick running.
void tst_Form2::theTickFindsTheBellInItsSecondAndHandsItOver()
{
    TimerWindowFixture fixture;
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("الحصة الأولى"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("08:15:00"), QStringLiteral("الحصة الثانية"));
    Form2* window = fixture.open();
    fixture.finishLinkTest();
    QVERIFY(fixture.service.Timer1()->isActive());

    // Noted when the signal arrives, from the same clock the tests move, so the comparison is
    // exact to the millisecond. Nothing may have happened at 07:29:59.999, and one millisecond
    // later the bell must be out at 07:30:00.000.
    QString handedOverAt;
    connect(&fixture.service, &BellService::bellHandedOver, this,
            [&] { handedOverAt = Clock::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")); });
    fixture.runUntil(QTime(7, 29, 59, 999));
    QVERIFY(handedOverAt.isEmpty());
    QVERIFY(fixture.service.MSCom1()->PortOpen());
    fixture.timeline.advance(1);
    QCOMPARE(handedOverAt, QStringLiteral("07:30:00.000"));
    // The ring sequence needs the port for itself. A tick still running or a port still held here
    // would get in its way.
    QVERIFY(!fixture.service.MSCom1()->PortOpen());
    QVERIFY(!fixture.service.Timer1()->isActive());
    QVERIFY(!window->isVisible());
    auto* ring = qobject_cast<Form3*>(TimerWindowFixture::topLevel("Form3"));
    QVERIFY(ring && ring->isVisible());
    QCOMPARE(ring->bell().time, QStringLiteral("073000"));
    QCOMPARE(ring->bell().message, QStringLiteral("الحصة الأولى"));
    // The device confirmed the start character of the load: the first ring is counted already.
    QCOMPARE(ring->windowTitle(), QStringLiteral("1"));
    QCOMPARE(ring->findChild<QLabel*>(QStringLiteral("Label8"))->text(), QStringLiteral("الحصة الأولى"));
    // The tick's label steps ran on the tick that found the bell too.
    QCOMPARE(fixture.child<QLabel>("Label4")->text(), QStringLiteral("2"));

    // The ring window rings (three rings with the fixture's settings, about 8.3 s) and hands back:
    // the list reloaded from now on, the tick and the port running.
    fixture.runUntil(QTime(7, 30, 10));
    // Lets posted events run before the windows are looked at, since time in the fixture moves
    // apart from Qt's event queue.
    QCoreApplication::processEvents();
    QVERIFY(window->isVisible());
    QVERIFY(fixture.service.Timer1()->isActive());
    QVERIFY(fixture.service.MSCom1()->PortOpen());
    QCOMPARE(fixture.service.MSCom1()->CommPort(), qint16(1));
    // The 07:30 bell is gone after the reload, so the second bell has moved up to place 1 in the
    // run list and is the one row left in the list.
    QCOMPARE(fixture.service.engine()->runList().RunTimes(1), QStringLiteral("081500"));
    QCOMPARE(items(fixture.child<QListWidget>("List1")),
             QStringList { QStringLiteral("08:15:00 <  >  الحصة الثانية") });
}

// Checks where the minute changes for a bell at 07:30:00. With a little over 61 seconds to go the
// caption says 2, at 07:29:00 with exactly 60 seconds it says 1, and with 2 ms to go it still says
// 1 and not 0.
void tst_Form2::theCountdownFollowsTheClock()
{
    TimerWindowFixture fixture(QDateTime(QDate(2026, 12, 19), QTime(7, 28, 57)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("x"));
    Form2* window = fixture.open();
    fixture.finishLinkTest();
    // The success leaves the caption as it was; the first tick writes the countdown.
    fixture.timeline.advance(1);
    QCOMPARE(window->windowTitle(), countdown(2));
    fixture.runUntil(QTime(7, 29, 0));
    QCOMPARE(window->windowTitle(), countdown(1));
    fixture.runUntil(QTime(7, 29, 59, 998));
    QCOMPARE(window->windowTitle(), countdown(1));
}

// Label4 counts the bells left today, 2 here, and Label6 names the day. Loading leaves both blank;
// a few milliseconds of ticking after the link test are enough to fill them.
void tst_Form2::theHeaderShowsCountAndDayOnceTheTickRuns()
{
    TimerWindowFixture fixture;
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("08:00:00"), QStringLiteral("a"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("09:00:00"), QStringLiteral("b"));
    fixture.open();
    fixture.finishLinkTest();
    fixture.timeline.advance(5);
    QCOMPARE(fixture.child<QLabel>("Label4")->text(), QStringLiteral("2"));
    QCOMPARE(fixture.child<QLabel>("Label6")->text(), QStringLiteral("السـبت"));
}

// tickRunning, onTop and minimized set the scene, answer is what the user would press, asked and
// closes are what must follow. In the last two rows no question is expected, and their queued
// answers are the ones that would give the opposite result if one were asked.
void tst_Form2::closeRequest_data()
{
    QTest::addColumn<bool>("tickRunning");
    QTest::addColumn<bool>("onTop");
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Yes while the tick runs closes and opens the settings window")
        << true << true << false << int(QMessageBox::Yes) << true << true;
    QTest::newRow("No while the tick runs keeps the window and puts it back on top")
        << true << true << false << int(QMessageBox::No) << true << false;
    QTest::newRow("No while the tick runs and the box is off leaves it off")
        << true << false << false << int(QMessageBox::No) << true << false;
    QTest::newRow("a stopped tick closes without a question")
        << false << true << false << int(QMessageBox::No) << false << true;
    QTest::newRow("a minimized window is restored and stays open")
        << true << true << true << int(QMessageBox::Yes) << false << false;
}

// Presses the stop button in each of the states and checks three things together: whether a
// question came, whether the window is gone, and whether the settings window's start path ran.
// After a No, the window must be as it was, on-top setting included.
void tst_Form2::closeRequest()
{
    QFETCH(bool, tickRunning);
    QFETCH(bool, onTop);
    QFETCH(bool, minimized);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closes);

    TimerWindowFixture fixture;
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("08:00:00"), QStringLiteral("x"));
    QPointer<Form2> window = fixture.open();
    fixture.finishLinkTest();
    QVERIFY(fixture.service.Timer1()->isActive());
    // An interval of 0 is how the row for a stopped tick gets its state, after the link test has
    // started the tick normally.
    if (!tickRunning)
        fixture.service.Timer1()->setInterval(0);
    auto* check = fixture.child<QCheckBox>("Check1");
    check->setChecked(onTop);
    if (minimized)
        fixture.child<QPushButton>("Command5")->click();
    // Notes how many questions had been shown at the moment of each toggle. A first entry of 0
    // means that the on-top box was switched off before the question opened, so the window could
    // not cover it. If no toggle came at all, value(0, -1) gives -1 and the comparison fails as
    // well.
    QList<int> questionsBeforeToggle;
    connect(check, &QCheckBox::toggled, this, [&] { questionsBeforeToggle.append(MessageBox::shown().size()); });
    // Drops boxes recorded while the window loaded, so that the count after the click covers the
    // stop question alone. The answer has to be queued before the click, because the question is
    // answered during it.
    MessageBox::clearShown();
    MessageBox::queueAnswer(static_cast<QMessageBox::StandardButton>(answer));
    const Connection* connectionBefore = ScheduleStore::ScheduleConnection.get();

    fixture.child<QPushButton>("Command1")->click();
    QCoreApplication::processEvents();
    // processEvents() leaves deferred deletions waiting when no event loop is running, as here.
    // They are sent by hand so that the QPointer is null once the window has closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(MessageBox::shown().size(), asked ? 1 : 0);
    if (asked) {
        const MessageBox::Request& question = MessageBox::shown().first();
        QCOMPARE(question.text, QStringLiteral("هل تريد ايقاف المؤقت والرجوع الى نافذة الأعدادات"));
        QCOMPARE(question.title, QStringLiteral("تحذير"));
        QCOMPARE(question.icon, MessageBox::Icon::Critical);
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        if (onTop)
            QCOMPARE(questionsBeforeToggle.value(0, -1), 0);
        // WasOnTop() holds the setting from before the question. After a Yes the window is deleted
        // and cannot be asked, so this comparison has substance in the No rows.
        QCOMPARE(window ? window->WasOnTop() : onTop, onTop);
    }
    QCOMPARE(window.isNull(), closes);
    // The settings window's start path replaces the schedule connection.
    QCOMPARE(ScheduleStore::ScheduleConnection.get() != connectionBefore, closes);
    if (!closes) {
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowState() & Qt::WindowMinimized, Qt::WindowStates());
        QCOMPARE(check->isChecked(), onTop);
        QCOMPARE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
    }
}

// Answers a real message box with the Return key instead of queueing an answer. The default button
// must be No: a key press meant for something else must not stop the bells.
void tst_Form2::aStrayEnterInTheStopQuestionAnswersNo()
{
    DesktopLook::apply();
    TimerWindowFixture fixture;
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("08:00:00"), QStringLiteral("x"));
    QPointer<Form2> window = fixture.open();
    fixture.finishLinkTest();
    QWidget* owner = nullptr;
    QString noButton;
    // The callback gets the box while it is open. Owner and button text are copied out here
    // because the box may be gone once the click returns.
    MessageBox::setLiveUser([&](QMessageBox& box) {
        owner = box.parentWidget();
        noButton = box.defaultButton() ? box.defaultButton()->text() : QString();
        QTest::keyClick(&box, Qt::Key_Return);
    });
    QTest::mouseClick(fixture.child<QPushButton>("Command1"), Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(fixture.service.Timer1()->isActive());
    QCOMPARE(owner, window.data());
    // The ampersand that marks a keyboard shortcut is taken out, so the comparison holds with or
    // without one.
    QCOMPARE(noButton.remove(QLatin1Char('&')), QStringLiteral("لا"));
}

// Qt hides a visible widget when its window flags change, and the window has to be shown again in
// the same place. The test guards both sides of that: a visible window comes back with its
// geometry unchanged, and a hidden one is not brought up by the switch.
void tst_Form2::onTopSwitchKeepsPlaceSizeAndVisibility()
{
    TimerWindowFixture fixture;
    Form2* window = fixture.open();
    auto* check = fixture.child<QCheckBox>("Check1");
    window->setGeometry(120, 140, 420, 330);
    const QRect geometry = window->geometry();
    // With no bells the box starts off, so the values on, off, on make the box toggle on each
    // pass. A repeated value would emit nothing and test nothing.
    for (bool on : { true, false, true }) {
        check->setChecked(on);
        QCOMPARE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), on);
        QCOMPARE(window->geometry(), geometry);
        QVERIFY(window->isVisible());
    }
    window->hide();
    check->setChecked(false);
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!window->isVisible());
}

// A maximized state is undone at once and does not touch the minimized flag. The flag follows the
// window state in both directions: set by the minimize button, cleared when the window is back to
// normal.
void tst_Form2::maximizingReturnsToNormalAndMinimizeButtonSetsTheFlag()
{
    TimerWindowFixture fixture;
    Form2* window = fixture.open();
    window->setWindowState(Qt::WindowMaximized);
    QCOMPARE(window->windowState() & Qt::WindowMaximized, Qt::WindowStates());
    QVERIFY(!window->MinimizedFlag());
    fixture.child<QPushButton>("Command5")->click();
    QVERIFY(window->windowState().testFlag(Qt::WindowMinimized));
    QVERIFY(window->MinimizedFlag());
    window->setWindowState(Qt::WindowNoState);
    QVERIFY(!window->MinimizedFlag());
}

// A press on Frame2 is the telling row. Qt passes a press that a child ignores on to its parent,
// so the window has to tell such a press from one on its own surface.
void tst_Form2::drag_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("onSurface");
    QTest::addColumn<int>("moves");
    QTest::newRow("a left press on the surface moves the window") << int(Qt::LeftButton) << true << 1;
    QTest::newRow("a right press on the surface does not") << int(Qt::RightButton) << true << 0;
    QTest::newRow("a middle press on the surface does not") << int(Qt::MiddleButton) << true << 0;
    QTest::newRow("a left press on the frame does not") << int(Qt::LeftButton) << false << 0;
}

// Builds the recording subclass in place of the fixture's window and gives it a fixed size, so
// that the point 480,400 lies inside the window. mousePress() delivers to the widget it is given,
// which is how the surface is reached although Frame2 covers it.
void tst_Form2::drag()
{
    QFETCH(int, button);
    QFETCH(bool, onSurface);
    QFETCH(int, moves);
    TimerWindowFixture fixture;
    Module1::ShowTimerWindow();
    auto* window = new DragRecordingForm2(fixture.service);
    window->show();
    window->resize(520, 420);
    QWidget* target = onSurface ? static_cast<QWidget*>(window) : window->findChild<QWidget*>(QStringLiteral("Frame2"));
    QTest::mousePress(target, static_cast<Qt::MouseButton>(button), {}, onSurface ? QPoint(480, 400) : QPoint(5, 5));
    QCOMPARE(window->moves, moves);
}

// Names the widget under the pointer and the help text it brings up. The frame and the bare
// surface go back to the neutral text, so leaving a button clears its help.
void tst_Form2::helpLine_data()
{
    QTest::addColumn<QString>("over");
    QTest::addColumn<QString>("text");
    QTest::newRow("stop button") << "Command1"
                                 << "هذا الزر للخروج من هذة النافذة ";
    QTest::newRow("minimize button") << "Command5"
                                     << "هذا الزر لتصغير النافذة ";
    QTest::newRow("on-top check box") << "Check1"
                                      << "هذا الزر  لجعل النافذة فوق كل النوافذ الأحرى ";
    QTest::newRow("list") << "List1"
                          << "هنا  توجد جميع  الأوقات مرتبة حسب الزمن ";
    QTest::newRow("frame") << "Frame2"
                           << "تعليمات:";
    QTest::newRow("window surface") << "Form2"
                                    << "تعليمات:";
}

// Sends a mouse move straight to the target, so neither a real pointer nor a pressed button is
// needed.
void tst_Form2::helpLine()
{
    QFETCH(QString, over);
    QFETCH(QString, text);
    TimerWindowFixture fixture;
    Form2* window = fixture.open();
    window->resize(520, 420);
    auto* help = fixture.child<QLabel>("Label7");
    // The neutral help text is also what the label shows at creation. Overwriting it first makes
    // the frame and surface rows prove that the move wrote the text, instead of finding it there
    // from the start.
    help->setText(QStringLiteral("before"));
    // findChild() searches below the window and cannot return the window itself, so that row is
    // picked out by name.
    QWidget* target = over == QLatin1String("Form2") ? window : window->findChild<QWidget*>(over);
    // In a scroll area such as QListWidget the mouse events go to the viewport, so the move has to
    // be sent there to arrive as a real one would.
    if (auto* list = qobject_cast<QListWidget*>(target))
        target = list->viewport();
    const QPoint at = over == QLatin1String("Form2") ? QPoint(500, 400) : QPoint(3, 3);
    QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QCOMPARE(help->text(), text);
}

// One row for each ending of the link test, with the device string that brings it about. A success
// leaves the caption from creation in place and starts the tick. The four failures have their own
// notes and captions, share one background colour and leave the tick stopped.
void tst_Form2::linkTestOutcomes_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("ticking");
    const QColor failure(241, 192, 192);
    QTest::newRow("the device answers right: the tick runs")
        << "virtual"
        << "تم ارسال البيانات واستقبلت بشكل سليم ,  وعلية فأن المؤقت يعمل بشكل سليم" << QColor(224, 239, 255)
        << "عرض الأوقات المتوفرة,       انتظر حتى يتم اختبار المنفذ" << true;
    QTest::newRow("nothing comes back")
        << "virtual:answer=none"
        << " اذهب الى خيارات في نافذة الاعدادات ثم اختر المنفذ الصحيح ,وكذلك يمكنك اختبار المنفذ من هناك , علما بأن "
           "المؤقت لايعمل 000 "
        << failure << "خطاء في المنفذ" << false;
    QTest::newRow("a wrong character comes back")
        << "virtual:answer=Q"
        << "  تم ارسال البيات  ولكن استقبلت بشكل غير سليم,  ربما يكون هذا المنفذ مستعمل من قبل جهاز مويم او نحوه,او "
           "ربما تم فصل كيبل البيانات واعيد مرة اخرى تاكدمن التوصيلات جيدااو اختر المنفذ الذي تم وصل الجهاز اليه "
           "000علما بأن المؤقت لايعمل       وشكرا "
        << failure << "خطاء في الكيبل او في المنفذ" << false;
    QTest::newRow("the right answer without the supply")
        << "virtual:supply=off"
        << "لم يتم ايصال الجهد 12 فولت, علما بأن المؤقت لايعمل" << failure << "يوجد مشكلةفي المحول" << false;
    // This test has no sound server (initTestCase): the machine has no audio output.
    QTest::newRow("the sound bell without an audio output")
        << "sound"
        << "لا يوجد مخرج صوت في هذا الجهاز، صل السماعات او نظام الاذاعة بمخرج الصوت ثم اعد الاختبار, علما بأن المؤقت "
           "لايعمل"
        << failure << "لا يوجد مخرج صوت" << false;
}

// Checks the moment of the outcome first and then what the window makes of it: no result after
// 1499 ms, exactly one after 1500.
void tst_Form2::linkTestOutcomes()
{
    QFETCH(QString, device);
    QFETCH(QString, notes);
    QFETCH(QColor, background);
    QFETCH(QString, caption);
    QFETCH(bool, ticking);
    TimerWindowFixture fixture(QDateTime(QDate(2026, 12, 19), QTime(7, 29, 57)), device);
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("09:00:00"), QStringLiteral("x"));
    Form2* window = fixture.open();
    QSignalSpy outcomes(fixture.service.linkTest(), &LinkTest::finished);
    // The timer window reads the device's answer 1.5 s after the probe.
    QCoreApplication::processEvents();
    fixture.timeline.advance(1499);
    QCOMPARE(outcomes.size(), 0);
    fixture.timeline.advance(1);
    QCOMPARE(outcomes.size(), 1);
    QCoreApplication::processEvents();
    auto* labww = fixture.child<QLabel>("Labww");
    QCOMPARE(labww->text(), notes);
    QCOMPARE(labww->palette().color(QPalette::Window), background);
    // Read before time moves on from the outcome. In the successful row another millisecond would
    // let the first tick replace the caption with the countdown.
    QCOMPARE(window->windowTitle(), caption);
    QCOMPARE(fixture.service.Timer1()->isActive(), ticking);
    // The tick has to keep to the clock on the wall, since bells are due at times of day. The pace
    // is checked only where the tick was started.
    if (ticking)
        QCOMPARE(fixture.service.Timer1()->pace(), IntervalTimer::Pace::WallClock);
    // The port stays open after every outcome, with DTR raised, for the carrier-detect watch.
    QVERIFY(fixture.service.MSCom1()->PortOpen());
    QVERIFY(fixture.service.MSCom1()->DTREnable());
}

// Pulls the supply and plugs it back in, first between bells and then during one. Label8 shows "1"
// without the supply and "0" with it, and a change between bells starts a new link test whose
// result stops or restarts the tick.
void tst_Form2::carrierDetectChangesRerunTheLinkTest()
{
    TimerWindowFixture fixture;
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:31:00"), QStringLiteral("x"));
    Form2* window = fixture.open();
    fixture.finishLinkTest();
    auto* indicator = fixture.child<QLabel>("Label8");
    QVERIFY(fixture.service.Timer1()->isActive());

    // The supply is pulled out: the test runs again and its failure stops the tick.
    VirtualBellDevice::setSupply(1, false);
    // The change reaches the window through the event queue, so events have to run before the
    // indicator and the waiting test can be checked.
    QCoreApplication::processEvents();
    QCOMPARE(indicator->text(), QStringLiteral("1"));
    QVERIFY(fixture.service.linkTest()->isWaiting());
    fixture.finishLinkTest();
    QVERIFY(!fixture.service.Timer1()->isActive());
    QCOMPARE(window->windowTitle(), QStringLiteral("يوجد مشكلةفي المحول"));

    // Plugged in again: a new test, and its success starts the tick again.
    VirtualBellDevice::setSupply(1, true);
    QCoreApplication::processEvents();
    QCOMPARE(indicator->text(), QStringLiteral("0"));
    QVERIFY(fixture.service.linkTest()->isWaiting());
    fixture.finishLinkTest();
    QVERIFY(fixture.service.Timer1()->isActive());

    // While a bell rings the port is the ring sequence's: a change then tests nothing, and the
    // watch takes the port back without a new test.
    fixture.runUntil(QTime(7, 31, 0));
    QVERIFY(!window->isVisible());
    VirtualBellDevice::setSupply(1, false);
    QCoreApplication::processEvents();
    // The supply is back on before the ring ends, so the watch that takes the port back finds the
    // state it knew and the indicator reads "0" again.
    VirtualBellDevice::setSupply(1, true);
    QCoreApplication::processEvents();
    QVERIFY(!fixture.service.linkTest()->isWaiting());
    fixture.runUntil(QTime(7, 31, 10));
    QVERIFY(window->isVisible());
    QCOMPARE(indicator->text(), QStringLiteral("0"));
    QVERIFY(!fixture.service.linkTest()->isWaiting());
}

// The reload after the last bell of the day opens the "no times" box from inside the program's own
// run. If that box were modal, its event loop would hold the reload until someone answered, and
// the tick with it.
void tst_Form2::theNoTimesBoxOfAReloadDoesNotHoldUpTheTick()
{
    TimerWindowFixture fixture;
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("last"));
    Form2* window = fixture.open();
    fixture.finishLinkTest();
    fixture.runUntil(QTime(7, 29, 59, 999));
    // Real boxes from here on: a modal one would run its own event loop inside the reload.
    MessageBox::setAnswerInAdvance(false);
    bool modalSeen = false;
    // Queued, so it runs when events are next processed. A modal box's own loop would be such a
    // moment: the callback then notes the box and closes it, and the test fails with a clear
    // result instead of hanging.
    QMetaObject::invokeMethod(
        this,
        [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modalSeen = true;
                modal->close();
            }
        },
        Qt::QueuedConnection);
    // The bell rings, the ring window hands back and the reload finds nothing left.
    fixture.runUntil(QTime(7, 30, 10));
    QVERIFY(!modalSeen);
    QMessageBox* box = nullptr;
    // A message box is a window of its own even with a parent, so it turns up among the top-level
    // widgets. Hidden boxes are passed over.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* candidate = qobject_cast<QMessageBox*>(widget); candidate && candidate->isVisible())
            box = candidate;
    }
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("لا يوجد اوقات  ليوم السبت"));
    QVERIFY(fixture.service.Timer1()->isActive());
    // The tick goes on while the box waits unanswered.
    fixture.timeline.advance(1000);
    QCOMPARE(window->windowTitle(), QStringLiteral("لايوجد اوقات"));
    QCoreApplication::processEvents();
    QVERIFY(!modalSeen);
    QVERIFY(box->isVisible());
}

// Takes the day table and the settings file away while a bell is waiting. That bell rings from the
// list already loaded, the reload after it finds neither, and the program goes on with the last
// good list and settings while the notes name both files.
void tst_Form2::troubleWhileRunningIsReportedAndTheBellsGoOn()
{
    TimerWindowFixture fixture;
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("first"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:31:00"), QStringLiteral("second"));
    Form2* window = fixture.open();
    fixture.finishLinkTest();
    auto* labww = fixture.child<QLabel>("Labww");
    const QString normal = labww->text();
    // A day table goes and the settings file goes, while the first bell waits.
    fixture.machine.execSql(QStringLiteral("ALTER TABLE sabt RENAME TO sabt_away"));
    QVERIFY(QFile::remove(fixture.machine.settingsFile()));
    // Cleared here so that the check for no boxes below covers the time after the files went away.
    MessageBox::clearShown();
    fixture.runUntil(QTime(7, 30, 15));

    // Nothing ends the program: the window is back, its tick runs, and the notes say what is
    // wrong, on the failure colour, under the report of the last ring.
    QVERIFY(window->isVisible());
    QVERIFY(fixture.service.Timer1()->isActive());
    QVERIFY(MessageBox::shown().isEmpty());
    QVERIFY(labww->text().startsWith(normal));
    // The paths as typed, once what keeps each on one line is taken out.
    QVERIFY2(BidiText::plain(labww->text()).contains(fixture.machine.settingsFile()), qPrintable(labww->text()));
    QVERIFY2(BidiText::plain(labww->text()).contains(fixture.machine.databaseFile()), qPrintable(labww->text()));
    QCOMPARE(labww->palette().color(QPalette::Window), QColor(241, 192, 192));
    // The values from before the trouble stay in force: three rings, and a list that still holds
    // the second bell although its table could not be read.
    QCOMPARE(Settings::RingCount, QStringLiteral("3"));
    QCOMPARE(fixture.child<QListWidget>("List1")->count(), 1);

    // The second bell rings from the list kept, and once both files are back the notes are
    // clear again.
    fixture.machine.execSql(QStringLiteral("ALTER TABLE sabt_away RENAME TO sabt"));
    fixture.writeSettings(QStringLiteral("virtual"));
    QSignalSpy handOvers(&fixture.service, &BellService::bellHandedOver);
    fixture.runUntil(QTime(7, 31, 15));
    QCOMPARE(handOvers.size(), 1);
    QCOMPARE(labww->text(), normal);
    QCOMPARE(labww->palette().color(QPalette::Window), QColor(224, 239, 255));
}

// A bell whose second was skipped is reported in the notes on the failure colour. The report stays
// until a later bell has rung, and then the notes return to what the link test wrote.
void tst_Form2::aPassedBellIsNamedInTheNotesUntilABellRingsConfirmed()
{
    TimerWindowFixture fixture;
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("missed"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:31:00"), QStringLiteral("next"));
    fixture.open();
    fixture.finishLinkTest();
    auto* labww = fixture.child<QLabel>("Labww");
    const QString normal = labww->text();
    fixture.runUntil(QTime(7, 29, 59));
    // The machine sleeps through the bell's second.
    fixture.clock.set(QDateTime(QDate(2026, 12, 19), QTime(7, 30, 20)));
    fixture.timeline.advance(BellEngine::TickMilliseconds);
    QCOMPARE(labww->text(),
             QStringLiteral("لم يقرع جرس الساعة 07:30:00: تجاوزت ساعة الجهاز وقته (تغيير الساعة أو "
                            "سبات الجهاز)."));
    QCOMPARE(labww->palette().color(QPalette::Window), QColor(241, 192, 192));
    fixture.runUntil(QTime(7, 31, 15));
    QCOMPARE(labww->text(), normal);
    QCOMPARE(labww->palette().color(QPalette::Window), QColor(224, 239, 255));
}

// With a failed link test the tick does not run, yet the bell that falls due is still noticed. Its
// line goes below the failure report, which must stay readable, and gives the failed device test
// as the reason, unlike the clock jump in the test before.
void tst_Form2::aBellPassedWhileTheLinkTestHasFailedIsNamedUnderItsReport()
{
    TimerWindowFixture fixture(QDateTime(QDate(2026, 12, 19), QTime(7, 29, 57)), QStringLiteral("virtual:answer=none"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("missed"));
    fixture.open();
    fixture.finishLinkTest();
    auto* labww = fixture.child<QLabel>("Labww");
    const QString failure = labww->text();
    fixture.runUntil(QTime(7, 30, 2));
    QCOMPARE(labww->text(),
             failure + QStringLiteral("\nلم يقرع جرس الساعة 07:30:00: كان المؤقت متوقفا لفشل اختبار الجهاز."));
    QCOMPARE(labww->palette().color(QPalette::Window), QColor(241, 192, 192));
}

// The journal's last line is a stop on the afternoon before, and the program starts at 07:29:57.
// The 07:00 bell lies in that gap and is named, while the 07:30 one is still to come and is not.
void tst_Form2::theBellsFallenWhileTheProgramWasNotRunningAreNamedUntilABellRings()
{
    TimerWindowFixture fixture(QDateTime(QDate(2026, 12, 19), QTime(7, 29, 57)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:00:00"), QStringLiteral("missed"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("next"));
    QFile journal(BellJournal::filePath());
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.write("2026-12-18 15:00:00.120\tstop\t-\tx\n");
    // Closing writes the buffered line out, so that it is in the file when reportDowntime() looks
    // for it.
    journal.close();
    // The start path looks for them before the window opens.
    Module1::ShowTimerWindow();
    fixture.service.reportDowntime();
    fixture.open();
    fixture.finishLinkTest();
    auto* labww = fixture.child<QLabel>("Labww");
    const QString normal = QStringLiteral("تم ارسال البيانات واستقبلت بشكل سليم ,  وعلية فأن المؤقت يعمل بشكل سليم");
    QCOMPARE(labww->text(),
             normal + QStringLiteral("\nلم تقرع أجراس اليوم التالية لأن البرنامج لم يكن يعمل: 07:00:00."));
    // The 07:30 bell rings normally and takes the downtime line out of the notes, leaving the link
    // test's report alone.
    fixture.runUntil(QTime(7, 30, 15));
    QCOMPARE(labww->text(), normal);
}

// The same empty day is found by three loads in a row and may open one box between them. Closing
// the box does not make the next load ask again, but a new day without bells does get its own
// message.
void tst_Form2::theNoTimesBoxOpensAboveTheWindowAndOnlyOnce()
{
    TimerWindowFixture fixture;
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("last"));
    Form2* window = fixture.open();
    fixture.finishLinkTest();
    QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    MessageBox::setAnswerInAdvance(false);
    // The last bell rings; the reload after it finds nothing left, and so do two more reloads.
    fixture.runUntil(QTime(7, 30, 10));
    fixture.service.engine()->load();
    fixture.service.engine()->load();
    QCoreApplication::processEvents();
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes.append(box);
    }
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->text(), QStringLiteral("لا يوجد اوقات  ليوم السبت"));
    // The window is on top of the others, so the box needs it as parent and the same on-top flag.
    // Otherwise it could open underneath and go unseen.
    QCOMPARE(boxes.first()->parentWidget(), window);
    QVERIFY(boxes.first()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Answered, it is not said again for the same day; the next day without bells says so.
    boxes.first()->close();
    // Removes a box that is deleted on closing, so the search that follows does not meet the
    // answered one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fixture.service.engine()->load();
    QCoreApplication::processEvents();
    const auto openBoxes = [] {
        QStringList texts;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                texts.append(box->text());
        }
        return texts;
    };
    QCOMPARE(openBoxes(), QStringList());
    // Runs past midnight into Sunday 20 December. No bell was added for that day, so a box appears
    // that names Sunday instead of Saturday.
    fixture.runUntil(QTime(0, 0, 2), QDate(2026, 12, 20));
    QCOMPARE(openBoxes(), QStringList { QStringLiteral("لا يوجد اوقات  ليوم الأحد") });
}

// Here the relay is the main bell and the speakers are an extra. Without an audio output the tick
// still runs, unlike the "sound" row of linkTestOutcomes, but the notes keep a warning below the
// link test's report and take the failure colour.
void tst_Form2::whatTheSpeakersHaveToSayStaysUnderTheNotes()
{
    TimerWindowFixture fixture;
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("08:00:00"), QStringLiteral("x"));
    // The relay device rings, and the speakers are to ring too, on a machine without an output.
    QByteArray settings = fixture.machine.readFile(fixture.machine.settingsFile());
    // Adds the setting by extending a line that has to be in the file exactly as written here.
    // QByteArray::replace() changes nothing when it finds no match, so a different line in the
    // fixture's settings would leave the speakers off and the comparison of the notes would fail.
    settings.replace("\"ftrh\"=\"50\"\n", "\"ftrh\"=\"50\"\n\"SpeakersToo\"=\"True\"\n");
    fixture.machine.writeSettingsFile(settings);
    fixture.open();
    fixture.finishLinkTest();
    QVERIFY(fixture.service.Timer1()->isActive());
    auto* labww = fixture.child<QLabel>("Labww");
    QCOMPARE(labww->text(),
             QStringLiteral("تم ارسال البيانات واستقبلت بشكل سليم ,  وعلية فأن المؤقت يعمل بشكل سليم\n"
                            "لا يوجد مخرج صوت في هذا الجهاز، لذلك لن يسمع الجرس عبر السماعات"));
    QCOMPARE(labww->palette().color(QPalette::Window), QColor(241, 192, 192));
}

// Supplies main() with a QApplication, which the widgets need. The include below it is required
// because a class with Q_OBJECT is defined in a source file, so its generated code has to be
// compiled here.
QTEST_MAIN(tst_Form2)
#include "tst_Form2.moc"
