/*
 * Runs whole bell events of the ring sequencer on virtual time and checks when the rings, gaps,
 * signals and serial line changes came. A RingRun writes a settings file that puts COM1 on a
 * device, builds the sequencer and notes the moment of its signals; the virtual device meanwhile
 * writes a trace file of what happened on the line. The tests start a run, advance the timeline,
 * then compare signal times with trace times, which count from the same zero. A second timeline
 * swaps the order of two timers, to show that the result does not depend on it. The last tests
 * cover captions, the message for an unconfirmed ring and the bulb picture.
 */
#include "engine/BellService.h"
#include "engine/RingSequencer.h"
#include "engine/SerialLine.h"
#include "runtime/BulbPicture.h"
#include "settings/IntervalTimer.h"
#include "settings/NumericText.h"
#include "tests/support/ManualTimeline.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestMachine.h"

#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {
// The test clock begins here and trace() subtracts it from the device's stamps, so trace times and
// timeline->now() can be compared directly.
const QDateTime Start(QDate(2026, 12, 19), QTime(7, 29, 58));
constexpr int Tick = RingSequencer::TickMilliseconds;
// Has to equal the trace text after the stamp exactly, since timesOf() compares whole events.
const QString StartCharacter = QStringLiteral("TX 30");

struct TraceLine
{
    // Milliseconds since Start, not a time of day.
    qint64 ms;
    // All that follows the stamp, which may hold a blank itself, as in "CTS 1".
    QString event;
};

// On the system, timers due at the same moment tick in the order they were started, which the
// plain timeline follows: Timeroff, started first at a ring end, ticks before Timerbeelstop.
// This timeline puts a Timeroff started at the same moment as Timerbeelstop back behind it, so
// on their common ticks the gap is counted before Timeroff decides.
class GapFirstTimeline : public ManualTimeline
{
public:
    using ManualTimeline::ManualTimeline;

    // Lets the base class start the timer first, then looks at its object name: a Timeroff start
    // is remembered, and a Timerbeelstop start in the same millisecond moves Timeroff back.
    void start(IntervalTimer* timer) override
    {
        ManualTimeline::start(timer);
        if (timer->objectName() == QLatin1String("Timeroff")) {
            m_timeroff = timer;
            m_timeroffStartedAt = now();
        } else if (timer->objectName() == QLatin1String("Timerbeelstop") && m_timeroff && m_timeroff->isActive()
                   && m_timeroffStartedAt == now()) {
            // Stopping and starting again puts Timeroff at the end of the order. No virtual time
            // passes, so its ticks fall on the same moments as before; the base methods are named
            // outright so that this override is not entered again.
            ManualTimeline::stop(m_timeroff);
            ManualTimeline::start(m_timeroff);
        }
    }

private:
    // Turns null by itself when the sequencer takes its timers with it, which happens while the
    // timeline still exists.
    QPointer<IntervalTimer> m_timeroff;
    // Matches no moment of the timeline, which counts up from 0.
    qint64 m_timeroffStartedAt = -1;
};

