/*
 * Reads the bells of one table for callers that need not know whether it is a weekday's or a
 * special timetable's: isDay() picks the source. rows() takes the stored rows in sequence order,
 * and bells() filters that list and sorts it again by time of day. The Connection comes in with
 * the call, so a BellTable keeps nothing but its two numbers and reads the file afresh.
 */
#include "schedule/BellTable.h"

#include "schedule/CalendarStore.h"
#include "schedule/Connection.h"
#include "schedule/DaySlots.h"
#include "schedule/StoredTime.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

BellTable BellTable::day(qint16 slot)
{
    return BellTable(slot, 0);
}

BellTable BellTable::special(qint64 timetable)
{
    return BellTable(0, timetable);
}

QString BellTable::title(const Connection& connection) const
{
    if (isDay())
        return QStringLiteral("يوم %1").arg(DaySlots::plainName(m_slot));
    const std::optional<CalendarStore::Timetable> found = CalendarStore(connection).timetable(m_special);
    return found ? QStringLiteral("الجدول الخاص «%1»").arg(found->name) : QString();
}

bool BellTable::exists(const Connection& connection) const
{
    return isDay() || CalendarStore(connection).timetable(m_special).has_value();
}

QList<BellTable::Row> BellTable::rows(const Connection& connection) const
{
    QList<Row> result;
    if (!exists(connection))
        return result;
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    // A table's name cannot be a bound parameter, so a day's name is put into the text, while a
    // special timetable's id is bound below. rowid settles the order of rows that share a sw1.
    const bool prepared = isDay()
        ? query.prepare(
            QStringLiteral("SELECT sw1, ta3, sw2 FROM %1 ORDER BY sw1, rowid").arg(DaySlots::tableName(m_slot)))
        : query.prepare(QStringLiteral("SELECT sw1, ta3, sw2 FROM special_bells "
                                       "WHERE timetable=? ORDER BY sw1, rowid"));
    if (prepared && !isDay())
        query.addBindValue(m_special);
    if (!prepared || !query.exec())
        Connection::raiseEngineError(query.lastError());
    while (query.next())
        result.append({ query.value(0), query.value(1), query.value(2) });
    return result;
}

QList<BellTable::Row> BellTable::bells(const Connection& connection) const
{
    QList<Row> result = rows(connection);
    result.erase(
        std::remove_if(result.begin(), result.end(), [](const Row& row) { return StoredTime::isMarker(row.stored); }),
        result.end());
    // Stable, so bells at the same time keep the sw1 order from rows(): 07:30 with sw1 2 stays
    // before 07:30 with sw1 5. Two rows without a valid time compare as equal, which the sort
    // needs for a consistent order.
    std::stable_sort(result.begin(), result.end(), [](const Row& a, const Row& b) {
        const QTime first = StoredTime::timeOfDay(a.stored);
        const QTime second = StoredTime::timeOfDay(b.stored);
        if (first.isValid() != second.isValid())
            return first.isValid();
        return first.isValid() && first < second;
    });
    return result;
}

QString BellTable::timeText(const QVariant& stored)
{
    const QTime time = StoredTime::timeOfDay(stored);
    if (!time.isValid())
        return StoredTime::text(stored).trimmed();
    return time.toString(time.second() != 0 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}
