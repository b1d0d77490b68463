#pragma once

#include <QString>
#include <Qt>

// The school's two days off each week: Friday and Saturday, or Thursday and Friday, as schools
// in the region keep them. The week itself starts on Saturday, in the order of the day tables,
// whichever the weekend is.
class Weekend
{
public:
    enum class Days
    {
        FridaySaturday,
        ThursdayFriday
    };

    static constexpr Qt::DayOfWeek FirstDayOfWeek = Qt::Saturday;

    static bool contains(Days days, Qt::DayOfWeek day);
    // The stored names ("friday-saturday", "thursday-friday"); anything else reads as Friday and
    // Saturday.
    static QString key(Days days);
    static Days fromKey(const QString& key);
    // "الجمعة والسبت", "الخميس والجمعة".
    static QString displayName(Days days);
    // The n-th day of the school's week (0 is Saturday).
    static Qt::DayOfWeek dayOfWeekAt(int column);
    // Where the day stands in the school's week (Saturday 0 ... Friday 6).
    static int columnOf(Qt::DayOfWeek day);

    // The process's choice, Friday and Saturday until the settings say otherwise.
    static Days chosen();
    static void choose(Days days);
};
