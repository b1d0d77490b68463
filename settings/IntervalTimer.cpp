/*
 * Turns a period into timeout() signals, driven either by the system's timers or by one scheduler
 * shared by all instances. setInterval() resets the tick state and then hands the timer to the
 * scheduler or arms a wait. A system wait ends in wake(), which lets fire() emit what is due and
 * then aims the next wait. Under a scheduler neither arm() nor wake() takes part: the scheduler
 * calls fire() itself.
 */
#include "settings/IntervalTimer.h"

#include "schedule/Clock.h"

#include <QSocketNotifier>

#include <chrono>
#include <cstdint>
#include <limits>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {
IntervalTimer::Scheduler* scheduler = nullptr;

// Stands for "no multiple yet" in the WallClock fields.
constexpr qint64 Never = std::numeric_limits<qint64>::min();
// The WallClock pace's first wake: the shortest wait the platform's timer offers.
constexpr qint64 FirstWallClockWakeMicroseconds = 1000;

// The whole multiple of `period` at or before `value` (value may be negative).
qint64 multipleOf(qint64 value, qint64 period)
{
    // Division truncates toward zero, so a negative remainder needs one step down: -1500 with
    // period 1000 gives -1, then -2.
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
    // A stopped timer was already taken from the scheduler by setInterval(0).
    if (scheduler && m_interval > 0)
        scheduler->stop(this);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void IntervalTimer::setInterval(int milliseconds)
{
    m_interval = qMax(0, milliseconds);
    // Tells a wake() or fire() further up the stack that its run is over.
    ++m_run;
    m_startedAt = monotonicMicroseconds();
    m_delivered = 0;
    m_tickedMultiple = m_aimedMultiple = Never;
    if (scheduler) {
        // A restart also begins with stop(), so the scheduler must accept stop() for a timer it
        // does not hold.
        scheduler->stop(this);
        if (m_interval > 0)
            scheduler->start(this);
        return;
    }
    if (m_interval > 0)
        arm();
    else
        disarm();
}

// Running timers are not moved over: each meets the new scheduler at its next setInterval().
void IntervalTimer::setScheduler(Scheduler* replacement)
{
    scheduler = replacement;
}

qint64 IntervalTimer::monotonicMicroseconds()
{
    if (scheduler)
        return scheduler->monotonicMicroseconds();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void IntervalTimer::arm()
{
    if (m_pace == Pace::Period) {
        m_timer.start(m_interval);
        return;
    }
    if (m_wakeFd < 0 && !m_wakeNotifier) {
        // Boot time goes on while the machine sleeps: a wait whose moment passed meanwhile
        // ends at the resume.
        m_wakeFd = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_wakeFd >= 0) {
            m_wakeNotifier = new QSocketNotifier(m_wakeFd, QSocketNotifier::Read, this);
            connect(m_wakeNotifier, &QSocketNotifier::activated, this, [this] {
                std::uint64_t expirations = 0;
                if (::read(m_wakeFd, &expirations, sizeof expirations) == sizeof expirations)
                    wake();
            });
        }
    }
    // A timerfd set to zero is disarmed, so a wait already due becomes 1 microsecond.
    const qint64 wait = qMax<qint64>(1, nextWakeInMicroseconds());
    if (m_wakeFd < 0) {
        // Rounded up so that the coarser timer does not wake before the moment: 1200 microseconds
        // wait 2 ms.
        m_timer.start(static_cast<int>((wait + 999) / 1000));
        return;
    }
    // The repeat interval stays zero, so this fires once and wake() must arm again.
    itimerspec spec {};
    spec.it_value.tv_sec = static_cast<time_t>(wait / 1000000);
    spec.it_value.tv_nsec = static_cast<long>(wait % 1000000 * 1000);
    ::timerfd_settime(m_wakeFd, 0, &spec, nullptr);
}

void IntervalTimer::disarm()
{
    m_timer.stop();
    if (m_wakeFd >= 0) {
        const itimerspec never {};
        ::timerfd_settime(m_wakeFd, 0, &never, nullptr);
    }
}

void IntervalTimer::wake()
{
    const quint64 run = m_run;
    fire();
    // If a handler restarted the timer, setInterval() has already armed it.
    if (m_pace != Pace::Period && m_run == run && isActive())
        arm();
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
        // With a 20 ms interval, a wake 65 ms after the start gives 3; if one tick was delivered,
        // two more follow.
        const qint64 due = (monotonicMicroseconds() - m_startedAt) / (qint64(m_interval) * 1000);
        // A handler that stops or restarts the timer ends the catch-up.
        while (m_delivered < due && m_run == run) {
            ++m_delivered;
            Q_EMIT timeout();
        }
        return;
    }
    case Pace::WallClock: {
        const qint64 multiple = multipleOf(Clock::currentMicrosecondsSinceEpoch(), qint64(m_interval) * 1000);
        m_aimedMultiple = multiple + 1;
        // The wake came before its moment; wake() then waits for the rest.
        if (multiple == m_tickedMultiple)
            return;
        // Stored before the signal, so a restart in the handler keeps its reset state.
        m_tickedMultiple = multiple;
        Q_EMIT timeout();
        return;
    }
    }
}

qint64 IntervalTimer::nextWakeIn() const
{
    return (nextWakeInMicroseconds() + 999) / 1000;
}

qint64 IntervalTimer::nextWakeInMicroseconds() const
{
    const qint64 period = qint64(m_interval) * 1000;
    switch (m_pace) {
    case Pace::Period:
        return period;
    case Pace::Deadlines:
        return qMax<qint64>(0, m_startedAt + (m_delivered + 1) * period - monotonicMicroseconds());
    case Pace::WallClock:
        if (m_aimedMultiple == Never)
            return FirstWallClockWakeMicroseconds;
        return qMax<qint64>(0, m_aimedMultiple * period - Clock::currentMicrosecondsSinceEpoch());
    }
    return period;
}
