/*
 * Runs a ClockWatch through simulated time and checks its signals and its problem text. Each test
 * puts a ManualTimeline over a TestClock, gives the watch a sync source as a lambda and calls
 * start() before any time passes. Advancing the timeline is ordinary running, in which the watch
 * makes its checks; moving the clock by itself is a step of the wall clock.
 */
#include "engine/ClockWatch.h"

#include "tests/support/ManualTimeline.h"
#include "tests/support/TestClock.h"

#include <QSignalSpy>
#include <QtTest>

// Whether the bells can trust the PC's clock: steps of the wall clock against the monotonic one,
// and a clock that nothing keeps synchronised.
class tst_ClockWatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aStepIsSeenWithItsSize_data();
    void aStepIsSeenWithItsSize();
    void aClockNotSynchronisedForAnHourIsSaidOnce();
    void anUnknownStatusSaysNothing();
};

void tst_ClockWatch::aStepIsSeenWithItsSize_data()
{
    // "moved" is what the test does to the clock in milliseconds, "step" what stepped() must
    // report. A step of 0 means that no signal may come, as for the 2000 ms correction.
    QTest::addColumn<qint64>("moved");
    QTest::addColumn<qint64>("step");
    QTest::addColumn<QString>("said");
    // The text gives whole seconds without a sign, 240000 ms as 240, and the direction in words.
    QTest::newRow("four minutes forward") << qint64(240000) << qint64(240000) << "240 ثانية إلى الأمام";
    QTest::newRow("a minute back") << qint64(-60000) << qint64(-60000) << "60 ثانية إلى الخلف";
    QTest::newRow("a synchronisation's small correction") << qint64(2000) << qint64(0) << "";
}

void tst_ClockWatch::aStepIsSeenWithItsSize()
{
    QFETCH(qint64, moved);
    QFETCH(qint64, step);
    QFETCH(QString, said);
    TestClock clock;
    ManualTimeline timeline(&clock);
    ClockWatch watch;
    watch.setSyncSource([] { return ClockWatch::Sync::Synchronised; });
    QSignalSpy steps(&watch, &ClockWatch::stepped);
    watch.start();
    timeline.advance(3 * ClockWatch::CheckMilliseconds);
    QCOMPARE(steps.size(), 0);
    // Half a period puts the move between two checks. The full period after it runs from 3.5 to
    // 4.5 periods, past the one check that can see the move.
    timeline.advance(ClockWatch::CheckMilliseconds / 2);
    clock.advanceMilliseconds(moved);
    timeline.advance(ClockWatch::CheckMilliseconds);
    if (step == 0) {
        QCOMPARE(steps.size(), 0);
        QVERIFY(watch.problem().isEmpty());
        return;
    }
    QCOMPARE(steps.size(), 1);
    QCOMPARE(steps.at(0).at(0).toLongLong(), step);
    QVERIFY2(watch.problem().contains(said), qPrintable(watch.problem()));
    // Seen once: the clock runs on from its new time.
    timeline.advance(3 * ClockWatch::CheckMilliseconds);
    QCOMPARE(steps.size(), 1);
}

void tst_ClockWatch::aClockNotSynchronisedForAnHourIsSaidOnce()
{
    TestClock clock;
    ManualTimeline timeline(&clock);
    ClockWatch watch;
    // The lambda holds a reference, so a later assignment to sync is what the watch reads at its
    // next check.
    ClockWatch::Sync sync = ClockWatch::Sync::Unsynchronised;
    watch.setSyncSource([&sync] { return sync; });
    QSignalSpy said(&watch, &ClockWatch::unsynchronised);
    watch.start();
    // One check short of the limit, which is in seconds and so is multiplied by 1000; the next
    // check reaches it.
    timeline.advance(ClockWatch::UnsynchronisedSeconds * 1000 - ClockWatch::CheckMilliseconds);
    QCOMPARE(said.size(), 0);
    QVERIFY(watch.problem().isEmpty());
    timeline.advance(ClockWatch::CheckMilliseconds);
    QCOMPARE(said.size(), 1);
    QCOMPARE(watch.problem(), ClockWatch::unsynchronisedText());
    QVERIFY(watch.problem().contains(QStringLiteral("timedatectl set-ntp true")));
    timeline.advance(2 * ClockWatch::UnsynchronisedSeconds * 1000);
    QCOMPARE(said.size(), 1);
    // Synchronised again: the note goes, and a later hour without it is said again.
    sync = ClockWatch::Sync::Synchronised;
    timeline.advance(ClockWatch::CheckMilliseconds);
    QVERIFY(watch.problem().isEmpty());
    sync = ClockWatch::Sync::Unsynchronised;
    // The extra period leaves room for the loss to be noticed only at the next check.
    timeline.advance(ClockWatch::UnsynchronisedSeconds * 1000 + ClockWatch::CheckMilliseconds);
    QCOMPARE(said.size(), 2);
}

void tst_ClockWatch::anUnknownStatusSaysNothing()
{
    TestClock clock;
    ManualTimeline timeline(&clock);
    ClockWatch watch;
    watch.setSyncSource([] { return ClockWatch::Sync::Unknown; });
    QSignalSpy said(&watch, &ClockWatch::unsynchronised);
    watch.start();
    // Twice the time after which Unsynchronised would have been reported, so Unknown is shown not
    // to count towards the limit.
    timeline.advance(2 * ClockWatch::UnsynchronisedSeconds * 1000);
    QCOMPARE(said.size(), 0);
    QVERIFY(watch.problem().isEmpty());
}

QTEST_GUILESS_MAIN(tst_ClockWatch)
#include "tst_ClockWatch.moc"
