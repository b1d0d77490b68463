/*
 * Drives a BellEngine through whole scenarios on virtual time and checks what rang, when and with
 * which message. Bells go into the weekday tables by SQL, start() opens the store, loads the list
 * and starts the tick, and runUntil() moves the timeline so that the timers fire. A due bell comes
 * back through bellDue to the fixture, which records it, lets it ring for a set time, then reloads
 * the list and restarts the tick. The day, the connection and the settings live in statics of
 * ScheduleStore and Settings, so they outlast a fixture, and each test builds its own.
 */
#include "runtime/BellEngine.h"

#include "schedule/AppError.h"
#include "schedule/Clock.h"
#include "schedule/ScheduleStore.h"
#include "startup/IntervalTimer.h"
#include "startup/Settings.h"
#include "tests/support/ManualTimeline.h"
#include "tests/support/TestCalendar.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestMachine.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// Two days in a row, so a run across midnight moves from the table qamah (DaySlot 0) to sabt
// (DaySlot 6).
const QDate Friday(2026, 12, 18);
const QDate Saturday(2026, 12, 19);

// A timetable file, settings and the schedule store as a start path leaves them, the test
// clock and the timers on virtual time, and an engine whose due bells go to a stand-in for the
// ring window: it takes the bell, rings for `ringMilliseconds` of virtual time, then reloads
// the list and starts the tick again, as the timer window does when the ring window is done.
class EngineFixture
{
public:
    // The timeline takes the clock's address, which works because clock is declared before
    // timeline and members are built in that order.
    explicit EngineFixture(const QDateTime& start)
        : clock(start)
        , timeline(&clock)
    {
        machine.createDatabase();
        // The engine's load turns these into port 1, 3 rings, length 20 and gap 50, as
        // everyLoadRefreshesTheRingParametersAndPort checks.
        machine.writeSettingsFile(QByteArrayLiteral("[Software\\Zorvat]\n\"Test\"=\"ddd\"\n\"comm\"=\"1\"\n"
                                                    "\"adad\"=\"3\"\n\"modh\"=\"20\"\n\"ftrh\"=\"50\"\n"));
        ring.setObjectName(QStringLiteral("RingStandIn"));
        // Nothing in this slot stops the tick, so a test that finds isTicking() false after a bell
        // is seeing the engine's own doing. The start time is read from the virtual clock, which
        // stands still while the slot runs.
        QObject::connect(&engine, &BellEngine::bellDue, &engine, [this](const Bell& bell) {
            engine.handOver(bell);
            rung.append(bell);
            ringStartedAt.append(Clock::currentDateTime());
            ring.setInterval(ringMilliseconds);
        });
        // Setting the interval is what arms the ring timer, and 0 disarms it here so that one bell
        // gives one timeout. The list is reloaded before the bell is handed back and the tick
        // restarted, so the first tick after a ring already works on a list made at the end of
        // that ring.
        QObject::connect(&ring, &IntervalTimer::timeout, &engine, [this] {
            ring.setInterval(0);
            engine.load();
            engine.handBack();
            engine.setTicking(true);
        });
    }

    // Settings are static, so without this the values read for one test would still be there when
    // the next begins.
    ~EngineFixture() { Settings::reset(); }

    // The values are pasted between single quotes, so time and message must not contain one. The
    // three-argument arg() replaces in one pass, so a percent sign in the message is left alone.
    // Each row gets the same sw1, 30, so rows differ by time and message.
    void addBell(const QString& table, const QString& time, const QString& message) const
    {
        machine.execSql(
            QStringLiteral("INSERT INTO %1 (sw1, ta3, sw2) VALUES (30, '%2', '%3')").arg(table, time, message));
    }

    // The store as a start path prepares it, on the clock's day; then the first load and the
    // tick, as after a successful link test.
    void start()
    {
        // The connection has to be open before a day can be loaded through it, and the tick comes
        // last so that it never runs on an unfilled list. Bells and calendar entries a test wants
        // in the first list must be written before this call.
        openStore();
        ScheduleStore::SelectToday();
        engine.load();
        engine.setTicking(true);
    }

