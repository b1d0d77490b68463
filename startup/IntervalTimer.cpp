#include "startup/IntervalTimer.h"

#include "schedule/Clock.h"

#include <chrono>
#include <limits>

namespace {
IntervalTimer::Scheduler* scheduler = nullptr;

constexpr qint64 Never = std::numeric_limits<qint64>::min();
// The WallClock pace's first wake: the shortest wait the platform's timer offers.
constexpr qint64 FirstWallClockWake = 1;

// The whole multiple of `period` at or before `value` (value may be negative).
qint64 multipleOf(qint64 value, qint64 period)
{
    return value / period - (value % period < 0 ? 1 : 0);
}
} // namespace

IntervalTimer::IntervalTimer(QObject* parent, Pace pace)
    : QObject(parent)
    , m_pace(pace)
{
    // Ring and gap lengths are counted in ticks, so ticks must not be coarsened.
    m_timer.setTimerType(Qt::PreciseTimer);
    // The other paces aim each wait anew.
    m_timer.setSingleShot(pace != Pace::Period);
    connect(&m_timer, &QTimer::timeout, this, &IntervalTimer::wake);
}

IntervalTimer::~IntervalTimer()
{
    if (scheduler && m_interval > 0)
        scheduler->stop(this);
}

void IntervalTimer::setInterval(int milliseconds)
{
    m_interval = qMax(0, milliseconds);
    ++m_run;
    m_startedAt = monotonicMilliseconds();
    m_delivered = 0;
    m_tickedMultiple = m_aimedMultiple = Never;
    if (scheduler) {
        scheduler->stop(this);
        if (m_interval > 0)
            scheduler->start(this);
        return;
    }
    if (m_interval > 0)
        m_timer.start(static_cast<int>(nextWakeIn()));
    else
        m_timer.stop();
}

void IntervalTimer::setScheduler(Scheduler* replacement)
{
    scheduler = replacement;
}

qint64 IntervalTimer::monotonicMilliseconds()
{
    if (scheduler)
        return scheduler->monotonicMilliseconds();
    // The clock QTimer waits on.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void IntervalTimer::wake()
{
    const quint64 run = m_run;
    fire();
    if (m_pace != Pace::Period && m_run == run && isActive())
        m_timer.start(static_cast<int>(nextWakeIn()));
}

void IntervalTimer::fire()
{
    if (!isActive())
        return;
    switch (m_pace) {
    case Pace::Period:
        Q_EMIT timeout();
        return;
    case Pace::Deadlines: {
        const quint64 run = m_run;
        const qint64 due = (monotonicMilliseconds() - m_startedAt) / m_interval;
        // A handler that stops or restarts the timer ends the catch-up.
        while (m_delivered < due && m_run == run) {
            ++m_delivered;
            Q_EMIT timeout();
        }
        return;
    }
    case Pace::WallClock: {
        const qint64 multiple = multipleOf(Clock::currentMSecsSinceEpoch(), m_interval);
        m_aimedMultiple = multiple + 1;
        if (multiple == m_tickedMultiple)
            return;
        m_tickedMultiple = multiple;
        Q_EMIT timeout();
        return;
    }
    }
}

qint64 IntervalTimer::nextWakeIn() const
{
    switch (m_pace) {
    case Pace::Period:
        return m_interval;
    case Pace::Deadlines:
        return qMax<qint64>(0, m_startedAt + (m_delivered + 1) * m_interval - monotonicMilliseconds());
    case Pace::WallClock:
        if (m_aimedMultiple == Never)
            return FirstWallClockWake;
        return qMax<qint64>(0, m_aimedMultiple * m_interval - Clock::currentMSecsSinceEpoch());
    }
    return m_interval;
}
