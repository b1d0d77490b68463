#include "tests/support/ManualTimeline.h"

#include "tests/support/TestClock.h"

ManualTimeline::ManualTimeline(TestClock* clock)
    : m_clock(clock)
{
    IntervalTimer::setScheduler(this);
}

ManualTimeline::~ManualTimeline()
{
    IntervalTimer::setScheduler(nullptr);
}

void ManualTimeline::start(IntervalTimer* timer)
{
    m_entries.append({ timer, m_now + timer->interval(), m_order++ });
}

void ManualTimeline::stop(IntervalTimer* timer)
{
    for (int i = m_entries.size() - 1; i >= 0; --i) {
        if (m_entries.at(i).timer == timer)
            m_entries.removeAt(i);
    }
}

int ManualTimeline::nextIndex() const
{
    int best = -1;
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries.at(i);
        if (best < 0 || e.due < m_entries.at(best).due
            || (e.due == m_entries.at(best).due && e.order < m_entries.at(best).order))
            best = i;
    }
    return best;
}

void ManualTimeline::fireAt(int index)
{
    Entry& entry = m_entries[index];
    IntervalTimer* timer = entry.timer;
    if (m_clock)
        m_clock->advanceMilliseconds(entry.due - m_now);
    m_now = entry.due;
    entry.due += timer->interval();
    entry.order = m_order++;
    timer->fire();
}

int ManualTimeline::advance(qint64 ms)
{
    const qint64 end = m_now + ms;
    int fired = 0;
    for (int i = nextIndex(); i >= 0 && m_entries.at(i).due <= end; i = nextIndex()) {
        fireAt(i);
        ++fired;
    }
    if (m_clock)
        m_clock->advanceMilliseconds(end - m_now);
    m_now = end;
    return fired;
}

bool ManualTimeline::step()
{
    const int i = nextIndex();
    if (i < 0)
        return false;
    fireAt(i);
    return true;
}