    // Kept apart from start() for the test that selects the day and loads by hand, without a tick.
    // The fixture must exist already, since its constructor creates the database and the settings
    // file.
    static void openStore()
    {
        ScheduleStore::CreateDayRecordsets();
        ScheduleStore::ConnectionSuffix = QStringLiteral(";");
        ScheduleStore::FillNoTimesMessages();
        ScheduleStore::OpenScheduleConnection();
    }

    // The target is a point in time, not a duration: from 07:29:57 to 07:29:59.999 it advances
    // 2999 ms. A target already reached does nothing, so time never runs backwards here. After
    // clock.set() the distance is counted from the new clock time.
    void runUntil(const QDateTime& when)
    {
        const qint64 ms = Clock::currentDateTime().msecsTo(when);
        if (ms > 0)
            timeline.advance(ms);
    }

    // Times come back as the engine keeps them, six digits without colons: a row stored as
    // 07:31:00 is compared as 073100.
    QStringList rungTimes() const
    {
        QStringList times;
        for (const Bell& bell : rung)
            times.append(bell.time);
        return times;
    }

    // Declared first and so destroyed last, after the engine and the timers that work on its
    // files.
    TestMachine machine;
    TestClock clock;
    ManualTimeline timeline;
    BellEngine engine;
    IntervalTimer ring;
    // With this default a bell at 07:30:00 rings until 07:30:08.3. Tests with bells close together
    // or close to midnight set a shorter time, because a bell that falls due during a ring is
    // passed over.
    int ringMilliseconds = 8300;
    // Filled together with ringStartedAt, so entry i of both lists belongs to the same bell. Bells
    // rung by hand are recorded here too.
    QList<Bell> rung;
    QList<QDateTime> ringStartedAt;
};
} // namespace

// What rings today and when, without a window: the due check at the bell's second, bells whose
// second went by, the change of day, the memory of what has rung and a day of more bells than
// the run arrays hold.
class tst_BellEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theBellIsDueInItsSecondAndTheTickStopsAtTheHandOver();
    void aPassedBellIsSkippedAndTheNextOneRings();
    void pastMidnightTheNewDayIsLoaded();
    void openedAfterMidnightFromAnOldSettingsWindowLoadsToday();
    void aBellRingsOncePerScheduledTime();
    void moreBellsThanTheRunArraysHoldAllRingInTurn();
    void everyLoadRefreshesTheRingParametersAndPort();
    void anEngineErrorInTheTickStopsItAndIsReportedOnce();
    void theMidnightChangeIntoADayOffAndOutOfOne();
    void aSpecialDayRingsItsTimetableInsteadOfItsWeekdays();
    void ringNowWhileIdleGoesTheWayOfAScheduledBell();
    void ringNowIsRefusedWithTheReason_data();
    void ringNowIsRefusedWithTheReason();
    void aScheduledBellDueDuringAManualRingIsPassedOver();
};

void tst_BellEngine::theBellIsDueInItsSecondAndTheTickStopsAtTheHandOver()
{
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 29, 57)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("الحصة الأولى"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("08:15:00"), QStringLiteral("الحصة الثانية"));
    // The spy must be in place before start(), because the first listFilled is sent during the
    // load in there.
    QSignalSpy filled(&fixture.engine, &BellEngine::listFilled);
    fixture.start();
    QCOMPARE(filled.size(), 1);
    QCOMPARE(filled.first().first().toStringList(),
             (QStringList { QStringLiteral("07:30:00 <  >  الحصة الأولى"),
                            QStringLiteral("08:15:00 <  >  الحصة الثانية") }));
    QVERIFY(fixture.engine.isTicking());
    // A tick of 1 ms is what lets the next steps pin the bell to the exact millisecond: silent at
    // 07:29:59.999, rung one advance later.
    QCOMPARE(fixture.engine.tickTimer()->interval(), 1);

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
    QVERIFY(fixture.engine.isTicking());
    QCOMPARE(fixture.engine.runList().RunTimes(1), QStringLiteral("081500"));
    QCOMPARE(filled.last().first().toStringList(), QStringList { QStringLiteral("08:15:00 <  >  الحصة الثانية") });
}