// One bell event on a machine of its own: COM1 is the virtual bell device (with `options`) or,
// when `device` is given, that device; every timer runs on virtual time. Records the moment of
// each signal of the sequencer and each tick of Timeroff and Timerbeelstop.
class RingRun
{
public:
    // `options` counts only while `device` is empty, since it is appended to the virtual device's
    // setting.
    explicit RingRun(const QString& options = QString(), bool gapFirst = false, const QString& device = QString())
        : clock(Start)
    {
        if (gapFirst)
            timeline = std::make_unique<GapFirstTimeline>(&clock);
        else
            timeline = std::make_unique<ManualTimeline>(&clock);
        tracePath = machine.machineDir() + QStringLiteral("/trace.txt");
        QString setting = device;
        if (setting.isEmpty()) {
            // With options "cts=after:3" the setting becomes
            // "virtual:trace=<tracePath>,cts=after:3".
            setting = QStringLiteral("virtual:trace=") + tracePath;
            if (!options.isEmpty())
                setting += QLatin1Char(',') + options;
        }
        // Written before start() can open the port, so that COM1 already leads to the chosen
        // device.
        machine.writeSettingsFile("[Software\\Zorvat\\Ports]\n\"COM1\"=\"" + setting.toUtf8() + "\"\n");

        sequencer = std::make_unique<RingSequencer>();
        // Gives a slot bound to one of the lists. It keeps `this` and the list's address, so a
        // RingRun has to stay where it was built.
        auto record = [this](QVector<qint64>* list) { return [this, list] { list->append(timeline->now()); }; };
        QObject::connect(sequencer.get(), &RingSequencer::ringStarted, record(&started));
        QObject::connect(sequencer.get(), &RingSequencer::ringEnded, record(&ended));
        QObject::connect(sequencer.get(), &RingSequencer::ringNotConfirmed, record(&notConfirmed));
        // Connected ahead of the slot that closes the port; slots run in the order of connection,
        // so the moment is noted before the line changes.
        QObject::connect(sequencer.get(), &RingSequencer::finished, record(&finished));
        // The window closes its port when the sequence is over.
        QObject::connect(sequencer.get(), &RingSequencer::finished, &comSerial,
                         [this] { comSerial.setPortOpen(false); });
        // Only these two can fall due together after a ring, and the order test needs to see which
        // came first. They are found by object name, so renaming a timer breaks this loop.
        for (const char* name : { "Timeroff", "Timerbeelstop" }) {
            auto* timer = sequencer->findChild<IntervalTimer*>(QLatin1String(name));
            // `name` points to a string literal, so the copied pointer stays valid after the loop
            // ends.
            QObject::connect(timer, &IntervalTimer::timeout, [this, name] {
                afterRingTicks.append(QStringLiteral("%1 %2").arg(timeline->now()).arg(name));
            });
        }
    }

    // Takes ring count, ring length and gap as text, the way the sequencer reads them; the fixed
    // "1" selects COM1, the port set up in the constructor.
    void start(const QString& count, const QString& length, const QString& gap)
    {
        sequencer->start(&comSerial, count, length, gap, QStringLiteral("1"));
    }

    // Runs until the sequence has finished (and a little beyond), at most `limit` ms.
    void runToFinish(qint64 limit = 600000)
    {
        // Steps of a second may overshoot the finish, but the recorded times stay exact because
        // the slots read the timeline at the tick itself. The limit ends the loop for a sequence
        // that does not finish.
        while (finished.isEmpty() && timeline->now() < limit)
            timeline->advance(1000);
        // Five more ticks give a timer left running the chance to show up in the trace or the
        // lists.
        timeline->advance(5 * Tick);
    }

    // Whether the sequence took, from the first ring's confirmation to its finish, what
    // RingSequencer::millisecondsFor foretells, give or take a start-poll tick for each later ring.
    bool lastedAsForetold(const QString& count, const QString& length, const QString& gap) const
    {
        // With no confirmed ring or no finish there is no span to measure.
        if (started.isEmpty() || finished.isEmpty())
            return false;
        // Measured from the first confirmation, so the wait for the device before the first ring
        // stays out of it.
        const qint64 lasted = finished.first() - started.first();
        const qint64 foretold = RingSequencer::millisecondsFor(count, length, gap);
        // The first ring's poll lies before the measured span, so three rings allow two poll
        // ticks, and a single ring allows none.
        const qint64 slack = (started.size() - 1) * RingSequencer::StartPollMilliseconds;
        // The forecast is a lower bound: finishing even a millisecond early fails.
        if (lasted >= foretold && lasted <= foretold + slack)
            return true;
        // QVERIFY prints only the failed expression, so the two figures are logged here.
        qWarning("lasted %lld ms, foretold %lld ms", lasted, foretold);
        return false;
    }

