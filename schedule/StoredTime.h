#pragma once

#include <QString>
#include <QTime>
#include <QVariant>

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
    // The stored value as text, as lists show it.
    static QString text(const QVariant& stored);
    // Orders the rows of `rows` by the time of day in `column`, keeping the query's order among
    // equal times; rows whose value is no time go last. The current row becomes the first.
    static void sortByTimeOfDay(Recordset& rows, int column);
};
