#pragma once

#include <QTime>
#include <QVariant>
#include <QVector>

class Connection;

// What a row's stored bell time (ta3) means: a time of day, the marker 1 that keeps the row
// without a bell, or neither ("25:61:00", "abc", a number), which the bell skips.
class StoredTime
{
public:
    // The time of day of a stored value: a time or a date and time, or their text ("07:30:00",
    // "7:30", a date before it ignored); an invalid time for anything else.
    static QTime timeOfDay(const QVariant& stored);
    static bool isMarker(const QVariant& stored);
    static bool isNotATime(const QVariant& stored) { return !isMarker(stored) && !timeOfDay(stored).isValid(); }

    struct Row
    {
        QVariant sequence; // sw1
        QVariant stored; // ta3
    };
    // The rows of a day's table whose stored time is neither a time nor the marker, in the order
    // of their sequence numbers. Raises AppError with the engine's text when the query fails.
    static QVector<Row> rowsNotTimes(const Connection& connection, qint16 slot);
};