    // Reads the file anew at each call, so it can be used in the middle of a run as well as after
    // it.
    QVector<TraceLine> trace() const
    {
        QVector<TraceLine> lines;
        const QByteArray content = machine.readFile(tracePath);
        for (const QByteArray& raw : content.split('\n')) {
            // The newline at the end of the file leaves an empty last piece.
            if (raw.isEmpty())
                continue;
            const QString line = QString::fromUtf8(raw);
            // The stamp holds no blank, so the first one separates it from the event.
            const int blank = line.indexOf(QLatin1Char(' '));
            const QDateTime stamp
                = QDateTime::fromString(line.left(blank), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
            lines.append({ Start.msecsTo(stamp), line.mid(blank + 1) });
        }
        return lines;
    }

    // One string per line, in the form the expected lists are written in, such as "100 DTR 1".
    QStringList traceText() const
    {
        QStringList text;
        for (const TraceLine& line : trace())
            text.append(QStringLiteral("%1 %2").arg(line.ms).arg(line.event));
        return text;
    }

    // Times come in trace order, so the index of a start character can be matched with the index
    // of a ring.
    QVector<qint64> timesOf(const QString& event) const
    {
        QVector<qint64> times;
        for (const TraceLine& line : trace()) {
            if (line.event == event)
                times.append(line.ms);
        }
        return times;
    }

    // Each ring as the device saw it: from CTS asserted to the next raise of DTR.
    QVector<QPair<qint64, qint64>> rings() const
    {
        QVector<QPair<qint64, qint64>> result;
        // -1 means that no ring is open. The raise of DTR at the load comes before any CTS and is
        // passed over for that reason.
        qint64 ringStart = -1;
        for (const TraceLine& line : trace()) {
            if (line.event == QLatin1String("CTS 1")) {
                ringStart = line.ms;
            } else if (line.event == QLatin1String("DTR 1") && ringStart >= 0) {
                // From "0 CTS 1" and "100 DTR 1" comes the pair (0, 100). A ring without a closing
                // raise of DTR is left out of the result.
                result.append({ ringStart, line.ms });
                ringStart = -1;
            }
        }
        return result;
    }

    // Searches all IntervalTimer objects below the sequencer rather than a list of names, so a
    // timer added later is covered too.
    bool anyTimerRunning() const
    {
        const auto timers = sequencer->findChildren<IntervalTimer*>();
        return std::any_of(timers.begin(), timers.end(), [](IntervalTimer* t) { return t->isActive(); });
    }

    // Members are destroyed from the bottom up: the sequencer and its timers go before the port,
    // the timeline and the clock they work with. Keep this order when adding members.
    TestMachine machine;
    TestClock clock;
    // Held by pointer because the constructor chooses between the two kinds of timeline.
    std::unique_ptr<ManualTimeline> timeline;
    QString tracePath;
    SerialLine comSerial;
    std::unique_ptr<RingSequencer> sequencer;
    QVector<qint64> started;
    QVector<qint64> ended;
    QVector<qint64> notConfirmed;
    QVector<qint64> finished;
    // Entries read "<ms> <timer name>" in the order in which the ticks came.
    QStringList afterRingTicks;
};
} // namespace

// Each test builds its own runs, so none relies on what another left behind. A slot ending in
// _data supplies the rows that QFETCH reads in the slot of the same name.
class tst_RingSequencer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadCopiesTheParametersAndStartsTheFirstRing();
    void lineLevelsOverOneBellEvent();
    void ringAndGapTicks_data();
    void ringAndGapTicks();
    void ringAndGapStayExactWhenTicksComeLate_data();
    void ringAndGapStayExactWhenTicksComeLate();
    void ringCount_data();
    void ringCount();
    void ctsConfirmation_data();
    void ctsConfirmation();
    void unconfirmedStartEndsAfterTheBoundedWait();
    void portThatDoesNotOpenEndsAsUnconfirmed();
    void eitherTickOrderAfterARingGivesTheSameSequence_data();
    void eitherTickOrderAfterARingGivesTheSameSequence();
    void captionsCountUpFromTheirNumericValue_data();
    void captionsCountUpFromTheirNumericValue();
    void notConfirmedTextNamesTheBellTime();
    void bulbPictureIsDrawn();
};

