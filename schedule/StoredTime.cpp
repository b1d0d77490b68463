/*
 * Reads the mixed forms in which a bell time may be stored as one QTime, and uses that reading to
 * classify, show and order rows. timeOfDay() does the work: typed values are converted directly
 * and everything else goes through timeFromText(). An invalid QTime is the common answer for "no
 * time", and both the sorting and the search for unusable rows rely on it.
 */
#include "schedule/StoredTime.h"

#include "schedule/Connection.h"
#include "schedule/DaySlots.h"
#include "schedule/Recordset.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {
QTime timeFromText(const QString& stored)
{
    QString text = stored.trimmed();
    // A date and time keeps only its time of day.
    const int split = qMax(text.lastIndexOf(QLatin1Char(' ')), text.lastIndexOf(QLatin1Char('T')));
    // "1899-12-30 13:45:00" splits at index 10 and leaves "13:45:00"; "7:30" has no separator and
    // stays whole.
    if (split >= 0)
        text = text.mid(split + 1);
    // The first format that fits the whole text wins: "7:30" falls through to "H:mm", while "1"
    // and "25:61:00" fit none and come back invalid.
    static const char* const formats[] = { "HH:mm:ss", "H:mm:ss", "HH:mm:ss.zzz", "H:mm:ss.zzz", "HH:mm", "H:mm" };
    for (const char* format : formats) {
        const QTime time = QTime::fromString(text, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return {};
}
} // namespace

QTime StoredTime::timeOfDay(const QVariant& stored)
{
    if (stored.isNull())
        return {};
    switch (stored.typeId()) {
    case QMetaType::QTime:
        return stored.toTime();
    case QMetaType::QDateTime:
        return stored.toDateTime().time();
    default:
        return timeFromText(stored.toString());
    }
}

bool StoredTime::isMarker(const QVariant& stored)
{
    // As the queries' "ta3<>1" compares it.
    return !stored.isNull() && stored.toString() == QLatin1String("1");
}

QString StoredTime::text(const QVariant& stored)
{
    // Typed values get a fixed form; text is shown exactly as stored, spaces included.
    if (stored.typeId() == QMetaType::QTime)
        return stored.toTime().toString(QStringLiteral("HH:mm:ss"));
    if (stored.typeId() == QMetaType::QDateTime)
        return stored.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    return stored.toString();
}

void StoredTime::sortByTimeOfDay(Recordset& rows, int column)
{
    rows.sortRows([column](const QVector<QVariant>& a, const QVector<QVariant>& b) {
        const QTime first = timeOfDay(a.value(column));
        const QTime second = timeOfDay(b.value(column));
        // Two rows without a time compare as equal in both directions, which keeps the ordering
        // consistent as a sort requires.
        if (!second.isValid())
            return first.isValid();
        return first.isValid() && first < second;
    });
}

QVector<StoredTime::Row> StoredTime::rowsNotTimes(const Connection& connection, qint16 slot)
{
    QSqlQuery query(connection.database());
    if (!query.exec(QStringLiteral("SELECT sw1, ta3 FROM %1 ORDER BY sw1").arg(DaySlots::tableName(slot))))
        Connection::raiseEngineError(query.lastError());
    QVector<Row> rows;
    while (query.next()) {
        if (isNotATime(query.value(1)))
            rows.append(Row { query.value(0), query.value(1) });
    }
    return rows;
}
