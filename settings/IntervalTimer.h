#pragma once

#include <QObject>
#include <QTimer>

class QSocketNotifier;

// An interval timer as the windows use them: period 0 is stopped, any other period (re)starts
// it. All of the program's timers are these, so tests can hand their ticking to a scheduler of
// their own and run a ring of many ticks without waiting.
//
// How the ticks follow the period is the timer's pace:
// - Period: each tick one period after the one before it was due; a tick that comes more than a
//   period late starts the count anew from that moment, so lateness adds up over many ticks.
// - Deadlines: tick k is due k periods after the start on the monotonic clock. A late wake
//   delivers every tick due by then, one timeout() each, so a count of ticks catches up with
//   the time instead of falling behind it.
// - WallClock: one tick at once (after 1 ms), then one at each whole multiple of the period on
//   the wall clock (for 1000 ms: just after each second begins). The wait is aimed anew from the
//   clock at every wake, so clock steps and daylight saving shifts cost at most one period; a
//   wake that comes before its moment only aims again, and no multiple gets two ticks in a row.
// The aimed paces wait on a kernel timer of microseconds that also runs while the machine
// sleeps, so a wake comes a fraction of a millisecond after its moment, and at once after a
// resume when its moment went by meanwhile.
class IntervalTimer : public QObject
{
    Q_OBJECT

public:
    enum class Pace
    {
        Period,
        Deadlines,
        WallClock
    };

    // Takes over the ticking of every timer from now on; nullptr gives it back to the system.
    // A scheduler arms each timer's wakes by nextWakeIn() and calls fire() at each of them.
    class Scheduler
    {
    public:
        virtual ~Scheduler() = default;
        virtual void start(IntervalTimer* timer) = 0;
        virtual void stop(IntervalTimer* timer) = 0;
        // The monotonic clock the Deadlines pace counts on, in microseconds.
        virtual qint64 monotonicMicroseconds() const = 0;
    };

    explicit IntervalTimer(QObject* parent = nullptr, Pace pace = Pace::Period);
    ~IntervalTimer() override;

    void setInterval(int milliseconds);
    int interval() const { return m_interval; }
    bool isActive() const { return m_interval > 0; }
    Pace pace() const { return m_pace; }

    static void setScheduler(Scheduler* scheduler);
    // The monotonic clock in microseconds: the scheduler's, else the system's.
    static qint64 monotonicMicroseconds();

    // Called by a scheduler at a wake: emits timeout() for each tick due by now (none for a wake
    // that came early).
    void fire();
    // Milliseconds (rounded up) from now to the next wake: after a start, to the first; after
    // fire(), to the one after it (0 when that is already due). Period: the period; Deadlines:
    // the next tick's deadline; WallClock: the next multiple after the last wake.
    qint64 nextWakeIn() const;

Q_SIGNALS:
    void timeout();

private:
    qint64 nextWakeInMicroseconds() const;
    void arm();
    void disarm();
    void wake();

    QTimer m_timer;
    // The kernel timer of the aimed paces (-1 until first needed, or where there is none).
    int m_wakeFd = -1;
    QSocketNotifier* m_wakeNotifier = nullptr;
    Pace m_pace;
    int m_interval = 0;
    // Counts the starts and stops, so a catch-up ends at a restart from its own handler.
    quint64 m_run = 0;
    // Deadlines: the monotonic start (microseconds) and the ticks delivered since.
    qint64 m_startedAt = 0;
    qint64 m_delivered = 0;
    // WallClock: the multiple of the period that had the last tick, and the one aimed at next.
    qint64 m_tickedMultiple = 0;
    qint64 m_aimedMultiple = 0;
};