// Stops the run between load and confirmation: with the second character needed, the state before
// the ring lasts one poll tick and can be read.
void tst_RingSequencer::loadCopiesTheParametersAndStartsTheFirstRing()
{
    // A device that answers the second start character, so the load's state can be seen.
    RingRun run(QStringLiteral("cts=after:2"));
    RingSequencer& s = *run.sequencer;
    for (const char* name : { "Timerbeel", "Timeron", "Timeroff", "Timerbeelstop" })
        QVERIFY2(s.findChild<IntervalTimer*>(QLatin1String(name)), name);
    // Building the sequencer must not set anything going; the timers wait for start().
    QVERIFY(!run.anyTimerRunning());

    run.start(QStringLiteral("3"), QStringLiteral("20"), QStringLiteral("50"));
    QCOMPARE(s.tim1edit(), QStringLiteral("3"));
    QCOMPARE(s.tim2edit(), QStringLiteral("20"));
    QCOMPARE(s.tim3edit(), QStringLiteral("50"));
    QCOMPARE(s.tim1(), QStringLiteral("0"));
    QCOMPARE(s.tim2(), QStringLiteral("0"));
    QCOMPARE(s.tim3(), QStringLiteral("0"));
    // Both flags are up while a ring is awaited, and both drop once the device confirms it, as
    // checked further down.
    QVERIFY(s.RingArmed());
    QVERIFY(s.GapDone());
    QCOMPARE(s.Timerbeel()->interval(), 1);
    QVERIFY(!s.Timeron()->isActive() && !s.Timeroff()->isActive() && !s.Timerbeelstop()->isActive());
    QCOMPARE(run.comSerial.CommPort(), qint16(1));
    QVERIFY(run.comSerial.PortOpen());
    QVERIFY(run.comSerial.RTSEnable());
    // DTR is low again by now, although the load raised it first; the trace in the next test shows
    // both steps.
    QVERIFY(!run.comSerial.DTREnable());
    // The start poll's first tick came with the load: one start character is out already.
    QCOMPARE(run.timesOf(StartCharacter), QVector<qint64>({ 0 }));

    // The device confirms the next one: the ring sounds.
    run.timeline->advance(1);
    // The first character went out at 0 and the second at 1, which is the one the device answers.
    QCOMPARE(run.started, QVector<qint64>({ 1 }));
    QVERIFY(!s.RingArmed());
    QVERIFY(!s.GapDone());
    QVERIFY(!s.Timerbeel()->isActive());
    QCOMPARE(s.Timeron()->interval(), 50);

    // Two ticks into the ring the length counter has counted them.
    run.timeline->advance(2 * Tick);
    // Read well inside the ring, which at length 20 goes on for 21 ticks.
    QCOMPARE(s.tim2(), QStringLiteral("2"));
}

