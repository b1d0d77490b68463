/*
 * Installs itself as the Clock instance and passes null on destruction.
 */
#include "tests/support/TestClock.h"

TestClock::TestClock(const QDateTime& start)
    : m_now(start)
{
    Clock::setInstance(this);
}

TestClock::~TestClock()
{
    Clock::setInstance(nullptr);
}