void tst_BellEngine::aPassedBellIsSkippedAndTheNextOneRings()
{
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 29, 57)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("missed"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:31:00"), QStringLiteral("next"));
    fixture.start();
    fixture.runUntil(QDateTime(Saturday, QTime(7, 29, 59)));
    // The machine sleeps through the bell's second.
    fixture.clock.set(QDateTime(Saturday, QTime(7, 30, 20)));
    // clock.set() moved the time without firing a timer, as a suspended machine would. This single
    // tick finds 07:30:00 already 20 seconds gone and drops it, so 07:31:00 moves up to first
    // place.
    fixture.timeline.advance(1);
    QVERIFY(fixture.rung.isEmpty());
    QCOMPARE(fixture.engine.runList().RunTimes(1), QStringLiteral("073100"));
    fixture.runUntil(QDateTime(Saturday, QTime(7, 31, 0, 1)));
    QCOMPARE(fixture.rungTimes(), QStringList { QStringLiteral("073100") });
    QCOMPARE(fixture.rung.first().message, QStringLiteral("next"));
}

void tst_BellEngine::pastMidnightTheNewDayIsLoaded()
{
    // Friday night, with Friday's table still holding a morning bell.
    EngineFixture fixture(QDateTime(Friday, QTime(23, 59, 55)));
    fixture.addBell(QStringLiteral("qamah"), QStringLiteral("00:00:03"), QStringLiteral("friday"));
    // Both tables hold the same time, so the message tells which day's table rang. Had the engine
    // kept Friday's list after midnight, the message would be "friday".
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("00:00:03"), QStringLiteral("saturday"));
    QSignalSpy noTimes(&fixture.engine, &BellEngine::noTimes);
    QSignalSpy filled(&fixture.engine, &BellEngine::listFilled);
    fixture.start();
    QCOMPARE(ScheduleStore::DaySlot, qint16(0));
    // Friday's one bell, 00:00:03, had passed almost a day before the start at 23:59:55, so the
    // first load finds nothing left and says so.
    QCOMPARE(noTimes.size(), 1);
    QCOMPARE(noTimes.first().first().toString(), QStringLiteral("لا يوجد اوقات  ليوم الجمعة"));

    // One millisecond past midnight is enough for the tick to notice the new date and reload, well
    // before the bell three seconds in.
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

void tst_BellEngine::openedAfterMidnightFromAnOldSettingsWindowLoadsToday()
{
    // The settings window was opened on Friday and Run is pressed on Saturday morning.
    EngineFixture fixture(QDateTime(Friday, QTime(23, 0)));
    fixture.addBell(QStringLiteral("qamah"), QStringLiteral("07:30:00"), QStringLiteral("friday"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("saturday"));
    EngineFixture::openStore();
    ScheduleStore::SelectToday();
    QCOMPARE(ScheduleStore::DaySlot, qint16(0));
    fixture.clock.set(QDateTime(Saturday, QTime(7, 0)));
    // SelectToday() ran while it was still Friday and the tick is not running, so the change from
    // slot 0 to 6 can only come from load() itself looking at the date again.
    fixture.engine.load();
    QCOMPARE(ScheduleStore::DaySlot, qint16(6));
    QCOMPARE(fixture.engine.runList().RunMessages(1), QStringLiteral("saturday"));
}

void tst_BellEngine::aBellRingsOncePerScheduledTime()
{
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 29, 57)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("once"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("same time"));
    // One short ring: the ring is over well within the bell's own second.
    fixture.ringMilliseconds = 150;
    fixture.start();
    // The ring ends at 07:30:00.150 and the tick is running again while the bell's second still
    // lasts. A check on the second alone would ring again here; the engine has to remember what it
    // rang.
    fixture.runUntil(QDateTime(Saturday, QTime(7, 30, 0, 200)));
    QCOMPARE(fixture.rung.size(), 1);
    QVERIFY(fixture.engine.isTicking());
    fixture.runUntil(QDateTime(Saturday, QTime(7, 30, 2)));
    QCOMPARE(fixture.rung.size(), 1);
    // The second row with the same time is gone as well: what has rung is remembered by its time,
    // not by its row.
    QVERIFY(fixture.engine.runList().RunTimes(1).isEmpty());
}