// Pins the full order of line changes. With 50 ms ticks, length 1 rings for two ticks, 0 to 100,
// and gap 1 lasts two more, to 200. The second ring ends at 300 and the finish follows a tick
// later, at 350.
void tst_RingSequencer::lineLevelsOverOneBellEvent()
{
    RingRun run;
    run.start(QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1"));
    run.runToFinish();

    // Milliseconds from the load, and what the device saw.
    const QStringList expected = {
        QStringLiteral("0 open"),    QStringLiteral("0 CD 1"),    QStringLiteral("0 RTS 1"),
        QStringLiteral("0 DTR 1"),   QStringLiteral("0 DTR 0"),   QStringLiteral("0 TX 30"),
        QStringLiteral("0 CTS 1"),   QStringLiteral("100 DTR 1"), QStringLiteral("100 CTS 0"),
        QStringLiteral("150 DTR 0"), QStringLiteral("200 TX 30"), QStringLiteral("200 CTS 1"),
        QStringLiteral("300 DTR 1"), QStringLiteral("300 CTS 0"), QStringLiteral("350 close"),
    };
    // After the first ring DTR drops a tick later, at 150, to make ready for the next start. After
    // the last ring that tick is the finish, so the port closes with no further drop.
    QCOMPARE(run.traceText(), expected);
    QCOMPARE(run.started, QVector<qint64>({ 0, 200 }));
    QCOMPARE(run.ended, QVector<qint64>({ 100, 300 }));
    QCOMPARE(run.finished, QVector<qint64>({ 350 }));
    QVERIFY(run.notConfirmed.isEmpty());
    QVERIFY(!run.anyTimerRunning());
    QVERIFY(run.sequencer->isFinished());
    // The count of rings is back at zero once the event is over.
    QCOMPARE(run.sequencer->tim1(), QStringLiteral("0"));
}

// The expected ticks are the value rounded up, with anything below zero or empty taken as 0, plus
// one. So 2.5 gives 3 + 1 = 4 ticks, 0.2 gives 2, and -4 gives 1.
void tst_RingSequencer::ringAndGapTicks_data()
{
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("gap");
    QTest::addColumn<int>("ringTicks");
    QTest::addColumn<int>("gapTicks");

    QTest::newRow("length 0 rings one tick, gap 0 lasts one tick") << "0"
                                                                   << "0" << 1 << 1;
    QTest::newRow("length 1 rings two ticks, gap 1 lasts two ticks") << "1"
                                                                     << "1" << 2 << 2;
    QTest::newRow("length 2 rings three ticks, gap 2 lasts three ticks") << "2"
                                                                         << "2" << 3 << 3;
    QTest::newRow("default length 20 rings 21 ticks, default gap 50 lasts 51 ticks") << "20"
                                                                                     << "50" << 21 << 51;
    QTest::newRow("a long ring with no gap") << "20"
                                             << "0" << 21 << 1;
    QTest::newRow("a short ring with a long gap") << "0"
                                                  << "50" << 1 << 51;
    QTest::newRow("negative length and gap last one tick each") << "-4"
                                                                << "-1" << 1 << 1;
    QTest::newRow("empty length and gap last one tick each") << ""
                                                             << "" << 1 << 1;
    QTest::newRow("a fraction of a tick counts as a whole one") << "2.5"
                                                                << "0.2" << 4 << 2;
}

// Uses three rings, so that there are two gaps to measure and a last ring with none after it.
void tst_RingSequencer::ringAndGapTicks()
{
    QFETCH(QString, length);
    QFETCH(QString, gap);
    QFETCH(int, ringTicks);
    QFETCH(int, gapTicks);

    RingRun run;
    run.start(QStringLiteral("3"), length, gap);
    run.runToFinish();

    const auto rings = run.rings();
    QCOMPARE(rings.size(), 3);
    QCOMPARE(run.started.size(), 3);
    // One start character per ring: the poll writes nothing while the gap runs.
    QCOMPARE(run.timesOf(StartCharacter).size(), 3);
    for (int i = 0; i < rings.size(); ++i) {
        // The signals must come at the very millisecond at which the line changed, not a tick
        // later.
        QCOMPARE(run.started.at(i), rings.at(i).first);
        QCOMPARE(run.ended.at(i), rings.at(i).second);
        QCOMPARE(rings.at(i).second - rings.at(i).first, qint64(ringTicks * Tick));
    }
    const QVector<qint64> startCharacters = run.timesOf(StartCharacter);
    for (int i = 1; i < rings.size(); ++i) {
        // The first start-poll tick after the gap writes the next start character.
        const qint64 gapLength = startCharacters.at(i) - rings.at(i - 1).second;
        // For gap 1 that means at least 100 ms. The poll may need one more of its own ticks to
        // notice that the gap is over, hence the upper bound.
        QVERIFY2(gapLength >= gapTicks * Tick && gapLength <= gapTicks * Tick + RingSequencer::StartPollMilliseconds,
                 qPrintable(QString::number(gapLength)));
    }
    // No gap after the last ring: the finish comes one tick after it.
    QCOMPARE(run.finished, QVector<qint64>({ rings.last().second + Tick }));
    QVERIFY(run.lastedAsForetold(QStringLiteral("3"), length, gap));
}

// A count of 1000 wakes outlasts every run here, which has 63 ring ticks and 102 gap ticks, so all
// of them come late. In the last row only the first wake is late: 600 ms is 12 periods, which the
// 21 ticks of a ring have room to catch up, so nothing is added.
void tst_RingSequencer::ringAndGapStayExactWhenTicksComeLate_data()
{
    QTest::addColumn<int>("lateness");
    QTest::addColumn<int>("wakes");
    // How much longer than its ticks a ring or gap may come out: the lateness of its last wake.
    QTest::addColumn<int>("longer");

    QTest::newRow("every ring tick 10 ms late, within the period") << 10 << 1000 << 10;
    QTest::newRow("every ring tick 70 ms late, more than a period") << 70 << 1000 << 70;
    QTest::newRow("every ring tick 230 ms late, several periods") << 230 << 1000 << 230;
    QTest::newRow("the first ring tick 600 ms late, as behind a slow first paint") << 600 << 1 << 0;
}

void tst_RingSequencer::ringAndGapStayExactWhenTicksComeLate()
{
    QFETCH(int, lateness);
    QFETCH(int, wakes);
    QFETCH(int, longer);

    RingRun run;
    RingSequencer& s = *run.sequencer;
    // The start poll is left punctual, so it still adds no more than one poll tick to a gap.
    for (IntervalTimer* timer : { s.Timeron(), s.Timeroff(), s.Timerbeelstop() })
        run.timeline->shiftWakes(timer, lateness, wakes);
    // The spies count ticks rather than time: catching up must deliver the missed ticks one by
    // one, not drop them.
    QSignalSpy ringTicks(s.Timeron(), &IntervalTimer::timeout);
    QSignalSpy gapTicks(s.Timerbeelstop(), &IntervalTimer::timeout);
    run.start(QStringLiteral("3"), QStringLiteral("20"), QStringLiteral("50"));
    run.runToFinish();

    // The counters counted every tick: 21 of the ring length per ring, 51 of the gap per gap.
    const auto rings = run.rings();
    QCOMPARE(rings.size(), 3);
    QCOMPARE(ringTicks.size(), 3 * 21);
    QCOMPARE(gapTicks.size(), 2 * 51);
    // A late tick is caught up: a ring or gap is long by its last wake's lateness at most,
    // however many of its ticks were late.
    const QVector<qint64> startCharacters = run.timesOf(StartCharacter);
    for (int i = 0; i < rings.size(); ++i) {
        const qint64 ring = rings.at(i).second - rings.at(i).first;
        // Catching up may not cut a ring short either, so 21 full ticks, 1050 ms, is the least
        // allowed.
        QVERIFY2(ring >= 21 * Tick && ring <= 21 * Tick + longer, qPrintable(QString::number(ring)));
        if (i > 0) {
            const qint64 gap = startCharacters.at(i) - rings.at(i - 1).second;
            QVERIFY2(gap >= 51 * Tick && gap <= 51 * Tick + longer + RingSequencer::StartPollMilliseconds,
                     qPrintable(QString::number(gap)));
        }
    }
}

// A bell event rings at least once: a count that is zero, negative, empty or without a number
// gives one ring. Text after a leading number is ignored.
void tst_RingSequencer::ringCount_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("rings");

    QTest::newRow("ring count 0 rings once") << "0" << 1;
    QTest::newRow("an empty ring count rings once") << "" << 1;
    QTest::newRow("a negative ring count rings once") << "-2" << 1;
    QTest::newRow("a ring count with no number rings once") << "abc" << 1;
    QTest::newRow("ring count 1 rings once") << "1" << 1;
    QTest::newRow("ring count 3 rings three times") << "3" << 3;
    QTest::newRow("ring count 3x reads as 3") << "3x" << 3;
}

