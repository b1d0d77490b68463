#pragma once

#include <QDateTime>

// The one place the program reads the wall clock. Tests install their own clock, so dates,
// weekdays and times of day can be set and advanced without waiting.
class Clock
{
public:
    virtual ~Clock() = default;

    static QDateTime currentDateTime();
    // Microseconds since the epoch (a test clock's milliseconds); cheaper than a local date and
    // time where only the instant is needed.
    static qint64 currentMicrosecondsSinceEpoch();
    static QDate currentDate() { return currentDateTime().date(); }
    static QTime currentTime() { return currentDateTime().time(); }

    // Installs a replacement (not owned); nullptr goes back to the system clock.
    static void setInstance(Clock* clock);

protected:
    virtual QDateTime now() const = 0;
};