void tst_BellEngine::moreBellsThanTheRunArraysHoldAllRingInTurn()
{
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 59, 59)));
    QStringList expected;
    for (int i = 0; i < 25; ++i) {
        // Bells are two seconds apart, from 08:00:00 for b0 to 08:00:48 for b24. The 500 ms ring
        // set below has to stay under that gap, or the following bell would be passed over.
        const QTime time = QTime(8, 0).addSecs(2 * i);
        fixture.addBell(QStringLiteral("sabt"), time.toString(QStringLiteral("HH:mm:ss")),
                        QStringLiteral("b%1").arg(i));
        expected.append(time.toString(QStringLiteral("HHmmss")));
    }
    fixture.ringMilliseconds = 500;
    fixture.start();
    // RunTimes counts from 1, so place 20 holds expected.at(19), 08:00:38, and place 21 is empty.
    // The last five bells get in as reloads after a ring leave out those already rung.
    QCOMPARE(fixture.engine.runList().RunTimes(20), expected.at(19));
    QVERIFY(fixture.engine.runList().RunTimes(21).isEmpty());
    fixture.runUntil(QDateTime(Saturday, QTime(8, 0, 50)));
    QCOMPARE(fixture.rungTimes(), expected);
    QCOMPARE(fixture.rung.last().message, QStringLiteral("b24"));
}

void tst_BellEngine::everyLoadRefreshesTheRingParametersAndPort()
{
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 0)));
    fixture.start();
    QCOMPARE(Settings::RingCount, QStringLiteral("3"));
    QCOMPARE(Settings::RingLength, QStringLiteral("20"));
    QCOMPARE(Settings::RingGap, QStringLiteral("50"));
    QCOMPARE(Settings::PortNumber, QStringLiteral("1"));
    // The file is replaced while the engine runs, with a different value for each of the four
    // settings, so a value kept from the first load would show.
    fixture.machine.writeSettingsFile(QByteArrayLiteral("[Software\\Zorvat]\n\"Test\"=\"ddd\"\n\"comm\"=\"2\"\n"
                                                        "\"adad\"=\"1\"\n\"modh\"=\"5\"\n\"ftrh\"=\"7\"\n"));
    fixture.engine.load();
    QCOMPARE(Settings::RingCount, QStringLiteral("1"));
    QCOMPARE(Settings::RingLength, QStringLiteral("5"));
    QCOMPARE(Settings::RingGap, QStringLiteral("7"));
    QCOMPARE(Settings::PortNumber, QStringLiteral("2"));
}

void tst_BellEngine::anEngineErrorInTheTickStopsItAndIsReportedOnce()
{
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 29, 57)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("x"));
    fixture.start();
    QStringList failures;
    connect(&fixture.engine, &BellEngine::failed, this,
            [&](const AppError& error) { failures.append(error.description()); });
    // Dropped after start(), so the first load succeeds and the failure happens inside a tick
    // rather than in the test's own call.
    fixture.machine.execSql(QStringLiteral("DROP TABLE sabt"));
    // The bell is slept through, and the reload that passes over it meets the broken file.
    fixture.clock.set(QDateTime(Saturday, QTime(7, 31, 0)));
    // Ten milliseconds leave room for ten ticks. A single report shows that the first failing tick
    // stopped the timer; otherwise each later one would report the same error.
    fixture.timeline.advance(10);
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().contains(QStringLiteral("sabt")), qPrintable(failures.first()));
    QVERIFY(!fixture.engine.isTicking());
    QVERIFY(fixture.rung.isEmpty());
}

