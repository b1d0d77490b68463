#pragma once

#include "settings/IntervalTimer.h"

#include <QHash>
#include <QVector>

class TestClock;

// Runs every IntervalTimer on virtual time: advance() fires the due timers in time order (ties
// in the order they were started) and moves the test clock with them. Installed while it lives.
// Its time is also the timers' monotonic clock.
//
// Wakes can be moved off their aim, as a busy or drifting machine moves them: shiftWakes()
// delivers a timer's next wakes late (or, with a negative shift, early). After a late wake the
// timer aims its next wake as the system would: a Period timer one period after its aim, or one
// period after the late moment when it is more than a period late; the other paces from the
// clocks at the wake.
class ManualTimeline : public IntervalTimer::Scheduler
{
public:
    explicit ManualTimeline(TestClock* clock = nullptr);
    ~ManualTimeline() override;

    void start(IntervalTimer* timer) override;
    void stop(IntervalTimer* timer) override;
    qint64 monotonicMicroseconds() const override { return m_now * 1000; }

    // Fires everything due within the next `ms` milliseconds; returns the number of wakes fired.
    int advance(qint64 ms);
    // Fires the next due wake, whenever it is; false when no timer runs.
    bool step();
    qint64 now() const { return m_now; }

    // The next `count` wakes of `timer` (across its restarts) come `ms` after their aim; a
    // negative `ms` brings them early, but never sooner than 1 ms after they were aimed.
    void shiftWakes(IntervalTimer* timer, qint64 ms, int count = 1);

private:
    struct Entry
    {
        IntervalTimer* timer;
        qint64 aim;
        qint64 due;
        quint64 order;
        quint64 id;
    };
    struct Shift
    {
        qint64 ms;
        int count;
    };
    int nextIndex() const;
    int indexOf(quint64 id) const;
    void fireAt(int index);
    // The moment a wake aimed at `aim` comes, with the timer's shift.
    qint64 dueFor(IntervalTimer* timer, qint64 aim);

    TestClock* m_clock;
    QVector<Entry> m_entries;
    QHash<IntervalTimer*, Shift> m_shifts;
    qint64 m_now = 0;
    quint64 m_order = 0;
    quint64 m_nextId = 0;
};
