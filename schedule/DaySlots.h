#pragma once

#include <QString>

#include <Qt>

// A day slot names a weekday together with its table, record set slot, settings tab and grid.
// 0 is Friday and 6 Saturday; 7 is not a day but the options tab, used on a first run only.
class DaySlots
{
public:
    static constexpr qint16 DayCount = 7;
    static constexpr qint16 OptionsTab = 7;

    static bool isDay(qint16 slot) { return slot >= 0 && slot < DayCount; }

    static QString tableName(qint16 slot);
    // Tab and grid captions and the no-times messages use the plain name.
    static QString plainName(qint16 slot);
    // The stretched name (one tatweel inside the word) is today's name and the preview's chooser
    // text; it never compares equal to the plain name.
    static QString stretchedName(qint16 slot);
    static QString noTimesMessage(qint16 slot);

    static qint16 slotForWeekday(Qt::DayOfWeek day);
    // The slot whose stretched name is exactly `name`, or -1.
    static qint16 slotForStretchedName(const QString& name);
};
