/*
 * Turns a day's stored rows into a time-ordered list of bells and answers questions about its
 * first entry. fill() normalises each stored time to six digits, leaves out what is past or
 * already rung and sorts the rest. isDue() and isPassed() then compare position 1 with the current
 * second, while dropThrough() removes bells by the same test that fill() lists them by. The
 * current time comes in as an argument, so the object reads no clock.
 */
#include "engine/RunList.h"

#include "schedule/Recordset.h"
#include "schedule/StoredTime.h"

#include <algorithm>

const QString RunList::ItemSeparator = QStringLiteral(" <  >  ");
const QString RunList::NoTimesCaption = QStringLiteral("لايوجد اوقات");

namespace {
const QString& none()
{
    static const QString empty;
    return empty;
}

// Listed: at or after now, and after the last bell rung that day.
bool ahead(const QString& time, const QString& now, const QString& rungThrough)
{
    // Plain text comparison gives the right order because the times are six zero-padded digits:
    // "080000" sorts before "130000". The strict second test keeps a bell rung at "080000" out
    // even while now is still "080000".
    return now <= time && (rungThrough.isEmpty() || rungThrough < time);
}
} // namespace

const QString& RunList::RunTimes(int position) const
{
    // Positions count from 1, the vector from 0: with 25 entries, position 20 reads index 19 and
    // position 21 reads empty.
    return position >= 1 && position <= qMin(Positions, int(m_entries.size())) ? m_entries.at(position - 1).time
                                                                               : none();
}

const QString& RunList::RunRawTimes(int position) const
{
    return position >= 1 && position <= qMin(Positions, int(m_entries.size())) ? m_entries.at(position - 1).rawTime
                                                                               : none();
}

const QString& RunList::RunMessages(int position) const
{
    return position >= 1 && position <= qMin(Positions, int(m_entries.size())) ? m_entries.at(position - 1).message
                                                                               : none();
}

QStringList RunList::items() const
{
    QStringList texts;
    texts.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        texts.append(entry.item);
    return texts;
}

void RunList::clear()
{
    m_entries.clear();
}

QStringList RunList::fill(Recordset& rows, const QString& now, const QString& rungThrough, QVector<Entry>* behind)
{
    clear();
    if (behind)
        behind->clear();
    const auto byTime = [](const Entry& a, const Entry& b) { return a.time < b.time; };
    const long count = rows.RecordCount();
    // Reading starts at the record the set stands on, so the caller must pass it at its first row.
    for (long row = 0; row < count; ++row) {
        const QVariant stored = rows.Fields(0).Value;
        const QVariant message = rows.Fields(1).Value;
        const QTime time = StoredTime::timeOfDay(stored);
        if (time.isValid()) {
            const QString t = timeText(time);
            const Entry entry { t, StoredTime::text(stored), holdsText(message) ? message.toString() : QString(),
                                itemText(stored, message) };
            // With now "090000" and rungThrough "080000", a bell at "100000" is listed, "083000"
            // goes to behind, and "080000" goes to neither.
            if (ahead(t, now, rungThrough))
                m_entries.append(entry);
            else if (behind && t < now && (rungThrough.isEmpty() || rungThrough < t))
                behind->append(entry);
        }
        rows.MoveNext();
    }
    std::stable_sort(m_entries.begin(), m_entries.end(), byTime);
    if (behind)
        std::stable_sort(behind->begin(), behind->end(), byTime);
    return items();
}

QVector<RunList::Entry> RunList::dropThrough(const QString& now, const QString& rungThrough)
{
    QVector<Entry> dropped;
    QVector<Entry> kept;
    // Both lists keep the sorted order, so no new sort is needed; bells that share the rungThrough
    // time leave together.
    for (const Entry& entry : std::as_const(m_entries))
        (ahead(entry.time, now, rungThrough) ? kept : dropped).append(entry);
    m_entries = kept;
    return dropped;
}

bool RunList::isDue(const QString& now) const
{
    return !RunTimes(1).isEmpty() && RunTimes(1) == now;
}

bool RunList::isPassed(const QString& now) const
{
    // The empty test matters: an empty text sorts before any time, so a list with no bells would
    // otherwise count as passed.
    return !RunTimes(1).isEmpty() && RunTimes(1) < now;
}

QString RunList::timeText(const QTime& time)
{
    // As toString("HHmmss"), without reading a format on every tick.
    if (!time.isValid())
        return QString();
    // 08:05:09 gives 0, 8, 0, 5, 0, 9 and so "080509".
    const int digits[] = { time.hour() / 10,   time.hour() % 10,   time.minute() / 10,
                           time.minute() % 10, time.second() / 10, time.second() % 10 };
    QString text(6, Qt::Uninitialized);
    for (int i = 0; i < 6; ++i)
        text[i] = QLatin1Char(char('0' + digits[i]));
    return text;
}

QString RunList::shownTime(const QString& time)
{
    const bool sixDigits = time.size() == 6 && std::all_of(time.begin(), time.end(), [](QChar c) {
                               return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                           });
    return sixDigits ? QStringLiteral("%1:%2:%3").arg(time.left(2), time.mid(2, 2), time.right(2)) : time;
}

bool RunList::holdsText(const QVariant& message)
{
    return !message.isNull() && message.canConvert<QString>();
}

QString RunList::itemText(const QVariant& stored, const QVariant& message)
{
    return StoredTime::text(stored) + ItemSeparator + (holdsText(message) ? message.toString() : QString());
}

QString RunList::countdownText(const QString& rawTime, const QTime& now)
{
    const QTime next = StoredTime::timeOfDay(rawTime);
    if (rawTime.isEmpty() || !next.isValid())
        return NoTimesCaption;
    // From 12:59:50 to 13:00:00 this is 780 - 779 = 1, though only ten seconds remain; a time
    // already past gives a negative count.
    const int minutes = (next.hour() * 60 + next.minute()) - (now.hour() * 60 + now.minute());
    return QStringLiteral(" باقي ") + QString::number(minutes) + QStringLiteral("  دقيقة  ")
        + QStringLiteral("على نهاية الحصة");
}
