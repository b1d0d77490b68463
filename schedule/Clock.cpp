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
