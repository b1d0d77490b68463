/*
 * Checks the bell engine against a real timetable file and settings file while the clock and the
 * timers run on virtual time. Each test builds an EngineFixture, adds rows, starts or loads the
 * engine, moves time with runUntil or sets the clock, and then compares what rang, what was
 * reported as passed and which problems were announced. The fixture answers the engine's signals
 * as a window would, so a ring takes virtual time and ends with a reload. Rows have to be in the
 * file before the load that is meant to see them.
 */
#include "engine/BellEngine.h"

#include "engine/BellJournal.h"
#include "schedule/AppError.h"
#include "schedule/BellSoundStore.h"
#include "schedule/Clock.h"
#include "schedule/ScheduleStore.h"
#include "settings/IntervalTimer.h"
#include "settings/Settings.h"
#include "tests/support/ManualTimeline.h"
#include "tests/support/TestCalendar.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestMachine.h"
#include "tests/support/TimetableDamage.h"

#include <QFile>
#include <QMetaEnum>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <ctime>
#include <optional>

namespace {
// The program's week starts with Friday in slot 0 and ends with Saturday in slot 6, so these two
// neighbouring days lie at opposite ends of it. Their tables are qamah and sabt; Sunday's is ahad.
const QDate Friday(2026, 12, 18);
const QDate Saturday(2026, 12, 19);

// A timetable file, settings and the schedule store as a start path leaves them, the test
// clock and the timers on virtual time, and an engine whose due bells go to a stand-in for the
// ring window: it takes the bell, rings for `ringMilliseconds` of virtual time, then reloads
// the list and starts the tick again, as the timer window does when the ring window is done.
class EngineFixture
{
public:
    // `start` is what the test clock shows first. Nothing is loaded yet, so a test can still add
    // rows and change settings before start().
    explicit EngineFixture(const QDateTime& start)
        : clock(start)
        , timeline(&clock)
    {
        machine.createDatabase();
        // Ring count 3, length 20, gap 50 and port 1, in the order adad, modh, ftrh and comm.
        machine.writeSettingsFile(QByteArrayLiteral("[Software\\Zorvat]\n\"Test\"=\"ddd\"\n\"comm\"=\"1\"\n"
                                                    "\"adad\"=\"3\"\n\"modh\"=\"20\"\n\"ftrh\"=\"50\"\n"));
        ring.setObjectName(QStringLiteral("RingStandIn"));
        // Runs inside the engine's signal: handOver comes first, which stops the tick, and the
        // interval then starts the ring. A test can therefore look at `rung` as soon as the
        // virtual time reaches the bell.
        QObject::connect(&engine, &BellEngine::bellDue, &engine, [this](const Bell& bell) {
            engine.handOver(bell);
            rung.append(bell);
            ringStartedAt.append(Clock::currentDateTime());
            ring.setInterval(ringMilliseconds);
        });
        // The interval goes to 0 so that the ring ends once instead of repeating. The list is
        // reloaded while the engine still counts the bell as in progress; only then is it handed
        // back and the tick started.
        QObject::connect(&ring, &IntervalTimer::timeout, &engine, [this] {
            ring.setInterval(0);
            if (reloadOnReturn)
                engine.load();
            engine.handBack();
            engine.setTicking(true);
        });
        // The reason is stored by its enumerator name, which gives entries such as "073000
        // ClockStep" that read well in a failed comparison.
        QObject::connect(
            &engine, &BellEngine::bellPassed, &engine, [this](const Bell& bell, BellEngine::PassReason reason) {
                passed.append(bell.time + QLatin1Char(' ')
                              + QLatin1String(QMetaEnum::fromType<BellEngine::PassReason>().valueToKey(int(reason))));
            });
        // An empty text is recorded too: it announces that the problem is over.
        QObject::connect(&engine, &BellEngine::settingsProblemChanged, &engine,
                         [this](const QString& problem) { settingsProblems.append(problem); });
        QObject::connect(&engine, &BellEngine::timetableProblemChanged, &engine,
                         [this](const QString& problem) { timetableProblems.append(problem); });
    }

    // The settings copies are static and outlive the fixture, so without this the next test would
    // start with the last values of this one.
    ~EngineFixture() { Settings::reset(); }

    // Each row gets the number 30 in sw1, so the order of bells has to come from their times. Time
    // and message are placed in the statement as they are and must not contain an apostrophe.
    void addBell(const QString& table, const QString& time, const QString& message) const
    {
        machine.execSql(
            QStringLiteral("INSERT INTO %1 (sw1, ta3, sw2) VALUES (30, '%2', '%3')").arg(table, time, message));
    }

    // The store as a start path prepares it, on the clock's day; then the first load and the
    // tick, as after a successful link test.
    void start()
    {
        // The store has to be open and the day chosen before the load, and the tick comes last
        // because it works on the loaded list.
        openStore();
        ScheduleStore::SelectToday();
        engine.load();
        engine.setTicking(true);
    }

    // Kept apart from start() for tests that use the store's connection before the first load, or
    // that load without starting the tick.
    static void openStore()
    {
        ScheduleStore::CreateDayRecordsets();
        ScheduleStore::ConnectionSuffix = QStringLiteral(";");
        ScheduleStore::FillNoTimesMessages();
        ScheduleStore::OpenScheduleConnection();
    }

    // The distance is measured on the clock as it stands now, so after a clock step it covers the
    // time still to go on the new reading. A moment already past does nothing.
    void runUntil(const QDateTime& when)
    {
        const qint64 ms = Clock::currentDateTime().msecsTo(when);
        if (ms > 0)
            timeline.advance(ms);
    }

    QStringList rungTimes() const
    {
        QStringList times;
        for (const Bell& bell : rung)
            times.append(bell.time);
        return times;
    }

    // Members are built in this order: the timeline takes the clock's address, and the engine and
    // the ring timer come after both. They are destroyed in reverse, so the engine goes before the
    // time it runs on.
    TestMachine machine;
    TestClock clock;
    ManualTimeline timeline;
    BellEngine engine;
    IntervalTimer ring;
    // Long enough to outlast a bell's own second. Tests with bells close together set a shorter
    // ring so that one does not run into the next.
    int ringMilliseconds = 8300;
    // When false, the engine goes on with the list it had before the ring.
    bool reloadOnReturn = true;
    QList<Bell> rung;
    // "hhmmss Reason" of each bell reported passed.
    QStringList passed;
    QStringList settingsProblems;
    QStringList timetableProblems;
    // The clock at each hand-over, which may lie some milliseconds after the bell's nominal time.
    QList<QDateTime> ringStartedAt;
};
} // namespace

using Jumps = QList<QPair<QDateTime, QDateTime>>;
// The alias is needed because the comma inside QPair would split the macro's argument. QList<Jump>
// further down is the same type.
Q_DECLARE_METATYPE(Jumps)

