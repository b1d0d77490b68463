#include "schedule/StoredTime.h"

#include "schedule/Recordset.h"

#include <QDateTime>

namespace {
QTime timeFromText(const QString& stored)
{
    QString text = stored.trimmed();
    // A date and time keeps only its time of day.
    const int split = qMax(text.lastIndexOf(QLatin1Char(' ')), text.lastIndexOf(QLatin1Char('T')));
    if (split >= 0)
        text = text.mid(split + 1);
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

QString StoredTime::text(const QVariant& stored)
{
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
        if (!second.isValid())
            return first.isValid();
        return first.isValid() && first < second;
    });
}
