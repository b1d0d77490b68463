#pragma once

#include "schedule/CalendarStore.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// Holiday calendars in iCalendar (.ics) form, as ministries and districts publish them: read into
// days (all-day events and ranges, timed events by their own dates, recurring ones by their
// occurrences in the coming year) and written from the school's calendar. The parsing is
// libical's; this class only turns its events into days and says, in Arabic and with the line,
// why a file cannot be taken. A file is taken whole or not at all.
class IcsCalendar
{
public:
    struct Event
    {
        QDate first;
        QDate last;
        QString summary;
        // The line of the event's BEGIN:VEVENT, for messages.
        int line = 0;
        // Written by this program for a day of a special timetable: the timetable's name.
        QString timetable;
    };

    struct Read
    {
        QList<Event> events;
        // Why the file cannot be taken (Arabic, with its line); empty when it can.
        QString error;
    };

    // A recurring event's occurrences are taken up to this many days after `today`.
    static constexpr int RecurrenceDays = 366;

    static Read parse(const QByteArray& text, const QDate& today);
    static Read readFile(const QString& path, const QDate& today);

    // The entries as one calendar, each a whole-day event from its first day to its last; the
    // summary is the note (or what the day is), and a special day names its timetable. Written
    // alike for alike entries, so that a file read in and written out again is the same file.
    static QByteArray write(const QList<CalendarStore::Entry>& entries,
                            const QList<CalendarStore::Timetable>& timetables);
};