// What rings today and when, without a window: the due check at the bell's second, bells whose
// second went by, the change of day, the memory of what has rung and a day of more bells than
// the run arrays hold.
class tst_BellEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theBellIsDueInItsSecondAndTheTickStopsAtTheHandOver();
    void aPassedBellIsSkippedAndTheNextOneRings();
    void aBellDueCarriesItsSound();
    void theBellIsFoundInItsSecondWhateverTheWakeMoment_data();
    void theBellIsFoundInItsSecondWhateverTheWakeMoment();
    void pastMidnightTheNewDayIsLoaded();
    void openedAfterMidnightFromAnOldSettingsWindowLoadsToday();
    void aBellRingsOncePerScheduledTime();
    void moreBellsThanTheRunArraysHoldAllRingInTurn();
    void everyLoadRefreshesTheRingParametersAndPort();
    void theMidnightChangeIntoADayOffAndOutOfOne();
    void aSpecialDayRingsItsTimetableInsteadOfItsWeekdays();
    void ringNowWhileIdleGoesTheWayOfAScheduledBell();
    void ringNowIsRefusedWithTheReason_data();
    void ringNowIsRefusedWithTheReason();
    void aScheduledBellDueDuringAManualRingIsPassedOver();
    void storedTimesOfEveryFormRingAtTheirSecond_data();
    void storedTimesOfEveryFormRingAtTheirSecond();
    void aBellHandedBackWithoutAReloadIsNotFoundAgain();
    void clockStepsRingEachBellOnceOrReportIt_data();
    void clockStepsRingEachBellOnceOrReportIt();
    void aDaylightSavingGapReportsTheBellItRemoved();
    void bellsPassedWhileTheTickIsStoppedSayWhy_data();
    void bellsPassedWhileTheTickIsStoppedSayWhy();
    void settingsThatCannotBeReadKeepTheLastGoodValues_data();
    void settingsThatCannotBeReadKeepTheLastGoodValues();
    void aTimetableThatCannotBeReadKeepsTheDaysBells_data();
    void aTimetableThatCannotBeReadKeepsTheDaysBells();
    void rowsThatAreNoTimesAreNamedInTheJournalOnceADay();
    void aDamagedTimetableIsExplainedAndItsRowsAreNotJournalled();
};

// Follows one bell through a whole round: found, handed over, rung, and gone from the list after
// the reload.
void tst_BellEngine::theBellIsDueInItsSecondAndTheTickStopsAtTheHandOver()
{
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 29, 57)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("الحصة الأولى"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("08:15:00"), QStringLiteral("الحصة الثانية"));
    QSignalSpy filled(&fixture.engine, &BellEngine::listFilled);
    fixture.start();
    QCOMPARE(filled.size(), 1);
    // Both lines show the stored time and the message with a fixed separator between them.
    QCOMPARE(filled.first().first().toStringList(),
             (QStringList { QStringLiteral("07:30:00 <  >  الحصة الأولى"),
                            QStringLiteral("08:15:00 <  >  الحصة الثانية") }));
    QVERIFY(fixture.engine.isTicking());

    // One millisecond before the bell nothing may have rung; the single step that follows reaches
    // 07:30:00.000 exactly.
    fixture.runUntil(QDateTime(Saturday, QTime(7, 29, 59, 999)));
    QVERIFY(fixture.rung.isEmpty());
    fixture.timeline.advance(1);
    QCOMPARE(fixture.rung.size(), 1);
    QCOMPARE(fixture.ringStartedAt.first().time(), QTime(7, 30));
    QCOMPARE(fixture.rung.first().date, Saturday);
    QCOMPARE(fixture.rung.first().time, QStringLiteral("073000"));
    QCOMPARE(fixture.rung.first().message, QStringLiteral("الحصة الأولى"));
    QVERIFY(!fixture.engine.isTicking());

    // Back from the ring: the list from now on, without the bell just rung.
    fixture.runUntil(QDateTime(Saturday, QTime(7, 30, 10)));
    // The ring of 8300 ms ended at 07:30:08.3, so at 07:30:10 the reload is done and the tick runs
    // again.
    QVERIFY(fixture.engine.isTicking());
    // The run arrays count from 1, so this is the first bell still to come.
    QCOMPARE(fixture.engine.runList().RunTimes(1), QStringLiteral("081500"));
    QCOMPARE(filled.last().first().toStringList(), QStringList { QStringLiteral("08:15:00 <  >  الحصة الثانية") });
}

// A row's own sound has to travel with the bell, while a row without one, and a bell rung by hand,
// carry the default choice.
void tst_BellEngine::aBellDueCarriesItsSound()
{
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 29, 57)));
    // Rows 1 and 2 are already in the new database, so they are filled in rather than added. That
    // gives the two bells different row numbers, which addBell would not.
    fixture.machine.execSql(QStringLiteral("UPDATE sabt SET ta3='07:30:00', sw2='النشيد' WHERE sw1=1"));
    fixture.machine.execSql(QStringLiteral("UPDATE sabt SET ta3='07:31:00', sw2='الحصة الأولى' WHERE sw1=2"));
    EngineFixture::openStore();
    const BellSoundStore::Choice anthem { BellSoundStore::Kind::BellThenFile, QStringLiteral("anthem.ogg") };
    // Needs the open connection, and has to be stored before start() loads the list. Table day 6
    // with row 1 is the 07:30:00 bell; an empty result means it was stored.
    QVERIFY(BellSoundStore(*ScheduleStore::ScheduleConnection).setChoice(BellTable::day(6), 1, anthem).isEmpty());
    fixture.start();

    // The second ring ends at 07:31:08.3, so by 07:31:30 no bell is in progress and the bell by
    // hand below is accepted.
    fixture.runUntil(QDateTime(Saturday, QTime(7, 31, 30)));
    QCOMPARE(fixture.rungTimes(), (QStringList { QStringLiteral("073000"), QStringLiteral("073100") }));
    QCOMPARE(fixture.rung.at(0).sound, anthem);
    // A row without a sound of its own, and a bell by hand, ring the bell.
    QCOMPARE(fixture.rung.at(1).sound, BellSoundStore::Choice());
    QVERIFY(fixture.engine.ringNow(QString()).isEmpty());
    QCOMPARE(fixture.rung.size(), 3);
    QCOMPARE(fixture.rung.last().sound, BellSoundStore::Choice());
}

// A bell whose second went by is dropped instead of being rung late, and it must not block the
// bell after it.
void tst_BellEngine::aPassedBellIsSkippedAndTheNextOneRings()
{
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 29, 57)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("missed"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:31:00"), QStringLiteral("next"));
    fixture.start();
    fixture.runUntil(QDateTime(Saturday, QTime(7, 29, 59)));
    // The machine sleeps through the bell's second.
    fixture.clock.set(QDateTime(Saturday, QTime(7, 30, 20)));
    // Setting the clock does not run the timers, so one tick is needed for the engine to notice
    // that it is 20 seconds past the bell.
    fixture.timeline.advance(BellEngine::TickMilliseconds);
    QVERIFY(fixture.rung.isEmpty());
    QCOMPARE(fixture.engine.runList().RunTimes(1), QStringLiteral("073100"));
    fixture.runUntil(QDateTime(Saturday, QTime(7, 31, 0, 1)));
    QCOMPARE(fixture.rungTimes(), QStringList { QStringLiteral("073100") });
    QCOMPARE(fixture.rung.first().message, QStringLiteral("next"));
}

