#pragma once

#include "startup/IntervalTimer.h"

#include <QVector>

class TestClock;

// Runs every IntervalTimer on virtual time: advance() fires the due timers in time order (ties
// in the order they were started) and moves the test clock with them. Installed while it lives.
class ManualTimeline : public IntervalTimer::Scheduler
{
public:
    explicit ManualTimeline(TestClock* clock = nullptr);
    ~ManualTimeline() override;

    void start(IntervalTimer* timer) override;
    void stop(IntervalTimer* timer) override;

    // Fires everything due within the next `ms` milliseconds; returns the number of ticks fired.
    int advance(qint64 ms);
    // Fires the next due tick, whenever it is; false when no timer runs.
    bool step();
    qint64 now() const { return m_now; }

private:
    struct Entry
    {
        IntervalTimer* timer;
        qint64 due;
        quint64 order;
    };
    int nextIndex() const;
    void fireAt(int index);

    TestClock* m_clock;
    QVector<Entry> m_entries;
    qint64 m_now = 0;
    quint64 m_order = 0;
};