void tst_RingSequencer::ringCount()
{
    QFETCH(QString, count);
    QFETCH(int, rings);

    RingRun run;
    run.start(count, QStringLiteral("2"), QStringLiteral("1"));
    run.runToFinish();

    QCOMPARE(run.started.size(), rings);
    QCOMPARE(run.ended.size(), rings);
    QCOMPARE(run.rings().size(), rings);
    QCOMPARE(run.finished.size(), 1);
    // Holds for a single ring as well: the finish comes one tick after the last ring, with no gap
    // waited out.
    QCOMPARE(run.finished.first(), run.ended.last() + Tick);
    QVERIFY(run.lastedAsForetold(count, QStringLiteral("2"), QStringLiteral("1")));
    QVERIFY(run.notConfirmed.isEmpty());
    QVERIFY(!run.anyTimerRunning());

    // Nothing more happens after the finish.
    const int linesAtFinish = run.trace().size();
    run.timeline->advance(60000);
    QCOMPARE(run.trace().size(), linesAtFinish);
    QCOMPARE(run.finished.size(), 1);
}

// "after:N" applies to each ring start anew, so two rings take 2 * N characters in all.
void tst_RingSequencer::ctsConfirmation_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("characters");

    QTest::newRow("CTS on the first start character") << "" << 1;
    QTest::newRow("CTS on the third start character") << "cts=after:3" << 3;
    QTest::newRow("CTS on the seventh start character") << "cts=after:7" << 7;
    // 20 s per ring start, 40 s in all: the bounded wait counts each start on its own.
    QTest::newRow("a slow device within the bounded wait rings every ring") << "cts=after:20000" << 20000;
}