// The rows cover both edges of the bell's second: a wake up to 999 ms late still rings it, and one
// 1200 ms late does not.
void tst_BellEngine::theBellIsFoundInItsSecondWhateverTheWakeMoment_data()
{
    QTest::addColumn<QDateTime>("bell");
    // Half a second before the bell, the wake aimed at the bell's second is moved by
    // `wakeShift` ms, or the clock is set by `clockStep` ms.
    QTest::addColumn<int>("wakeShift");
    QTest::addColumn<int>("clockStep");
    // The clock when the bell was found; empty when its second went by without a tick.
    QTest::addColumn<QString>("foundAt");

    const QDateTime morning(Saturday, QTime(7, 30));
    QTest::newRow("the wake on time") << morning << 0 << 0 << "07:30:00.000";
    // At 07:29:59.997 the bell is not due yet, so the engine has to look again and find it at the
    // full second instead of ringing early or losing it.
    QTest::newRow("the wake 3 ms early") << morning << -3 << 0 << "07:30:00.000";
    QTest::newRow("the wake 1 ms late") << morning << 1 << 0 << "07:30:00.001";
    QTest::newRow("the wake 999 ms late") << morning << 999 << 0 << "07:30:00.999";
    QTest::newRow("the wake after the bell's second: passed over") << morning << 1200 << 0 << "";
    // The clock goes from 07:29:59.500 to 07:29:59.800 while the wake is still 500 ms away, so the
    // bell is found at 07:30:00.300.
    QTest::newRow("the clock set forward into the bell's second") << morning << 0 << 300 << "07:30:00.300";
    QTest::newRow("the clock set back before the bell") << morning << 0 << -5000 << "07:30:00.000";
    // The clock goes to 07:30:01.500, which is already past the bell's second.
    QTest::newRow("the clock set forward past the bell: passed over") << morning << 0 << 2000 << "";
    // The fixture starts three seconds earlier, on Friday evening, so here the change of day and
    // the due check fall on the same moment.
    QTest::newRow("a bell at midnight") << QDateTime(Saturday, QTime(0, 0)) << 0 << 0 << "00:00:00.000";
}

// The ring's start is compared to the millisecond, since the bell's own time would be the same
// however late it was found.
void tst_BellEngine::theBellIsFoundInItsSecondWhateverTheWakeMoment()
{
    QFETCH(QDateTime, bell);
    QFETCH(int, wakeShift);
    QFETCH(int, clockStep);
    QFETCH(QString, foundAt);

    EngineFixture fixture(bell.addSecs(-3));
    fixture.addBell(QStringLiteral("sabt"), bell.time().toString(QStringLiteral("HH:mm:ss")), QStringLiteral("x"));
    fixture.start();
    fixture.runUntil(bell.addMSecs(-500));
    // Done at half a second before the bell, when the pending wake is the one aimed at the bell's
    // second. An earlier shift would move a different wake.
    if (wakeShift != 0)
        fixture.timeline.shiftWakes(fixture.engine.tickTimer(), wakeShift);
    fixture.clock.advanceMilliseconds(clockStep);
    // The distance is taken from the stepped clock, so the run still ends ten seconds after the
    // bell, even when the clock was set back by five.
    fixture.runUntil(bell.addSecs(10));

    QStringList found;
    for (const QDateTime& at : fixture.ringStartedAt)
        found.append(at.time().toString(QStringLiteral("HH:mm:ss.zzz")));
    // An empty expectation stands for no ring at all, which is an empty list and not a list with
    // an empty text.
    QCOMPARE(found, foundAt.isEmpty() ? QStringList() : QStringList { foundAt });
}

// The engine has to change to the new day's table by itself at midnight. Both tables hold
// 00:00:03, so only the message tells which one rang.
void tst_BellEngine::pastMidnightTheNewDayIsLoaded()
{
    // Friday night, with Friday's table still holding a morning bell.
    EngineFixture fixture(QDateTime(Friday, QTime(23, 59, 55)));
    fixture.addBell(QStringLiteral("qamah"), QStringLiteral("00:00:03"), QStringLiteral("friday"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("00:00:03"), QStringLiteral("saturday"));
    QSignalSpy noTimes(&fixture.engine, &BellEngine::noTimes);
    QSignalSpy filled(&fixture.engine, &BellEngine::listFilled);
    fixture.start();
    QCOMPARE(ScheduleStore::DaySlot, qint16(0));
    // Friday's 00:00:03 was nearly a day ago at 23:59:55, so the first load finds nothing left and
    // says so with the name of the day.
    QCOMPARE(noTimes.size(), 1);
    QCOMPARE(noTimes.first().first().toString(), QStringLiteral("لا يوجد اوقات  ليوم الجمعة"));

    // A millisecond past midnight is enough: the new list must be there before the first bell of
    // the day, three seconds in.
    fixture.runUntil(QDateTime(Saturday, QTime(0, 0, 0, 1)));
    QCOMPARE(ScheduleStore::DaySlot, qint16(6));
    QCOMPARE(ScheduleStore::TodayName, QStringLiteral("السـبت"));
    QCOMPARE(fixture.engine.listDate(), Saturday);
    QCOMPARE(filled.last().first().toStringList(), QStringList { QStringLiteral("00:00:03 <  >  saturday") });
    fixture.runUntil(QDateTime(Saturday, QTime(0, 0, 3, 1)));
    QCOMPARE(fixture.rung.size(), 1);
    QCOMPARE(fixture.rung.first().message, QStringLiteral("saturday"));
    QCOMPARE(fixture.rung.first().date, Saturday);
}

// load() has to choose the day again by itself, since the slot chosen earlier may belong to
// yesterday.
void tst_BellEngine::openedAfterMidnightFromAnOldSettingsWindowLoadsToday()
{
    // The settings window was opened on Friday and Run is pressed on Saturday morning.
    EngineFixture fixture(QDateTime(Friday, QTime(23, 0)));
    fixture.addBell(QStringLiteral("qamah"), QStringLiteral("07:30:00"), QStringLiteral("friday"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("saturday"));
    EngineFixture::openStore();
    ScheduleStore::SelectToday();
    QCOMPARE(ScheduleStore::DaySlot, qint16(0));
    // The clock moves with the store still on Friday's slot, and SelectToday is not called again
    // before the load.
    fixture.clock.set(QDateTime(Saturday, QTime(7, 0)));
    fixture.engine.load();
    QCOMPARE(ScheduleStore::DaySlot, qint16(6));
    QCOMPARE(fixture.engine.runList().RunMessages(1), QStringLiteral("saturday"));
}

// The reload after a short ring happens while the bell's second is still running, so the engine
// must remember what it rang. Two rows at the same time count as one scheduled bell.
void tst_BellEngine::aBellRingsOncePerScheduledTime()
{
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 29, 57)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("once"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("same time"));
    // One short ring: the ring is over well within the bell's own second.
    fixture.ringMilliseconds = 150;
    fixture.start();
    // The ring ended at 07:30:00.150. At .200 the tick runs again in a second that still matches
    // both rows, and the count must stay at one.
    fixture.runUntil(QDateTime(Saturday, QTime(7, 30, 0, 200)));
    QCOMPARE(fixture.rung.size(), 1);
    QVERIFY(fixture.engine.isTicking());
    fixture.runUntil(QDateTime(Saturday, QTime(7, 30, 2)));
    QCOMPARE(fixture.rung.size(), 1);
    // The second row at that time is not left waiting in the list either.
    QVERIFY(fixture.engine.runList().RunTimes(1).isEmpty());
}

// The run arrays hold 20 bells and the day has 25, from 08:00:00 to 08:00:48 in steps of two
// seconds. The last five can come in only through the reloads after earlier rings.
void tst_BellEngine::moreBellsThanTheRunArraysHoldAllRingInTurn()
{
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 59, 59)));
    QStringList expected;
    for (int i = 0; i < 25; ++i) {
        const QTime time = QTime(8, 0).addSecs(2 * i);
        fixture.addBell(QStringLiteral("sabt"), time.toString(QStringLiteral("HH:mm:ss")),
                        QStringLiteral("b%1").arg(i));
        expected.append(time.toString(QStringLiteral("HHmmss")));
    }
    // Shorter than the two seconds between bells, so no bell comes due while another is ringing.
    fixture.ringMilliseconds = 500;
    fixture.start();
    // Index 20 is the last that is filled and holds the twentieth bell; index 21 reads as empty.
    QCOMPARE(fixture.engine.runList().RunTimes(20), expected.at(19));
    QVERIFY(fixture.engine.runList().RunTimes(21).isEmpty());
    fixture.runUntil(QDateTime(Saturday, QTime(8, 0, 50)));
    QCOMPARE(fixture.rungTimes(), expected);
    QCOMPARE(fixture.rung.last().message, QStringLiteral("b24"));
}

