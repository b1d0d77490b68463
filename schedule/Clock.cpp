#include "schedule/Clock.h"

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

qint64 Clock::currentMSecsSinceEpoch()
{
    return installed ? installed->now().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}
