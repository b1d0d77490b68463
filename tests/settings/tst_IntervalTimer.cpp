#include "settings/IntervalTimer.h"

#include "tests/support/ManualTimeline.h"
#include "tests/support/TestClock.h"

#include <QtTest>

namespace {
const QDateTime Morning(QDate(2026, 12, 19), QTime(7, 0, 0, 300));

// A timer of the given pace on virtual time, with the moment of every tick.
struct TimerRun
{
    TimerRun(IntervalTimer::Pace pace, const QDateTime& start = Morning)
        : clock(start)
        , timeline(&clock)
        , timer(nullptr, pace)
    {
        QObject::connect(&timer, &IntervalTimer::timeout, [this] {
            clockAtTicks.append(Clock::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")));
            ticks.append(timeline.now());
        });
    }

    TestClock clock;
    ManualTimeline timeline;
    IntervalTimer timer;
    QStringList clockAtTicks;
    QVector<qint64> ticks;
};
} // namespace

// The paces of the program's timers on virtual time: the tick that follows the wall clock's
// seconds, and the ring timers that count against deadlines.
class tst_IntervalTimer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theWallClockTickComesJustAfterEachSecondBegins();
    void theWallClockTickGetsEverySecondOnce_data();
    void theWallClockTickGetsEverySecondOnce();
    void deadlineTicksCatchUpWithLateWakes_data();
    void deadlineTicksCatchUpWithLateWakes();
    void aHandlerThatRestartsItsTimerEndsTheCatchUp();
};

void tst_IntervalTimer::theWallClockTickComesJustAfterEachSecondBegins()
{
    TimerRun run(IntervalTimer::Pace::WallClock);
    run.timer.setInterval(1000);
    const int wakes = run.timeline.advance(3600 * 1000);

    // The first tick at once, then one at the start of every second, with no other wake.
    QCOMPARE(run.clockAtTicks.size(), 3601);
    QCOMPARE(wakes, 3601);
    QCOMPARE(run.clockAtTicks.first(), QStringLiteral("07:00:00.301"));
    QCOMPARE(run.clockAtTicks.at(1), QStringLiteral("07:00:01.000"));
    QCOMPARE(run.clockAtTicks.last(), QStringLiteral("08:00:00.000"));
    for (const QString& tick : run.clockAtTicks.mid(1))
        QVERIFY2(tick.endsWith(QLatin1String(".000")), qPrintable(tick));

    run.timer.setInterval(0);
    QCOMPARE(run.timeline.advance(10000), 0);
}

void tst_IntervalTimer::theWallClockTickGetsEverySecondOnce_data()
{
    QTest::addColumn<QDateTime>("start");
    // 2.2 s after the start, the wake aimed at the next second is moved by `wakeShift` ms, or
    // the clock is set by `clockStep` ms.
    QTest::addColumn<int>("wakeShift");
    QTest::addColumn<int>("clockStep");
    // The clock at each tick over the first 5 s.
    QTest::addColumn<QStringList>("ticks");

    const QStringList before = { "07:00:00.301", "07:00:01.000", "07:00:02.000" };
    QTest::newRow("every wake on time") << Morning << 0 << 0
                                        << before + QStringList { "07:00:03.000", "07:00:04.000", "07:00:05.000" };
    QTest::newRow("a wake 3 ms early aims again and ticks at the second")
        << Morning << -3 << 0 << before + QStringList { "07:00:03.000", "07:00:04.000", "07:00:05.000" };
    QTest::newRow("a wake most of a second early ticks at the second all the same")
        << Morning << -799 << 0 << before + QStringList { "07:00:03.000", "07:00:04.000", "07:00:05.000" };
    QTest::newRow("a wake 1 ms late ticks late in its second")
        << Morning << 1 << 0 << before + QStringList { "07:00:03.001", "07:00:04.000", "07:00:05.000" };
    QTest::newRow("a wake 999 ms late still ticks in its second")
        << Morning << 999 << 0 << before + QStringList { "07:00:03.999", "07:00:04.000", "07:00:05.000" };
    QTest::newRow("a wake 1.5 s late leaves its second without a tick")
        << Morning << 1500 << 0 << before + QStringList { "07:00:04.500", "07:00:05.000" };
    QTest::newRow("the clock set back 0.4 s gives its second no second tick")
        << Morning << 0 << -400 << before + QStringList { "07:00:03.000", "07:00:04.000" };
    QTest::newRow("the clock set back 2 s ticks the seconds again")
        << Morning << 0 << -2000 << before + QStringList { "07:00:01.000", "07:00:02.000", "07:00:03.000" };
    QTest::newRow("the clock set forward 0.4 s ticks at the next wake and aims anew")
        << Morning << 0 << 400 << before + QStringList { "07:00:03.400", "07:00:04.000", "07:00:05.000" };
    QTest::newRow("the clock set forward 10 s goes on from there")
        << Morning << 0 << 10000 << before + QStringList { "07:00:13.000", "07:00:14.000", "07:00:15.000" };
    QTest::newRow("midnight is a second like any other")
        << QDateTime(QDate(2026, 12, 18), QTime(23, 59, 58, 300)) << 0
        << 0 << QStringList { "23:59:58.301", "23:59:59.000", "00:00:00.000",
                              "00:00:01.000", "00:00:02.000", "00:00:03.000" };
}