// The settings file may be changed while the program runs, so a load must not go on using the
// copies of the one before.
void tst_BellEngine::everyLoadRefreshesTheRingParametersAndPort()
{
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 0)));
    fixture.start();
    QCOMPARE(Settings::RingCount, QStringLiteral("3"));
    QCOMPARE(Settings::RingLength, QStringLiteral("20"));
    QCOMPARE(Settings::RingGap, QStringLiteral("50"));
    QCOMPARE(Settings::PortNumber, QStringLiteral("1"));
    // All four values differ from the first file, so a copy left unrefreshed would show.
    fixture.machine.writeSettingsFile(QByteArrayLiteral("[Software\\Zorvat]\n\"Test\"=\"ddd\"\n\"comm\"=\"2\"\n"
                                                        "\"adad\"=\"1\"\n\"modh\"=\"5\"\n\"ftrh\"=\"7\"\n"));
    fixture.engine.load();
    QCOMPARE(Settings::RingCount, QStringLiteral("1"));
    QCOMPARE(Settings::RingLength, QStringLiteral("5"));
    QCOMPARE(Settings::RingGap, QStringLiteral("7"));
    QCOMPARE(Settings::PortNumber, QStringLiteral("2"));
}

// Times are stored as text in several spellings. Each has to be read as a time, both to ring at
// its second and to be put in order with the others.
void tst_BellEngine::storedTimesOfEveryFormRingAtTheirSecond_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("time");
    // Each form is stored after a later bell written "10:00:20", which sorts before it as text.
    QTest::newRow("hours without a leading zero") << "9:59:50"
                                                  << "095950";
    // A time without seconds means second 0 of that minute.
    QTest::newRow("no seconds") << "9:59"
                                << "095900";
    QTest::newRow("a leading blank") << " 09:59:55"
                                     << "095955";
    // The date in the stored text plays no part: the bell rings on the Saturday of the test.
    QTest::newRow("a date before the time") << "1899-12-30 09:59:45"
                                            << "095945";
    QTest::newRow("the usual form") << "09:59:58"
                                    << "095958";
}

// Starts at 09:58:58, two seconds before the earliest of the times, and runs to just past the
// later bell at 10:00:20.
void tst_BellEngine::storedTimesOfEveryFormRingAtTheirSecond()
{
    QFETCH(QString, stored);
    QFETCH(QString, time);
    EngineFixture fixture(QDateTime(Saturday, QTime(9, 58, 58)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("10:00:20"), QStringLiteral("later"));
    fixture.addBell(QStringLiteral("sabt"), stored, QStringLiteral("this one"));
    fixture.ringMilliseconds = 500;
    fixture.start();
    fixture.runUntil(QDateTime(Saturday, QTime(10, 0, 21)));
    // The order matters as much as the times: the row added second has to ring first.
    QCOMPARE(fixture.rungTimes(), (QStringList { time, QStringLiteral("100020") }));
    QCOMPARE(fixture.ringStartedAt.first().time(), QTime::fromString(time, QStringLiteral("HHmmss")));
    QCOMPARE(fixture.rung.first().message, QStringLiteral("this one"));
    // Rules out that the engine reported one of the two bells as passed.
    QVERIFY(fixture.passed.isEmpty());
}

// Without a reload the bell just rung is still in the engine's list when the tick starts again at
// 07:30:00.100, within its own second. It must neither ring again nor be reported as passed, and
// the next bell must still be found from the same list.
void tst_BellEngine::aBellHandedBackWithoutAReloadIsNotFoundAgain()
{
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 29, 57)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("once"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:05"), QStringLiteral("next"));
    // Back within the bell's own second, and the list not reloaded.
    fixture.ringMilliseconds = 100;
    fixture.reloadOnReturn = false;
    fixture.start();
    fixture.runUntil(QDateTime(Saturday, QTime(7, 30, 6)));
    QCOMPARE(fixture.rungTimes(), (QStringList { QStringLiteral("073000"), QStringLiteral("073005") }));
    QVERIFY(fixture.passed.isEmpty());
}

using Jump = QPair<QDateTime, QDateTime>;

// A step may make the clock pass a bell's moment twice or jump over it. Each row expects a bell to
// ring once on its date or to be reported, with ClockStep as the reason.
void tst_BellEngine::clockStepsRingEachBellOnceOrReportIt_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QStringList>("bells"); // "table hh:mm:ss"
    QTest::addColumn<QList<Jump>>("jumps"); // run until the first moment, then set the clock to the second
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QStringList>("rung"); // "yyyy-MM-dd hhmmss"
    QTest::addColumn<QStringList>("passed");

    const auto at = [](const QDate& date, int h, int m, int s) { return QDateTime(date, QTime(h, m, s)); };
    const QDate sunday = Saturday.addDays(1);
    // The step from 07:29:59 to 07:30:20 jumps over 07:30:00, so that bell is reported; 07:31:00
    // is still ahead.
    QTest::newRow("forward over a bell: reported passed, the next one rings")
        << at(Saturday, 7, 29, 57) << QStringList { "sabt 07:30:00", "sabt 07:31:00" }
        << QList<Jump> { { at(Saturday, 7, 29, 59), at(Saturday, 7, 30, 20) } } << at(Saturday, 7, 31, 1)
        << QStringList { "2026-12-19 073100" } << QStringList { "073000 ClockStep" };
    // 07:30:00 has rung when the clock goes back to 07:29:00, so its second comes a second time
    // and must stay silent. 07:30:30 is reached once.
    QTest::newRow("back within a day: nothing rings twice")
        << at(Saturday, 7, 29, 57) << QStringList { "sabt 07:30:00", "sabt 07:30:30" }
        << QList<Jump> { { at(Saturday, 7, 30, 10), at(Saturday, 7, 29, 0) } } << at(Saturday, 7, 30, 31)
        << QStringList { "2026-12-19 073000", "2026-12-19 073030" } << QStringList {};
    // Both bells have rung when the clock returns to Saturday 23:50:15, and both moments come
    // again, on two dates. The memory of rung bells must therefore outlast the change of day in
    // both directions.
    QTest::newRow("back across midnight: nothing rings twice")
        << at(Saturday, 23, 59, 50) << QStringList { "sabt 23:59:55", "ahad 00:00:05" }
        << QList<Jump> { { at(sunday, 0, 0, 15), at(Saturday, 23, 50, 15) } } << at(sunday, 0, 0, 20)
        << QStringList { "2026-12-19 235955", "2026-12-20 000005" } << QStringList {};
    // The step leaves Saturday before 23:59:55 and lands on Sunday at 00:00:01. The evening bell
    // must be reported although its day is over, and 00:00:05 is still to come.
    QTest::newRow("forward over midnight: the evening bell is reported, the morning one rings")
        << at(Saturday, 23, 59, 50) << QStringList { "sabt 23:59:55", "ahad 00:00:05" }
        << QList<Jump> { { at(Saturday, 23, 59, 52), at(sunday, 0, 0, 1) } } << at(sunday, 0, 0, 6)
        << QStringList { "2026-12-20 000005" } << QStringList { "235955 ClockStep" };
}

