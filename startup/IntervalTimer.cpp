#include "startup/IntervalTimer.h"

namespace {
IntervalTimer::Scheduler* scheduler = nullptr;
}

IntervalTimer::IntervalTimer(QObject* parent)
    : QObject(parent)
{
    // Ring and gap lengths are counted in ticks, so ticks must not be coarsened.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &IntervalTimer::fire);
}

IntervalTimer::~IntervalTimer()
{
    if (scheduler && m_interval > 0)
        scheduler->stop(this);
}

void IntervalTimer::setInterval(int milliseconds)
{
    m_interval = qMax(0, milliseconds);
    if (scheduler) {
        scheduler->stop(this);
        if (m_interval > 0)
            scheduler->start(this);
        return;
    }
    if (m_interval > 0)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}

void IntervalTimer::setScheduler(Scheduler* replacement)
{
    scheduler = replacement;
}

void IntervalTimer::fire()
{
    if (m_interval > 0)
        Q_EMIT timeout();
}
