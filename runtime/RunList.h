#pragma once

#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <array>

class Recordset;

// The rest of today as the timer window sees it: the three parallel run arrays, whose position 1
// always describes the next bell, filled from the rows of the run-list query. Kept apart from
// the window so the fill, the due check and the countdown can be checked without one.
class RunList
{
public:
    static constexpr int Positions = 20;
    // Between the time and the message of a list item.
    static const QString ItemSeparator;
    // The caption while there is no next bell.
    static const QString NoTimesCaption;

    // Positions 1 to 20; any other position reads empty.
    const QString& RunTimes(int position) const;
    const QString& RunRawTimes(int position) const;
    const QString& RunMessages(int position) const;

    void clear();

    // Fills the arrays from `rows` (an open run-list record set: field 0 ta3, field 1 sw2) and
    // returns the list items, in query order. A row is listed when its time is at or after
    // `now` ("hhmmss"; equality counts) and after `rungThrough` (the last bell already rung
    // today, empty when none), so a bell rings once per scheduled time. Every listed row takes
    // the next position while there is one: the positions stay in step with the list items.
    // A row with no message text is a bell with an empty message. Rows past position 20 are
    // listed only; they reach the arrays on a later reload, since every ring reloads the list.
    // A stored time that is no time of day is not a bell and is not listed.
    QStringList fill(Recordset& rows, const QString& now, const QString& rungThrough = {});

    // Position 1 falls in the second `now`.
    bool isDue(const QString& now) const;
    // Position 1's second has gone by without being found due (suspend, clock step, stopped
    // tick): the bell is passed over rather than rung late.
    bool isPassed(const QString& now) const;

    // "hhmmss", 24-hour, six digits.
    static QString timeText(const QTime& time);
    // The time of day of a stored ta3 value (a time, a date and time, or their text); invalid
    // when the value is none.
    static QTime timeOfDay(const QVariant& stored);
    // A stored ta3 value as text, as the list and RunRawTimes hold it.
    static QString storedText(const QVariant& stored);
    // The list item of a row: the stored time, the separator, then the message if it has one.
    static QString itemText(const QVariant& stored, const QVariant& message);
    // Whether a stored sw2 value holds text.
    static bool holdsText(const QVariant& message);
    // The caption counting the whole minutes (seconds ignored) from `now` to the stored time
    // `rawTime`; NoTimesCaption when `rawTime` is empty or no time.
    static QString countdownText(const QString& rawTime, const QTime& now);

private:
    std::array<QString, Positions> m_times;
    std::array<QString, Positions> m_rawTimes;
    std::array<QString, Positions> m_messages;
};
