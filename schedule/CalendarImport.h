#pragma once

#include "schedule/CalendarStore.h"
#include "schedule/IcsCalendar.h"

#include <QList>
#include <QString>

// A holiday calendar taken into the school's calendar: first what it would add and what it
// leaves out because those days are already taken (by a stored entry or an earlier event of
// the same file), then the additions in one transaction. Widget-free, so the settings window
// and the administrator's command line take a file alike.
class CalendarImport
{
public:
    struct Item
    {
        CalendarStore::Entry entry;
        int line = 0;
        // Why it is left out (Arabic); empty for an entry to add.
        QString reason;
    };

    struct Plan
    {
        QList<Item> added;
        QList<Item> left;
        // Why nothing can be taken (the file's own fault); empty otherwise.
        QString error;
    };

    static Plan plan(const IcsCalendar::Read& read, const CalendarStore& store);
    // What the plan will do, in Arabic lines, with dates in `reckoning`.
    static QString describe(const Plan& plan, CalendarDate::Reckoning reckoning);
    // Adds the plan's entries in one transaction; empty when done, else why nothing was added.
    static QString apply(const Plan& plan, CalendarStore& store, CalendarDate::Reckoning reckoning);
};
