#pragma once

#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVector>

class Recordset;

// The rest of today as the timer window sees it: the listed bells in the order of their times
// of day, and the three parallel run arrays (positions 1 to 20 of that order), whose position 1
// always describes the next bell. Kept apart from the window so the fill, the due check and the
// countdown can be checked without one.
class RunList
{
public:
    static constexpr int Positions = 20;
    // Between the time and the message of a list item.
    static const QString ItemSeparator;
    // The caption while there is no next bell.
    static const QString NoTimesCaption;

    // One listed bell.
    struct Entry
    {
        QString time; // "hhmmss"
        QString rawTime; // the stored ta3 value as text
        QString message;
        QString item; // as List1 shows it
    };

    // Positions 1 to 20; any other position reads empty.
    const QString& RunTimes(int position) const;
    const QString& RunRawTimes(int position) const;
    const QString& RunMessages(int position) const;

    // Every listed bell, position 1 first; rows past position 20 are listed only.
    const QVector<Entry>& entries() const { return m_entries; }
    QStringList items() const;

    void clear();

    // Fills the list from `rows` (an open run-list record set: field 0 ta3, field 1 sw2) and
    // returns the list items. Rows are ordered by their time of day whatever the form of the
    // stored text, so "8:00:00" comes before "13:00:00"; rows of one time keep the query's
    // order. A row is listed when its time is at or after `now` ("hhmmss"; equality counts) and
    // after `rungThrough` (the last bell already rung that day, empty when none), so a bell
    // rings once per scheduled time. A row with no message text is a bell with an empty message.
    // A stored time that is no time of day is not a bell and is not listed. The rows before `now`
    // and after `rungThrough` go to `behind` when it is given, in the order of their times.
    QStringList fill(Recordset& rows, const QString& now, const QString& rungThrough = {},
                     QVector<Entry>* behind = nullptr);

    // Takes out the bells before `now` or at or before `rungThrough`, as a reload at `now` would
    // leave them out, and returns them; later bells move up to position 1 on.
    QVector<Entry> dropThrough(const QString& now, const QString& rungThrough = {});

    // Position 1 falls in the second `now`.
    bool isDue(const QString& now) const;
    // Position 1's second has gone by without being found due (suspend, clock step, stopped
    // tick): the bell is passed over rather than rung late.
    bool isPassed(const QString& now) const;

    // "hhmmss", 24-hour, six digits.
    static QString timeText(const QTime& time);
    // A bell's "hhmmss" as people read it, hh:mm:ss; any other text as it is.
    static QString shownTime(const QString& time);
    // The list item of a row: the stored time, the separator, then the message if it has one.
    static QString itemText(const QVariant& stored, const QVariant& message);
    // Whether a stored sw2 value holds text.
    static bool holdsText(const QVariant& message);
    // The caption counting the whole minutes (seconds ignored) from `now` to the stored time
    // `rawTime`; NoTimesCaption when `rawTime` is empty or no time.
    static QString countdownText(const QString& rawTime, const QTime& now);

private:
    QVector<Entry> m_entries;
};
