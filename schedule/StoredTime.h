#pragma once

#include <QString>
#include <QTime>
#include <QVariant>
#include <QVector>

class Connection;
class Recordset;

// A bell time as the timetable stores it in ta3: a time, a date and time, or their text in any
// of the forms a school's file may hold ("07:30:00", "7:30", " 09:00:00", "1899-12-30 13:45:00").
// The stored value is never rewritten; it is read as a time of day wherever the program compares
// or orders bells.
class StoredTime
{
public:
    // The time of day of a stored value; invalid when the value is none (the marker 1, a text
    // that is no time, nothing).
    static QTime timeOfDay(const QVariant& stored);
    // The marker 1, which keeps a row in its table without a bell.
    static bool isMarker(const QVariant& stored);
    // Neither a time nor the marker ("25:61:00", "abc", a number, nothing): the bell skips the row.
    static bool isNotATime(const QVariant& stored) { return !isMarker(stored) && !timeOfDay(stored).isValid(); }
    // The stored value as text, as lists show it.
    static QString text(const QVariant& stored);
    // Orders the rows of `rows` by the time of day in `column`, keeping the query's order among
    // equal times; rows whose value is no time go last. The current row becomes the first.
    static void sortByTimeOfDay(Recordset& rows, int column);

    struct Row
    {
        QVariant sequence; // sw1
        QVariant stored; // ta3
    };
    // The rows of a day's table whose stored time is not a time, in the order of their sequence
    // numbers. Raises AppError with the engine's text when the query fails.
    static QVector<Row> rowsNotTimes(const Connection& connection, qint16 slot);
};