void tst_RingSequencer::ctsConfirmation()
{
    QFETCH(QString, options);
    QFETCH(int, characters);

    RingRun run(options);
    run.start(QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0"));
    // The slowest row needs a little over 40 s of virtual time, far below the default limit of ten
    // minutes.
    run.runToFinish();

    QVERIFY(run.notConfirmed.isEmpty());
    const auto rings = run.rings();
    QCOMPARE(rings.size(), 2);
    QCOMPARE(run.started.size(), 2);
    const QVector<qint64> startCharacters = run.timesOf(StartCharacter);
    QCOMPARE(startCharacters.size(), 2 * characters);
    // Characters of ring i stand at i * characters up to (i + 1) * characters - 1. With three per
    // ring, the first ring has 0 to 2 and the second 3 to 5.
    for (int i = 0; i < 2; ++i) {
        // One start character on each poll tick, and the ring starts with the last of them.
        const qint64 first = startCharacters.at(i * characters);
        const qint64 last = startCharacters.at((i + 1) * characters - 1);
        // The poll ticks once a millisecond, so N characters span N - 1 ms.
        QCOMPARE(last - first, qint64(characters - 1));
        QCOMPARE(rings.at(i).first, last);
        QCOMPARE(run.started.at(i), last);
        QCOMPARE(rings.at(i).second - rings.at(i).first, qint64(2 * Tick));
    }
    QCOMPARE(run.finished, QVector<qint64>({ rings.last().second + Tick }));
}

// Three rings are asked for, but the first one that stays unconfirmed ends the whole event: one
// notConfirmed, one finished and no further attempts.
void tst_RingSequencer::unconfirmedStartEndsAfterTheBoundedWait()
{
    RingRun run(QStringLiteral("cts=never"));
    run.start(QStringLiteral("3"), QStringLiteral("20"), QStringLiteral("50"));
    run.runToFinish();

    QVERIFY(run.started.isEmpty());
    // Counted from the first start character, which goes out with the load.
    const qint64 failure = RingSequencer::RingStartTimeout;
    QCOMPARE(run.notConfirmed, QVector<qint64>({ failure }));
    QCOMPARE(run.finished, QVector<qint64>({ failure }));
    QVERIFY(run.sequencer->notConfirmed());
    QVERIFY(run.sequencer->isFinished());
    QVERIFY(!run.anyTimerRunning());

    // A start character on every poll tick until then, none after; DTR raised to take the start
    // back, then the port closed.
    const QVector<qint64> startCharacters = run.timesOf(StartCharacter);
    // Whether the tick at the deadline still writes a character is left open: the count may be the
    // timeout or more, but the last one may not come after the failure.
    QVERIFY(startCharacters.size() >= RingSequencer::RingStartTimeout);
    QVERIFY(startCharacters.last() <= failure);
    QCOMPARE(run.timesOf(QStringLiteral("DTR 1")), QVector<qint64>({ 0, failure }));
    // The ended signal comes here without a started one, so the two lists need not have the same
    // length.
    QCOMPARE(run.ended, QVector<qint64>({ failure }));
    // The port is closed by the slot on finished in RingRun, at the same millisecond.
    QCOMPARE(run.traceText().last(), QStringLiteral("%1 close").arg(failure));

    // Long enough for ten more timeouts, so a poll or a retry still alive would show.
    run.timeline->advance(10 * RingSequencer::RingStartTimeout);
    QCOMPARE(run.timesOf(StartCharacter).size(), startCharacters.size());
    QCOMPARE(run.finished.size(), 1);
}

// The missing port is not reported at once: the poll runs through the whole bounded wait and ends
// as a silent device does. This device writes no trace, so only the signals are checked.
void tst_RingSequencer::portThatDoesNotOpenEndsAsUnconfirmed()
{
    RingRun run(QString(), false, QStringLiteral("/nonexistent/zorvat-no-such-port"));
    run.start(QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("1"));
    QVERIFY(!run.comSerial.PortOpen());
    run.runToFinish();

    QVERIFY(run.started.isEmpty());
    QCOMPARE(run.notConfirmed, QVector<qint64>({ qint64(RingSequencer::RingStartTimeout) }));
    QCOMPARE(run.finished, run.notConfirmed);
    QVERIFY(!run.anyTimerRunning());
}

void tst_RingSequencer::eitherTickOrderAfterARingGivesTheSameSequence_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("gap");

    QTest::newRow("no gap, shortest rings") << "3"
                                            << "0"
                                            << "0";
    QTest::newRow("gap of two ticks") << "3"
                                      << "1"
                                      << "2";
    QTest::newRow("the defaults") << "3"
                                  << "20"
                                  << "50";
    QTest::newRow("a single ring") << "1"
                                   << "2"
                                   << "0";
}