void tst_BellEngine::theMidnightChangeIntoADayOffAndOutOfOne()
{
    const QDate sunday(2026, 12, 20);
    EngineFixture fixture(QDateTime(Friday, QTime(23, 59, 55)));
    fixture.addBell(QStringLiteral("qamah"), QStringLiteral("23:59:58"), QStringLiteral("friday"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("00:00:03"), QStringLiteral("saturday"));
    fixture.addBell(QStringLiteral("ahad"), QStringLiteral("00:00:03"), QStringLiteral("sunday"));
    TestCalendar(fixture.machine.databaseFile()).addDayOff(Saturday, Saturday, QStringLiteral("اليوم الوطني"));
    QSignalSpy planned(&fixture.engine, &BellEngine::dayPlanned);
    QSignalSpy noTimes(&fixture.engine, &BellEngine::noTimes);
    // The Friday bell at 23:59:58 is over by 23:59:58.5, so the engine is ticking again before
    // midnight. The default ring would run past the change of day.
    fixture.ringMilliseconds = 500;
    fixture.start();
    QCOMPARE(fixture.engine.dayPlan().kind, DayPlan::Kind::Weekday);
    fixture.runUntil(QDateTime(Friday, QTime(23, 59, 59)));
    QCOMPARE(fixture.rungTimes(), QStringList { QStringLiteral("235958") });
    // Friday's loads may already have sent this signal, so the check after midnight compares with
    // the count so far rather than with zero.
    const int noTimesBefore = noTimes.size();

    // Into the day off: the list is emptied, the day says why, and nothing rings.
    fixture.runUntil(QDateTime(Saturday, QTime(0, 0, 5)));
    QCOMPARE(fixture.engine.listDate(), Saturday);
    QCOMPARE(fixture.engine.dayPlan().kind, DayPlan::Kind::DayOff);
    QCOMPARE(planned.last().first().value<DayPlan>().note, QStringLiteral("اليوم الوطني"));
    QVERIFY(fixture.engine.runList().RunTimes(1).isEmpty());
    QCOMPARE(fixture.rung.size(), 1);
    QVERIFY(fixture.engine.isTicking());
    // Said by the day's plan, not by a "no times" message.
    QCOMPARE(noTimes.size(), noTimesBefore);

    // Out of it: Sunday rings its own table again.
    fixture.clock.set(QDateTime(Saturday, QTime(23, 59, 59)));
    // The jump above skips the rest of Saturday. From 23:59:59 these five seconds cross midnight
    // by ticking and pass Sunday's bell at 00:00:03.
    fixture.runUntil(QDateTime(sunday, QTime(0, 0, 4)));
    QCOMPARE(fixture.engine.dayPlan().kind, DayPlan::Kind::Weekday);
    QCOMPARE(fixture.rung.size(), 2);
    QCOMPARE(fixture.rung.last().message, QStringLiteral("sunday"));
    QCOMPARE(fixture.rung.last().date, sunday);
}

void tst_BellEngine::aSpecialDayRingsItsTimetableInsteadOfItsWeekdays()
{
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 59, 58)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("08:00:00"), QStringLiteral("weekday"));
    TestCalendar calendar(fixture.machine.databaseFile());
    const qint64 exams = calendar.addTimetable(QStringLiteral("اختبارات"),
                                               { { QStringLiteral("08:00:02"), QStringLiteral("بداية الاختبار") } });
    calendar.addSpecialDays(Saturday, Saturday.addDays(2), exams, QStringLiteral("اختبارات نهاية الفصل"));
    // Short enough that a weekday bell wrongly rung at 08:00:00 would be over before 08:00:02, so
    // both would appear in the list and the comparison would fail.
    fixture.ringMilliseconds = 500;
    fixture.start();
    QCOMPARE(fixture.engine.dayPlan().kind, DayPlan::Kind::Special);
    QCOMPARE(fixture.engine.dayPlan().timetableName, QStringLiteral("اختبارات"));
    fixture.runUntil(QDateTime(Saturday, QTime(8, 0, 5)));
    QCOMPARE(fixture.rungTimes(), QStringList { QStringLiteral("080002") });
    QCOMPARE(fixture.rung.first().message, QStringLiteral("بداية الاختبار"));
    QVERIFY(!fixture.rung.first().manual);
}

