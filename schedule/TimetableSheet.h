#pragma once

#include "schedule/CalendarDate.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Connection;

// What one printed page of bells says, read from the timetable file: a title, one column of bells
// per table (the week's seven days from Saturday, or one day, or one special timetable) and a list
// below them (the school year's days off and special days, or the days that ring the special
// timetable). The page's drawing (SheetPainter) only lays this out.
class TimetableSheet
{
public:
    struct Bell
    {
        QString time;
        QString message;
    };

    struct Column
    {
        QString heading;
        QList<Bell> bells;
    };

    // What a column without bells says.
    static const QString NoBells;

    QString title;
    // The date it was printed, in both reckonings.
    QString subtitle;
    QList<Column> columns;
    QString listHeading;
    QStringList list;
    // The week lies across an A4 page; one table stands on it.
    bool landscape = true;

    // Reads raise AppError with the engine's text, as every read of the timetable file does.
    // `printed` is the day of printing: it dates the page and chooses the school year listed.
    static TimetableSheet week(const Connection& connection, const QDate& printed, CalendarDate::Reckoning reckoning);
    static TimetableSheet day(const Connection& connection, qint16 slot, const QDate& printed,
                              CalendarDate::Reckoning reckoning);
    // An empty title when the special timetable is gone.
    static TimetableSheet special(const Connection& connection, qint64 timetable, const QDate& printed,
                                  CalendarDate::Reckoning reckoning);

    // The school year that holds `date`: 1 August to 31 July. Schools start their year in late
    // August and end it by July, so every day off of one year falls inside.
    static QDate schoolYearFirst(const QDate& date);
    static QDate schoolYearLast(const QDate& date);
};
