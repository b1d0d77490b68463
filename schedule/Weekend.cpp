/*
 * Answers which days are the weekend, converts that choice to and from its stored and shown forms,
 * and maps weekdays to columns of a week that begins on Saturday. The choice lives in one
 * process-wide variable, but contains(), key() and displayName() work on the value passed to them.
 */
#include "schedule/Weekend.h"

namespace {
Weekend::Days& process()
{
    // Created on first use, so the default is in place whenever another static asks for it.
    static Weekend::Days days = Weekend::Days::FridaySaturday;
    return days;
}
} // namespace

bool Weekend::contains(Days days, Qt::DayOfWeek day)
{
    if (days == Days::ThursdayFriday)
        return day == Qt::Thursday || day == Qt::Friday;
    return day == Qt::Friday || day == Qt::Saturday;
}

QString Weekend::key(Days days)
{
    return days == Days::ThursdayFriday ? QStringLiteral("thursday-friday") : QStringLiteral("friday-saturday");
}

Weekend::Days Weekend::fromKey(const QString& key)
{
    return key.trimmed() == QLatin1String("thursday-friday") ? Days::ThursdayFriday : Days::FridaySaturday;
}

QString Weekend::displayName(Days days)
{
    return days == Days::ThursdayFriday ? QStringLiteral("الخميس والجمعة") : QStringLiteral("الجمعة والسبت");
}

// Column 1 gives (6 - 1 + 1) % 7 + 1 = 7, Sunday; column 2 wraps to 1, Monday.
Qt::DayOfWeek Weekend::dayOfWeekAt(int column)
{
    // Qt counts Monday 1 ... Sunday 7; Saturday is 6.
    return static_cast<Qt::DayOfWeek>((FirstDayOfWeek - 1 + column) % 7 + 1);
}

int Weekend::columnOf(Qt::DayOfWeek day)
{
    // Adding 7 keeps the remainder from going negative: Friday is (5 - 6 + 7) % 7 = 6.
    return (day - FirstDayOfWeek + 7) % 7;
}

Weekend::Days Weekend::chosen()
{
    return process();
}

void Weekend::choose(Days days)
{
    process() = days;
}
