/*
 * Maps a day slot to its table, names and message, and finds the slot for a weekday or a stretched
 * name. The texts sit in one array indexed by slot, which the getters reach through a
 * bounds-checked lookup. A slot that is not a day gives an empty text.
 */
#include "schedule/DaySlots.h"

#include <array>

namespace {
struct Day
{
    QString table;
    QString plainName;
    QString stretchedName;
    QString noTimesMessage;
};

const std::array<Day, DaySlots::DayCount>& days()
{
    // The position is the slot: Friday first, then back through the week to Saturday. Reordering
    // the rows would pair slots with other days' tables and break slotForWeekday(). Built on first
    // use and kept until exit, so pointers into it stay valid.
    static const std::array<Day, DaySlots::DayCount> table { {
        { QStringLiteral("qamah"), QStringLiteral("الجمعة"), QStringLiteral("الجمعـة"),
          QStringLiteral("لا يوجد اوقات  ليوم الجمعة") },
        { QStringLiteral("kames"), QStringLiteral("الخميس"), QStringLiteral("الخمـيس"),
          QStringLiteral("لا يوجد اوقات  ليوم الخميس") },
        { QStringLiteral("arba"), QStringLiteral("الأربعاء"), QStringLiteral("الأربعـاء"),
          QStringLiteral("لا يوجد اوقات  ليوم الأربعاء") },
        { QStringLiteral("thatha"), QStringLiteral("الثلاثاء"), QStringLiteral("الثلاثـاء"),
          QStringLiteral("لا يوجد اوقات  ليوم الثلاثاء") },
        { QStringLiteral("athnen"), QStringLiteral("الأثنين"), QStringLiteral("الأثـنين"),
          QStringLiteral("لا يوجد اوقات  ليوم الأثنين") },
        { QStringLiteral("ahad"), QStringLiteral("الأحد"), QStringLiteral("الأحـد"),
          QStringLiteral("لا يوجد اوقات  ليوم الأحد") },
        { QStringLiteral("sabt"), QStringLiteral("السبت"), QStringLiteral("السـبت"),
          QStringLiteral("لا يوجد اوقات  ليوم السبت") },
    } };
    return table;
}

const Day* day(qint16 slot)
{
    return DaySlots::isDay(slot) ? &days()[static_cast<size_t>(slot)] : nullptr;
}
} // namespace

QString DaySlots::tableName(qint16 slot)
{
    const Day* d = day(slot);
    return d ? d->table : QString();
}

QString DaySlots::plainName(qint16 slot)
{
    const Day* d = day(slot);
    return d ? d->plainName : QString();
}

QString DaySlots::stretchedName(qint16 slot)
{
    const Day* d = day(slot);
    return d ? d->stretchedName : QString();
}

QString DaySlots::noTimesMessage(qint16 slot)
{
    const Day* d = day(slot);
    return d ? d->noTimesMessage : QString();
}

qint16 DaySlots::slotForWeekday(Qt::DayOfWeek day)
{
    // Weekday counted from Sunday = 1; the slot is (6 - w) modulo 7.
    const int w = static_cast<int>(day) % 7 + 1;
    // Qt counts Sunday as 7, so w is 1 and the slot (6 - 1 + 7) % 7 = 5. Saturday has w = 7; the
    // added 7 keeps the sum from going negative, giving 6.
    return static_cast<qint16>((6 - w + 7) % 7);
}

qint16 DaySlots::slotForStretchedName(const QString& name)
{
    for (qint16 slot = 0; slot < DayCount; ++slot) {
        if (days()[static_cast<size_t>(slot)].stretchedName == name)
            return slot;
    }
    return -1;
}