// Runs the same event on both timelines and demands the same device trace and the same signal
// times.
void tst_RingSequencer::eitherTickOrderAfterARingGivesTheSameSequence()
{
    QFETCH(QString, count);
    QFETCH(QString, length);
    QFETCH(QString, gap);

    RingRun offFirst;
    offFirst.start(count, length, gap);
    offFirst.runToFinish();
    RingRun gapFirst(QString(), true);
    gapFirst.start(count, length, gap);
    gapFirst.runToFinish();

    // The two runs did tick in different orders where the timers met after the first ring.
    const qint64 firstEnd = offFirst.ended.first();
    // Both timers start at the ring's end with the same period, so they first meet one tick later:
    // for a ring that ends at 50, at 100.
    const QString offTick = QStringLiteral("%1 Timeroff").arg(firstEnd + Tick);
    const QString gapTick = QStringLiteral("%1 Timerbeelstop").arg(firstEnd + Tick);
    // A single ring finishes on that common tick, so the two ticks are not compared there; it is
    // enough that the gap's tick led in the run that puts it first.
    if (count.toInt() > 1) {
        QVERIFY(offFirst.afterRingTicks.indexOf(offTick) < offFirst.afterRingTicks.indexOf(gapTick));
        QVERIFY(gapFirst.afterRingTicks.indexOf(gapTick) < gapFirst.afterRingTicks.indexOf(offTick));
    } else {
        QCOMPARE(gapFirst.afterRingTicks.first(), gapTick);
    }

    QCOMPARE(gapFirst.traceText(), offFirst.traceText());
    QCOMPARE(gapFirst.started, offFirst.started);
    QCOMPARE(gapFirst.ended, offFirst.ended);
    QCOMPARE(gapFirst.finished, offFirst.finished);
}

// Text without a number counts as 0 and so becomes 1. The step from 9 to 10 shows that the sum is
// done on the number, not on the last digit.
void tst_RingSequencer::captionsCountUpFromTheirNumericValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("next");

    QTest::newRow("the window caption without a number becomes 1") << "رسالة"
                                                                   << "1";
    QTest::newRow("Label9 at load becomes 1") << "0"
                                              << "1";
    QTest::newRow("9 becomes 10") << "9"
                                  << "10";
}

void tst_RingSequencer::captionsCountUpFromTheirNumericValue()
{
    QFETCH(QString, text);
    QFETCH(QString, next);
    QCOMPARE(NumericText::plusOne(text), next);
}

// A six-digit time is shown with colons, "073000" as 07:30:00, while a text of another shape, such
// as "7:05", appears as it was given.
void tst_RingSequencer::notConfirmedTextNamesTheBellTime()
{
    const QString text = BellService::notConfirmedText(QStringLiteral("073000"));
    QVERIFY2(text.contains(QStringLiteral("07:30:00")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("لم يؤكد الجهاز")));
    QVERIFY(BellService::notConfirmedText(QStringLiteral("7:05")).contains(QStringLiteral("7:05")));
}

// Paints the widget into an image without showing it, then tests its proportions and one pixel
// instead of comparing a stored picture.
void tst_RingSequencer::bulbPictureIsDrawn()
{
    BulbPicture bulb;
    QCOMPARE(bulb.objectName(), QStringLiteral("Image3"));
    const QSize hint = bulb.sizeHint();
    QVERIFY(hint.width() >= 32 && hint.width() <= 128);
    QVERIFY(hint.height() > hint.width());

    bulb.resize(hint);
    QImage image(hint, QImage::Format_ARGB32_Premultiplied);
    // A pixel that nobody paints stays transparent black and fails the colour check below.
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so the colour found must come from the
    // bulb's own painting.
    bulb.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The lit glass at the middle is a warm yellow.
    const QColor middle = image.pixelColor(hint.width() / 2, hint.height() / 3);
    // Warm yellow is taken as strong red, fairly strong green and less blue than green, which
    // leaves room for changes of shade.
    QVERIFY2(middle.red() > 200 && middle.green() > 150 && middle.blue() < middle.green(),
             qPrintable(middle.name(QColor::HexArgb)));
}

// This main function sets up a GUI application, without which the bulb widget could not be built.
QTEST_MAIN(tst_RingSequencer)
#include "tst_RingSequencer.moc"
