/*
 * Serves wall-clock readings from the installed clock when there is one, else from the system.
 */
#include "schedule/Clock.h"

#include <chrono>

namespace {
Clock* installed = nullptr;
}

QDateTime Clock::currentDateTime()
{
    return installed ? installed->now() : QDateTime::currentDateTime();
}

void Clock::setInstance(Clock* clock)
{
    installed = clock;
}

qint64 Clock::currentMicrosecondsSinceEpoch()
{
    // An installed clock reading 1500 ms after the epoch gives 1500000.
    if (installed)
        return installed->now().toMSecsSinceEpoch() * 1000;
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