void tst_BellEngine::ringNowWhileIdleGoesTheWayOfAScheduledBell()
{
    EngineFixture fixture(QDateTime(Saturday, QTime(9, 10, 20)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("10:00:00"), QStringLiteral("x"));
    fixture.start();
    // An empty string means the ring was accepted; a refusal returns its reason. The bell reaches
    // the fixture within this call, since it is counted below before any time has passed. It
    // carries the current time, 091020, and the message without its outer spaces.
    QCOMPARE(fixture.engine.ringNow(QStringLiteral("  تجمع في الساحة ")), QString());
    QCOMPARE(fixture.rung.size(), 1);
    QVERIFY(fixture.rung.first().manual);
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
    QCOMPARE(fixture.engine.runList().RunTimes(1), QStringLiteral("100000"));
    QCOMPARE(fixture.engine.ringNow(QString()), QString());
    QCOMPARE(fixture.rung.last().message, BellEngine::ManualBellMessage);
}

// Qt Test calls this first, then runs the test of the same name once for each row, with a new
// fixture each time.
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

void tst_BellEngine::ringNowIsRefusedWithTheReason()
{
    QFETCH(QString, state);
    QFETCH(QString, reason);
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 29, 59)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("x"));
    fixture.start();
    // At 07:30:01 the scheduled bell is one second into its 8.3 second ring. The manual case
    // starts its own ring at 07:29:59. The last case turns the tick off, the state an engine is in
    // before start() sets it going.
    if (state == QLatin1String("scheduled bell"))
        fixture.runUntil(QDateTime(Saturday, QTime(7, 30, 1)));
    else if (state == QLatin1String("manual bell"))
        fixture.engine.ringNow(QString());
    else
        fixture.engine.setTicking(false);
    const int rungBefore = fixture.rung.size();
    const QString refusal = fixture.engine.ringNow(QStringLiteral("again"));
    QVERIFY2(refusal.contains(reason), qPrintable(refusal));
    // The refused call must add no bell: the count stays at 1 in the two ringing cases and at 0
    // with the tick off.
    QCOMPARE(fixture.rung.size(), rungBefore);
}

void tst_BellEngine::aScheduledBellDueDuringAManualRingIsPassedOver()
{
    EngineFixture fixture(QDateTime(Saturday, QTime(7, 29, 58)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("during"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:31:00"), QStringLiteral("next"));
    fixture.start();
    QCOMPARE(fixture.engine.ringNow(QString()), QString());
    // The manual ring lasts past 07:30:00; that bell is not rung late.
    fixture.runUntil(QDateTime(Saturday, QTime(7, 31, 1)));
    // The manual ring runs from 07:29:58 to 07:30:06.3, and the reload at its end no longer takes
    // the 07:30:00 bell. The first entry is the manual ring itself, under the time it was asked
    // for.
    QCOMPARE(fixture.rungTimes(), (QStringList { QStringLiteral("072958"), QStringLiteral("073100") }));
    QCOMPARE(fixture.rung.last().message, QStringLiteral("next"));
}

// The engine is tested without a window, so a core application without a GUI is enough. The moc
// include is needed because the test class is defined in this source file.
QTEST_GUILESS_MAIN(tst_BellEngine)
#include "tst_BellEngine.moc"