// Each step sets only the clock; the timers keep their virtual waiting time and meet the new
// reading at their next wake.
void tst_BellEngine::clockStepsRingEachBellOnceOrReportIt()
{
    QFETCH(QDateTime, start);
    QFETCH(QStringList, bells);
    QFETCH(QList<Jump>, jumps);
    QFETCH(QDateTime, end);
    QFETCH(QStringList, rung);
    QFETCH(QStringList, passed);

    EngineFixture fixture(start);
    // An entry such as "sabt 07:30:00" gives the table before the blank and the time after it; the
    // whole entry serves as the message.
    for (const QString& bell : bells)
        fixture.addBell(bell.section(QLatin1Char(' '), 0, 0), bell.section(QLatin1Char(' '), 1, 1), bell);
    // Two seconds let each ring end before the step that follows it, so the steps are met with the
    // tick running.
    fixture.ringMilliseconds = 2000;
    fixture.start();
    for (const Jump& jump : jumps) {
        fixture.runUntil(jump.first);
        fixture.clock.set(jump.second);
    }
    fixture.runUntil(end);
    QStringList rungOn;
    // The date is part of the comparison because a step across midnight could put the right time
    // on the wrong day.
    for (const Bell& bell : std::as_const(fixture.rung))
        rungOn.append(bell.date.toString(Qt::ISODate) + QLatin1Char(' ') + bell.time);
    QCOMPARE(rungOn, rung);
    QCOMPARE(fixture.passed, passed);
}

// 02:30 does not exist on this day. The bell has to be reported with DaylightSaving as the reason
// and not as a clock that somebody set.
void tst_BellEngine::aDaylightSavingGapReportsTheBellItRemoved()
{
    // Central Europe moves its clocks from 02:00 to 03:00 on the last Sunday of March.
    const QByteArray zone = qgetenv("TZ");
    // The zone has to be in force before the fixture makes its first local time; tzset makes the C
    // library read the variable again.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const QDate sunday(2027, 3, 28);
    {
        // The inner block ends the fixture before the old zone is put back, so no engine lives
        // through the change.
        EngineFixture fixture(QDateTime(sunday, QTime(1, 59, 55)));
        fixture.addBell(QStringLiteral("ahad"), QStringLiteral("02:30:00"), QStringLiteral("gone"));
        fixture.addBell(QStringLiteral("ahad"), QStringLiteral("03:00:02"), QStringLiteral("after"));
        fixture.ringMilliseconds = 500;
        fixture.start();
        // Eight seconds of virtual time: five up to the gap, where 02:00:00 becomes 03:00:00, and
        // three after it.
        fixture.runUntil(QDateTime(sunday, QTime(3, 0, 3)));
        QCOMPARE(fixture.passed, QStringList { QStringLiteral("023000 DaylightSaving") });
        QCOMPARE(fixture.rungTimes(), QStringList { QStringLiteral("030002") });
    }
    qputenv("TZ", zone);
    tzset();
}

// With the tick stopped no bell can be found, so the one at 07:30:00 is missed in each row. What
// differs is the reason the report must give.
void tst_BellEngine::bellsPassedWhileTheTickIsStoppedSayWhy_data()
{
    QTest::addColumn<QString>("stoppedBy");
    QTest::addColumn<QString>("passed");
    QTest::newRow("the link test had not finished yet") << "pending"
                                                        << "073000 LinkTestPending";
    QTest::newRow("the link test had failed") << "failed"
                                              << "073000 LinkTestFailed";
    QTest::newRow("another bell was still ringing") << "ringing"
                                                    << "073000 BellInProgress";
    // A busy machine's tick comes late in the bell's second, after the stop.
    QTest::newRow("the link test failed in the bell's own second") << "failed in its second"
                                                                   << "073000 LinkTestFailed";
}

// Brings the engine into the named state across 07:30:00, lets the tick run again, and checks the
// report and that the bell at 07:30:20 still rings.
void tst_BellEngine::bellsPassedWhileTheTickIsStoppedSayWhy()
{
    QFETCH(QString, stoppedBy);
    QFETCH(QString, passed);
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 29, 50)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("missed"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:20"), QStringLiteral("next"));
    if (stoppedBy == QLatin1String("ringing")) {
        // This ring lasts from 07:29:55 to 07:30:03.3 and so covers the bell at 07:30:00. The
        // fixture itself starts the tick again afterwards.
        fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:29:55"), QStringLiteral("long ring"));
        fixture.ringMilliseconds = 8300;
        fixture.start();
    } else {
        // Loaded, but the tick waits for the link test (or stops at its failure).
        EngineFixture::openStore();
        ScheduleStore::SelectToday();
        fixture.engine.load();
        // For "pending" none of these branches runs: the list is loaded and the tick has not been
        // started yet.
        if (stoppedBy == QLatin1String("failed")) {
            fixture.engine.setTicking(true);
            fixture.runUntil(QDateTime(Saturday, QTime(7, 29, 52)));
            fixture.engine.stopFor(BellEngine::PassReason::LinkTestFailed);
        } else if (stoppedBy == QLatin1String("failed in its second")) {
            fixture.engine.setTicking(true);
            fixture.runUntil(QDateTime(Saturday, QTime(7, 29, 59, 500)));
            // The wake aimed at 07:30:00.000 moves to .600 and the stop comes at .300. The bell's
            // second has begun but no tick has seen it, so the failed link test is the reason it
            // did not ring.
            fixture.timeline.shiftWakes(fixture.engine.tickTimer(), 600);
            fixture.runUntil(QDateTime(Saturday, QTime(7, 30, 0, 300)));
            fixture.engine.stopFor(BellEngine::PassReason::LinkTestFailed);
        }
        fixture.runUntil(QDateTime(Saturday, QTime(7, 30, 5)));
        // The missed bell lies five seconds back when the tick starts, and it must be reported
        // with the reason of the stop, not as a clock step.
        fixture.engine.setTicking(true);
    }
    fixture.runUntil(QDateTime(Saturday, QTime(7, 30, 21)));
    QCOMPARE(fixture.passed, QStringList { passed });
    // Only the end is compared, because in the "ringing" row the long ring at 07:29:55 comes first
    // in the list.
    QVERIFY(fixture.rungTimes().endsWith(QStringLiteral("073020")));
}