void tst_IntervalTimer::theWallClockTickGetsEverySecondOnce()
{
    QFETCH(QDateTime, start);
    QFETCH(int, wakeShift);
    QFETCH(int, clockStep);
    QFETCH(QStringList, ticks);

    TimerRun run(IntervalTimer::Pace::WallClock, start);
    run.timer.setInterval(1000);
    run.timeline.advance(2200);
    if (wakeShift != 0)
        run.timeline.shiftWakes(&run.timer, wakeShift);
    run.clock.advanceMilliseconds(clockStep);
    run.timeline.advance(5000 - 2200);
    QCOMPARE(run.clockAtTicks, ticks);
}

void tst_IntervalTimer::deadlineTicksCatchUpWithLateWakes_data()
{
    QTest::addColumn<int>("lateness");
    QTest::addColumn<int>("wakes");

    QTest::newRow("every wake on time") << 0 << 1000;
    QTest::newRow("every wake 10 ms late, within the period") << 10 << 1000;
    QTest::newRow("every wake 70 ms late, more than a period") << 70 << 1000;
    QTest::newRow("every wake 230 ms late, several periods") << 230 << 1000;
    QTest::newRow("one wake 600 ms late") << 600 << 1;
}

void tst_IntervalTimer::deadlineTicksCatchUpWithLateWakes()
{
    QFETCH(int, lateness);
    QFETCH(int, wakes);

    TimerRun run(IntervalTimer::Pace::Deadlines);
    run.timeline.shiftWakes(&run.timer, lateness, wakes);
    run.timer.setInterval(50);
    run.timeline.advance(2000 + lateness);

    // Tick k is never delivered before its deadline, nor later than the lateness of a wake after
    // it: the count keeps up with the time.
    QVERIFY(run.ticks.size() >= 2000 / 50);
    for (int k = 1; k <= run.ticks.size(); ++k) {
        const qint64 at = run.ticks.at(k - 1);
        QVERIFY2(at >= 50 * k && at <= 50 * k + lateness, qPrintable(QStringLiteral("tick %1 at %2").arg(k).arg(at)));
    }
}

void tst_IntervalTimer::aHandlerThatRestartsItsTimerEndsTheCatchUp()
{
    TimerRun run(IntervalTimer::Pace::Deadlines);
    QObject::connect(&run.timer, &IntervalTimer::timeout, [&run] {
        if (run.ticks.size() == 2)
            run.timer.setInterval(50);
    });
    run.timeline.shiftWakes(&run.timer, 500);
    run.timer.setInterval(50);
    run.timeline.advance(600);
    // Eleven ticks were due at the late wake; the restart on the second began a new count.
    QCOMPARE(run.ticks, QVector<qint64>({ 550, 550, 600 }));
}

QTEST_MAIN(tst_IntervalTimer)
#include "tst_IntervalTimer.moc"
