/*
 * Turns the rows of a record set into list items and three parallel arrays, then answers from
 * position 1 whether a bell is due or passed. Times become six-digit text, and every comparison
 * with the clock is made on that text. The stored form is kept beside it for display and for the
 * countdown, which parses it again. The answers follow the last fill() or clear(); nothing here
 * reads the clock itself.
 */
#include "runtime/RunList.h"

#include "schedule/Recordset.h"

#include <QDateTime>

const QString RunList::ItemSeparator = QStringLiteral(" <  >  ");
const QString RunList::NoTimesCaption = QStringLiteral("لايوجد اوقات");

namespace {
const QString& at(const std::array<QString, RunList::Positions>& array, int position)
{
    // A static empty string, so that a reference can be returned for a position out of range too.
    // A reference to an array element changes its text with the next clear() or fill(); copy it to
    // keep it longer.
    static const QString none;
    return position >= 1 && position <= RunList::Positions ? array[static_cast<size_t>(position - 1)] : none;
}

QTime timeFromText(const QString& stored)
{
    // Trimmed before the split: a trailing blank would otherwise count as the last separator and
    // leave no text to parse.
    QString text = stored.trimmed();
    // A date and time keeps only its time of day.
    const int split = qMax(text.lastIndexOf(QLatin1Char(' ')), text.lastIndexOf(QLatin1Char('T')));
    if (split >= 0)
        text = text.mid(split + 1);
    // The first format that fits the whole text wins, and absent seconds read as zero: "7:30"
    // fails down to "H:mm" and gives 07:30:00.
    static const char* const formats[] = { "HH:mm:ss", "H:mm:ss", "HH:mm:ss.zzz", "H:mm:ss.zzz", "HH:mm", "H:mm" };
    for (const char* format : formats) {
        const QTime time = QTime::fromString(text, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return {};
}
} // namespace

const QString& RunList::RunTimes(int position) const
{
    return at(m_times, position);
}

const QString& RunList::RunRawTimes(int position) const
{
    return at(m_rawTimes, position);
}

const QString& RunList::RunMessages(int position) const
{
    return at(m_messages, position);
}

void RunList::clear()
{
    for (int i = 0; i < Positions; ++i) {
        m_times[static_cast<size_t>(i)].clear();
        m_rawTimes[static_cast<size_t>(i)].clear();
        m_messages[static_cast<size_t>(i)].clear();
    }
}

QStringList RunList::fill(Recordset& rows, const QString& now, const QString& rungThrough)
{
    clear();
    QStringList items;
    // The next free position, counted from 1; it stops at Positions + 1 once the arrays are full.
    // Reading begins at the row the record set stands on, since nothing here moves it to the
    // first.
    int p = 1;
    const long count = rows.RecordCount();
    for (long row = 0; row < count; ++row) {
        const QVariant stored = rows.Fields(0).Value;
        const QVariant message = rows.Fields(1).Value;
        const QTime time = timeOfDay(stored);
        if (time.isValid()) {
            const QString t = timeText(time);
            // Text order equals time order because the digits are zero-padded: "073000" sorts
            // before "101500". With `now` and `rungThrough` both "073000", a row at 07:30:00 is
            // dropped, while with `rungThrough` empty it is listed.
            if (now <= t && (rungThrough.isEmpty() || rungThrough < t)) {
                items.append(itemText(stored, message));
                if (p <= Positions) {
                    const auto i = static_cast<size_t>(p - 1);
                    m_times[i] = t;
                    m_rawTimes[i] = storedText(stored);
                    m_messages[i] = holdsText(message) ? message.toString() : QString();
                    ++p;
                }
            }
        }
        // Outside the conditions, so a row that is skipped still moves the record set on.
        rows.MoveNext();
    }
    return items;
}

bool RunList::isDue(const QString& now) const
{
    return !RunTimes(1).isEmpty() && RunTimes(1) == now;
}

bool RunList::isPassed(const QString& now) const
{
    // The empty check matters: an empty string sorts before every time and would read as a passed
    // bell.
    return !RunTimes(1).isEmpty() && RunTimes(1) < now;
}

QString RunList::timeText(const QTime& time)
{
    return time.toString(QStringLiteral("HHmmss"));
}

QTime RunList::timeOfDay(const QVariant& stored)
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

QString RunList::storedText(const QVariant& stored)
{
    if (stored.typeId() == QMetaType::QTime)
        return stored.toTime().toString(QStringLiteral("HH:mm:ss"));
    if (stored.typeId() == QMetaType::QDateTime)
        return stored.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    // Stored text is returned unchanged, with a date if it has one; timeOfDay() cuts that off when
    // the text is parsed again.
    return stored.toString();
}

bool RunList::holdsText(const QVariant& message)
{
    return !message.isNull() && message.canConvert<QString>();
}

QString RunList::itemText(const QVariant& stored, const QVariant& message)
{
    return storedText(stored) + ItemSeparator + (holdsText(message) ? message.toString() : QString());
}

QString RunList::countdownText(const QString& rawTime, const QTime& now)
{
    const QTime next = timeOfDay(rawTime);
    if (rawTime.isEmpty() || !next.isValid())
        return NoTimesCaption;
    // From 07:30:50 to 07:45:10 this gives 465 - 450 = 15 minutes.
    const int minutes = (next.hour() * 60 + next.minute()) - (now.hour() * 60 + now.minute());
    return QStringLiteral(" باقي ") + QString::number(minutes) + QStringLiteral("  دقيقة  ")
        + QStringLiteral("على نهاية الحصة");
}