// `reported` is false for the read-only file: it can still be read, so there is no problem to
// announce.
void tst_BellEngine::settingsThatCannotBeReadKeepTheLastGoodValues_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("reported");
    QTest::newRow("deleted") << "deleted" << true;
    QTest::newRow("damaged") << "damaged" << true;
    QTest::newRow("replaced by a file without the ring values") << "replaced" << true;
    QTest::newRow("made read-only") << "read-only" << false;
}

// A reload that finds no usable settings must leave the ring values, the port and the port's
// device as they were, and must say so once.
void tst_BellEngine::settingsThatCannotBeReadKeepTheLastGoodValues()
{
    QFETCH(QString, damage);
    QFETCH(bool, reported);
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 0)));
    // Count 2, length 4 and gap 6 differ from the fixture's own 3, 20 and 50, so the checks below
    // cannot be met by values from the fixture's first file.
    const QByteArray good = QByteArrayLiteral("[Software\\Zorvat]\n\"Test\"=\"ddd\"\n\"comm\"=\"1\"\n"
                                              "\"adad\"=\"2\"\n\"modh\"=\"4\"\n\"ftrh\"=\"6\"\n\n"
                                              "[Software\\Zorvat\\Ports]\n\"COM1\"=\"virtual:answer=K\"\n");
    fixture.machine.writeSettingsFile(good);
    fixture.start();
    QVERIFY(fixture.settingsProblems.isEmpty());

    // Used for deleting the file and for changing its permissions; the other two kinds of damage
    // write new content instead.
    QFile file(fixture.machine.settingsFile());
    if (damage == QLatin1String("deleted"))
        QVERIFY(file.remove());
    else if (damage == QLatin1String("damaged"))
        fixture.machine.writeSettingsFile("[Software\\Zorvat]\n\"adad\"=dword:zz\n");
    else if (damage == QLatin1String("replaced"))
        fixture.machine.writeSettingsFile("[Software\\Zorvat]\n\"Test\"=\"ddd\"\n");
    else
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    fixture.engine.load();

    // The same expectations serve all the rows, since a file that is still readable gives the same
    // values as the remembered ones.
    QCOMPARE(Settings::RingCount, QStringLiteral("2"));
    QCOMPARE(Settings::RingLength, QStringLiteral("4"));
    QCOMPARE(Settings::RingGap, QStringLiteral("6"));
    QCOMPARE(Settings::PortNumber, QStringLiteral("1"));
    QCOMPARE(Settings::portDevice(QStringLiteral("COM1")), QStringLiteral("virtual:answer=K"));
    if (reported) {
        // One load gives one report, and it has to name the file so that the user can find it.
        QCOMPARE(fixture.settingsProblems.size(), 1);
        QVERIFY2(fixture.settingsProblems.first().contains(fixture.machine.settingsFile()),
                 qPrintable(fixture.settingsProblems.first()));
    }

    // Mended: the stored values count again, and the problem is over.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    // Only the count changes, from 2 to 5, so the 5 below proves that the file was read again and
    // the remembered values were let go.
    fixture.machine.writeSettingsFile(QByteArray(good).replace("\"adad\"=\"2\"", "\"adad\"=\"5\""));
    fixture.engine.load();
    QCOMPARE(Settings::RingCount, QStringLiteral("5"));
    // The end of the problem is announced with an empty text.
    if (reported)
        QCOMPARE(fixture.settingsProblems.last(), QString());
}

void tst_BellEngine::aTimetableThatCannotBeReadKeepsTheDaysBells_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("a day table missing") << "table";
    QTest::newRow("the file deleted") << "deleted";
    QTest::newRow("another program holding the write lock") << "locked";
    QTest::newRow("the day table's rows overwritten with zeros") << "overwritten";
}

// The file becomes unusable after the first load. The reload that follows a ring then has to keep
// the rest of the day's bells, so that a damaged file does not silence the school until evening.
void tst_BellEngine::aTimetableThatCannotBeReadKeepsTheDaysBells()
{
    QFETCH(QString, damage);
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 29, 57)));
    for (const char* time : { "07:30:00", "07:30:20", "07:30:40" })
        fixture.addBell(QStringLiteral("sabt"), QLatin1String(time), QLatin1String(time));
    // The rings end at 07:30:02, :22 and :42, and each is followed by a reload. The checks at :03,
    // :25 and :43 therefore see its result.
    fixture.ringMilliseconds = 2000;
    fixture.start();
    QStringList failures;
    // Collects errors the engine raises through its signal; an unreadable timetable during the day
    // is to be told as a problem and not as a failure.
    connect(&fixture.engine, &BellEngine::failed, this,
            [&](const AppError& error) { failures.append(error.description()); });

    const QString path = fixture.machine.databaseFile();
    // QFile::copy does not overwrite, so a copy left from before has to go first.
    QFile::remove(path + QStringLiteral(".saved"));
    QVERIFY(QFile::copy(path, path + QStringLiteral(".saved")));
    const QString locker = QStringLiteral("another-program");
    if (damage == QLatin1String("table")) {
        // Renaming keeps the rows, so the table can be brought back unchanged later.
        fixture.machine.execSql(QStringLiteral("ALTER TABLE sabt RENAME TO sabt_away"));
    } else if (damage == QLatin1String("deleted")) {
        QVERIFY(QFile::remove(path));
    } else if (damage == QLatin1String("overwritten")) {
        // The rows stand at the end of the table's one page.
        QVERIFY(TimetableDamage::overwrite(path, TimetableDamage::rootPage(path, QStringLiteral("sabt")), -1024, 1024,
                                           TimetableDamage::Fill::Zeros));
    } else {
        // A connection of its own, under its own name, stands for the other program. The
        // transaction stays open and holds the lock until the ROLLBACK below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), locker);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE")));
    }

    // The first bell rings; the reload after it cannot read the file and keeps the rest.
    fixture.runUntil(QDateTime(Saturday, QTime(7, 30, 3)));
    QCOMPARE(fixture.timetableProblems.size(), 1);
    QVERIFY2(fixture.timetableProblems.first().contains(path), qPrintable(fixture.timetableProblems.first()));
    // Overwritten rows need more than the path: the text must also say that the file is damaged
    // and mention a backup copy.
    if (damage == QLatin1String("overwritten")) {
        QVERIFY2(fixture.timetableProblems.first().contains(QStringLiteral("تالف")),
                 qPrintable(fixture.timetableProblems.first()));
        QVERIFY2(fixture.timetableProblems.first().contains(QStringLiteral("نسخة احتياطية")),
                 qPrintable(fixture.timetableProblems.first()));
    }
    // Taken from the list of the first load, with the bell just rung left out.
    QCOMPARE(fixture.engine.runList().RunTimes(1), QStringLiteral("073020"));
    // The second bell rings from the kept list, and the reload after it at 07:30:22 meets the same
    // damage. The file is mended only after that.
    fixture.runUntil(QDateTime(Saturday, QTime(7, 30, 25)));

    // Mended: the next reload reads the file again.
    if (damage == QLatin1String("table")) {
        fixture.machine.execSql(QStringLiteral("ALTER TABLE sabt_away RENAME TO sabt"));
    } else if (damage == QLatin1String("deleted")) {
        QVERIFY(QFile::copy(path + QStringLiteral(".saved"), path));
    } else if (damage == QLatin1String("overwritten")) {
        // The backup copied over the file, as the user guide says.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(fixture.machine.readFile(path + QStringLiteral(".saved"))) > 0);
    } else {
        {
            // The handle must be gone before removeDatabase is called, since Qt warns of a
            // connection still in use; the inner block sees to that.
            QSqlDatabase db = QSqlDatabase::database(locker);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(locker);
    }
    fixture.runUntil(QDateTime(Saturday, QTime(7, 30, 43)));
    // Two bells rang while the file could not be reloaded and the third after the last failed
    // reload; none is missing or doubled.
    QCOMPARE(fixture.rungTimes(),
             (QStringList { QStringLiteral("073000"), QStringLiteral("073020"), QStringLiteral("073040") }));
    // The reload at 07:30:42 reads the mended file and announces the end of the problem.
    QCOMPARE(fixture.timetableProblems.last(), QString());
    QVERIFY(fixture.passed.isEmpty());
    QVERIFY(failures.isEmpty());
    // Rows read from a file that could not be read whole are never the staff's mistakes.
    QVERIFY(!fixture.machine.readFile(BellJournal::filePath()).contains("\tnot-a-time\t"));
}

