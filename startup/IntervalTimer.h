#pragma once

#include <QObject>
#include <QTimer>

// An interval timer as the windows use them: period 0 is stopped, any other period (re)starts
// it. All of the program's timers are these, so tests can hand their ticking to a scheduler of
// their own and run a ring of many ticks without waiting.
class IntervalTimer : public QObject
{
    Q_OBJECT

public:
    // Takes over the ticking of every timer from now on; nullptr gives it back to the system.
    class Scheduler
    {
    public:
        virtual ~Scheduler() = default;
        virtual void start(IntervalTimer* timer) = 0;
        virtual void stop(IntervalTimer* timer) = 0;
    };

    explicit IntervalTimer(QObject* parent = nullptr);
    ~IntervalTimer() override;

    void setInterval(int milliseconds);
    int interval() const { return m_interval; }
    bool isActive() const { return m_interval > 0; }

    static void setScheduler(Scheduler* scheduler);

    // Called by a scheduler when the period has passed.
    void fire();

Q_SIGNALS:
    void timeout();

private:
    QTimer m_timer;
    int m_interval = 0;
};
