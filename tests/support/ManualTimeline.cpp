/*
 * Keeps one list of aimed wakes and a virtual time that moves only when a wake fires or advance()
 * ends. start() adds an entry, nextIndex() picks the earliest, and fireAt() moves both clocks to
 * it, runs the handler and aims the timer again. dueFor() sits between aim and delivery, so a
 * shifted wake keeps its original aim for later reckoning.
 */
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
    const qint64 aim = m_now + timer->nextWakeIn();
    m_entries.append({ timer, aim, dueFor(timer, aim), m_order++, m_nextId++ });
}

void ManualTimeline::stop(IntervalTimer* timer)
{
    // Runs backwards so that removeAt() does not make the loop skip the entry after a removed one.
    for (int i = m_entries.size() - 1; i >= 0; --i) {
        if (m_entries.at(i).timer == timer)
            m_entries.removeAt(i);
    }
}

void ManualTimeline::shiftWakes(IntervalTimer* timer, qint64 ms, int count)
{
    m_shifts.insert(timer, { ms, count });
    // A wake already aimed moves too.
    for (Entry& entry : m_entries) {
        if (entry.timer == timer)
            entry.due = dueFor(timer, entry.aim);
    }
}

qint64 ManualTimeline::dueFor(IntervalTimer* timer, qint64 aim)
{
    const auto shift = m_shifts.find(timer);
    if (shift == m_shifts.end())
        return aim;
    // Early, but not before the timeline has moved on from the moment of aiming.
    const qint64 due = qMax(aim > m_now ? m_now + 1 : m_now, aim + shift->ms);
    // A shift is used up when a wake is aimed, not when it fires.
    if (--shift->count <= 0)
        m_shifts.erase(shift);
    return due;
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

int ManualTimeline::indexOf(quint64 id) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).id == id)
            return i;
    }
    return -1;
}

void ManualTimeline::fireAt(int index)
{
    // A copy, because the handler may start or stop timers and so move or remove the entry.
    const Entry entry = m_entries.at(index);
    if (m_clock)
        m_clock->advanceMilliseconds(entry.due - m_now);
    m_now = entry.due;
    // Taken before the handler runs, so this timer still precedes timers started in the handler
    // when their due times tie.
    m_entries[index].order = m_order++;
    IntervalTimer* timer = entry.timer;
    timer->fire();

    // A timer stopped or started anew by its own handler has no entry of this id any more.
    const int i = indexOf(entry.id);
    if (i < 0)
        return;
    qint64 aim = m_now + timer->nextWakeIn();
    // With interval 100 and aim 100, a wake at 130 is followed by aim 200; one at 250 finds 200
    // already past and aims at 350.
    if (timer->pace() == IntervalTimer::Pace::Period) {
        aim = entry.aim + timer->interval();
        if (aim < m_now)
            aim = m_now + timer->interval();
    }
    m_entries[i].aim = aim;
    m_entries[i].due = dueFor(timer, aim);
}

int ManualTimeline::advance(qint64 ms)
{
    const qint64 end = m_now + ms;
    int fired = 0;
    // The next index is looked up afresh after each wake, since handlers change the list; a timer
    // they start fires in this same call if it is due by the end.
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