// Goes through three days in one run: a weekday with a bell, a day off whose own table still holds
// a bell, and a weekday again. The day off must silence its table without stopping the change to
// the next day.
void tst_BellEngine::theMidnightChangeIntoADayOffAndOutOfOne()
{
    const QDate sunday(2026, 12, 20);
    EngineFixture fixture(QDateTime(Friday, QTime(23, 59, 55)));
    fixture.addBell(QStringLiteral("qamah"), QStringLiteral("23:59:58"), QStringLiteral("friday"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("00:00:03"), QStringLiteral("saturday"));
    fixture.addBell(QStringLiteral("ahad"), QStringLiteral("00:00:03"), QStringLiteral("sunday"));
    // First and last day are the same, so the day off covers Saturday alone.
    TestCalendar(fixture.machine.databaseFile()).addDayOff(Saturday, Saturday, QStringLiteral("اليوم الوطني"));
    QSignalSpy planned(&fixture.engine, &BellEngine::dayPlanned);
    QSignalSpy noTimes(&fixture.engine, &BellEngine::noTimes);
    fixture.ringMilliseconds = 500;
    fixture.start();
    QCOMPARE(fixture.engine.dayPlan().kind, DayPlan::Kind::Weekday);
    fixture.runUntil(QDateTime(Friday, QTime(23, 59, 59)));
    QCOMPARE(fixture.rungTimes(), QStringList { QStringLiteral("235958") });
    // Taken after Friday's last bell and the reload behind it, so that any message of Friday's is
    // already counted.
    const int noTimesBefore = noTimes.size();

    // Into the day off: the list is emptied, the day says why, and nothing rings.
    fixture.runUntil(QDateTime(Saturday, QTime(0, 0, 5)));
    QCOMPARE(fixture.engine.listDate(), Saturday);
    QCOMPARE(fixture.engine.dayPlan().kind, DayPlan::Kind::DayOff);
    QCOMPARE(planned.last().first().value<DayPlan>().note, QStringLiteral("اليوم الوطني"));
    QVERIFY(fixture.engine.runList().RunTimes(1).isEmpty());
    // Still Friday's bell alone: Saturday's at 00:00:03 has gone by without ringing.
    QCOMPARE(fixture.rung.size(), 1);
    // The tick has to go on with an empty list, or the next midnight would pass unnoticed.
    QVERIFY(fixture.engine.isTicking());
    // Said by the day's plan, not by a "no times" message.
    QCOMPARE(noTimes.size(), noTimesBefore);

    // Out of it: Sunday rings its own table again.
    fixture.clock.set(QDateTime(Saturday, QTime(23, 59, 59)));
    // The clock was moved to one second before midnight to skip the silent day; the run then
    // crosses into Sunday and past its bell at 00:00:03.
    fixture.runUntil(QDateTime(sunday, QTime(0, 0, 4)));
    QCOMPARE(fixture.engine.dayPlan().kind, DayPlan::Kind::Weekday);
    // Friday's and Sunday's bells, and nothing from the day in between.
    QCOMPARE(fixture.rung.size(), 2);
    QCOMPARE(fixture.rung.last().message, QStringLiteral("sunday"));
    QCOMPARE(fixture.rung.last().date, sunday);
}

// The weekday bell at 08:00:00 and the special one at 08:00:02 both lie within the run. Ringing
// the first would show that the weekday's table was used or mixed in.
void tst_BellEngine::aSpecialDayRingsItsTimetableInsteadOfItsWeekdays()
{
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 59, 58)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("08:00:00"), QStringLiteral("weekday"));
    TestCalendar calendar(fixture.machine.databaseFile());
    const qint64 exams = calendar.addTimetable(QStringLiteral("اختبارات"),
                                               { { QStringLiteral("08:00:02"), QStringLiteral("بداية الاختبار") } });
    // Spans three days from Saturday on; the test looks at the first of them. The number returned
    // by addTimetable ties the days to their bells.
    calendar.addSpecialDays(Saturday, Saturday.addDays(2), exams, QStringLiteral("اختبارات نهاية الفصل"));
    fixture.ringMilliseconds = 500;
    fixture.start();
    QCOMPARE(fixture.engine.dayPlan().kind, DayPlan::Kind::Special);
    QCOMPARE(fixture.engine.dayPlan().timetableName, QStringLiteral("اختبارات"));
    fixture.runUntil(QDateTime(Saturday, QTime(8, 0, 5)));
    QCOMPARE(fixture.rungTimes(), QStringList { QStringLiteral("080002") });
    QCOMPARE(fixture.rung.first().message, QStringLiteral("بداية الاختبار"));
    // A bell from a special timetable still counts as scheduled, not as one rung by hand.
    QVERIFY(!fixture.rung.first().manual);
}

// A bell rung by hand goes through the same hand-over and hand-back as a scheduled one, but must
// leave the list of coming bells alone.
void tst_BellEngine::ringNowWhileIdleGoesTheWayOfAScheduledBell()
{
    EngineFixture fixture(QDateTime(Saturday, QTime(9, 10, 20)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("10:00:00"), QStringLiteral("x"));
    fixture.start();
    // An empty result means the ring was accepted. The bell has already been handed over when the
    // call returns, so it can be checked at once.
    QCOMPARE(fixture.engine.ringNow(QStringLiteral("  تجمع في الساحة ")), QString());
    QCOMPARE(fixture.rung.size(), 1);
    QVERIFY(fixture.rung.first().manual);
    // With no timetable entry behind it, the bell takes the moment of the call as its time. The
    // blanks around the message are removed.
    QCOMPARE(fixture.rung.first().time, QStringLiteral("091020"));
    QCOMPARE(fixture.rung.first().date, Saturday);
    QCOMPARE(fixture.rung.first().message, QStringLiteral("تجمع في الساحة"));
    QVERIFY(!fixture.engine.isTicking());
    QVERIFY(fixture.engine.bellInProgress().manual);

    // Handed back: the tick runs again, the list is as it was, and an empty message rings the
    // default one.
    fixture.runUntil(QDateTime(Saturday, QTime(9, 10, 30)));
    QVERIFY(fixture.engine.isTicking());
    QVERIFY(!fixture.engine.bellInProgress().isValid());
    // The bell at 10:00:00 is still first, so the manual ring used up no scheduled one.
    QCOMPARE(fixture.engine.runList().RunTimes(1), QStringLiteral("100000"));
    QCOMPARE(fixture.engine.ringNow(QString()), QString());
    QCOMPARE(fixture.rung.last().message, BellEngine::ManualBellMessage);
}

// `reason` is the part of the message that must appear; the whole refusal may say more.
void tst_BellEngine::ringNowIsRefusedWithTheReason_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("reason");
    QTest::newRow("while a scheduled bell rings") << "scheduled bell"
                                                  << "الجرس يقرع الآن (جرس الساعة 07:30:00)";
    QTest::newRow("while a bell rung by hand rings") << "manual bell"
                                                     << "الجرس يقرع الآن (جرس يدوي)";
    QTest::newRow("before the link test has confirmed the device") << "link test"
                                                                   << "لم يتأكد الاتصال بجهاز الجرس";
}

