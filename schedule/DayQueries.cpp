/*
 * Builds the SELECT texts for the weekday tables from one helper, which the families call with
 * their own columns, filter and order.
 */
#include "schedule/DayQueries.h"

#include "schedule/DaySlots.h"

namespace {
QString query(const char* columns, qint16 slot, bool filtered, bool ordered)
{
    QString text = QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(columns), DaySlots::tableName(slot));
    // In SQL this drops rows whose ta3 is NULL as well as the marker rows.
    if (filtered)
        text += QStringLiteral(" WHERE ta3<>1");
    if (ordered)
        text += QStringLiteral(" ORDER BY ta3");
    return text;
}
} // namespace

QString DayQueries::DayGridQuery(qint16 slot)
{
    return query("sw1, ta3, sw2", slot, true, false);
}

QString DayQueries::DayAllRowsQuery(qint16 slot)
{
    return query("sw1, ta3, sw2", slot, false, false);
}

QString DayQueries::DayOrderedQuery(qint16 slot)
{
    return query("sw1, ta3, sw2", slot, true, true);
}

QString DayQueries::RunListQuery(qint16 slot)
{
    return query("ta3, sw2", slot, true, true);
}