// Each state makes ringNow answer with a text instead of ringing. Starting one second before the
// bell lets the same fixture serve all of them.
void tst_BellEngine::ringNowIsRefusedWithTheReason()
{
    QFETCH(QString, state);
    QFETCH(QString, reason);
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 29, 59)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("x"));
    fixture.start();
    // At 07:30:01 the scheduled ring is one second old. The manual ring is under way as soon as
    // ringNow returns. Otherwise the stopped tick stands for a device not yet confirmed.
    if (state == QLatin1String("scheduled bell"))
        fixture.runUntil(QDateTime(Saturday, QTime(7, 30, 1)));
    else if (state == QLatin1String("manual bell"))
        fixture.engine.ringNow(QString());
    else
        fixture.engine.setTicking(false);
    // One for the two ringing states and none for the stopped tick, so the comparison below is
    // made with the count before the refused call.
    const int rungBefore = fixture.rung.size();
    const QString refusal = fixture.engine.ringNow(QStringLiteral("again"));
    QVERIFY2(refusal.contains(reason), qPrintable(refusal));
    QCOMPARE(fixture.rung.size(), rungBefore);
}

// The manual ring runs from 07:29:58 to 07:30:06.3 and covers the bell at 07:30:00, which is then
// reported with BellInProgress. The bell at 07:31:00 rings as usual.
void tst_BellEngine::aScheduledBellDueDuringAManualRingIsPassedOver()
{
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 29, 58)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("during"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:31:00"), QStringLiteral("next"));
    fixture.start();
    QCOMPARE(fixture.engine.ringNow(QString()), QString());
    // The manual ring lasts past 07:30:00; that bell is not rung late but reported, as one due
    // during any other bell is.
    fixture.runUntil(QDateTime(Saturday, QTime(7, 31, 1)));
    // The first entry is the manual bell with the moment it was asked for.
    QCOMPARE(fixture.rungTimes(), (QStringList { QStringLiteral("072958"), QStringLiteral("073100") }));
    QCOMPARE(fixture.rung.last().message, QStringLiteral("next"));
    QCOMPARE(fixture.passed, QStringList { QStringLiteral("073000 BellInProgress") });
    // The journal tells the bell rung by hand from the scheduled ones.
    const QString journal = QString::fromUtf8(fixture.machine.readFile(BellJournal::filePath()));
    // A bell rung by hand has no time in the timetable: its line carries the moment it was asked.
    QVERIFY2(journal.contains(QStringLiteral("2026-12-19 07:29:58.000\tmanual\t-\t") + BellEngine::ManualBellMessage),
             qPrintable(journal));
    // A scheduled bell's line carries its date and time from the timetable where the manual one
    // has a dash.
    QVERIFY2(journal.contains(QStringLiteral("\tbell\t2026-12-19 07:31:00\tnext")), qPrintable(journal));
}

// A row such as 25:61:00 cannot ring, so the journal names it for the staff. Reloads are frequent,
// and the line must not be repeated with each of them.
void tst_BellEngine::rowsThatAreNoTimesAreNamedInTheJournalOnceADay()
{
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 0)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("25:61:00"), QStringLiteral("x"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("y"));
    fixture.start();
    // A second load on the same day, which must add no line.
    fixture.engine.load();
    const QStringList lines = QString::fromUtf8(fixture.machine.readFile(BellJournal::filePath()))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                  .filter(QStringLiteral("\tnot-a-time\t"));
    // The line has to lead to the row: it names the day, the table, the row number 30 given by
    // addBell, and the text found there.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().endsWith(QStringLiteral("جدول يوم السبت (sabt)، التسلسل 30: «25:61:00» ليس وقتًا فلا يقرع له "
                                                   "جرس. صحّحه في نافذة الإعدادات.")),
             qPrintable(lines.first()));

    // Reads the journal afresh at each call, as it is asked again after each new engine.
    const auto linesNow = [&fixture] {
        return QString::fromUtf8(fixture.machine.readFile(BellJournal::filePath()))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .filter(QStringLiteral("\tnot-a-time\t"))
            .size();
    };
    // The program started again the same day (a new engine) names them no more.
    {
        // This engine has seen no earlier load, so the rule of once a day cannot rest on what a
        // single engine object remembers.
        BellEngine restarted;
        restarted.load();
    }
    QCOMPARE(linesNow(), 1);
    // A week on, the Saturday table is named again.
    fixture.clock.set(QDateTime(Saturday.addDays(7), QTime(7, 0)));
    {
        BellEngine nextWeek;
        // Seven days on the weekday is the same, so the same table with its bad row is loaded,
        // under a new date.
        ScheduleStore::SelectToday();
        nextWeek.load();
    }
    QCOMPARE(linesNow(), 2);
}

// At the first load there is no earlier list to fall back on, so the engine raises an error
// instead of keeping old bells and reporting a problem.
void tst_BellEngine::aDamagedTimetableIsExplainedAndItsRowsAreNotJournalled()
{
    // The program started on a whole file; the Saturday table was damaged before the timer
    // window's first load.
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 0)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("y"));
    EngineFixture::openStore();
    ScheduleStore::SelectToday();
    const QString path = fixture.machine.databaseFile();
    QVERIFY(TimetableDamage::overwrite(path, TimetableDamage::rootPage(path, QStringLiteral("sabt")), -1024, 1024,
                                       TimetableDamage::Fill::Zeros));

    // Kept outside the try block so that the checks can follow it, and so that a load that wrongly
    // succeeds is told apart from an error with wrong contents.
    std::optional<AppError> raised;
    try {
        fixture.engine.load();
    } catch (const AppError& error) {
        raised = error;
    }
    QVERIFY2(raised, "the engine loaded a damaged timetable");
    QCOMPARE(raised->number(), 11L);
    // The detail must name the file and say that it is damaged, so that the user knows what to
    // replace.
    QVERIFY2(raised->detail().contains(path), qPrintable(raised->detail()));
    QVERIFY2(raised->detail().contains(QStringLiteral("تالف")), qPrintable(raised->detail()));
    // Overwritten rows must not be taken for mistyped times and put down in the journal as such.
    QVERIFY(!fixture.machine.readFile(BellJournal::filePath()).contains("\tnot-a-time\t"));
}

// Runs the tests with a core application, so no display is needed.
QTEST_GUILESS_MAIN(tst_BellEngine)
#include "tst_BellEngine.moc"
