/*
 * Sorts the events of a calendar that was read into those that can be added and those left out
 * with a reason, then shows or carries out the result. plan() reads the store and writes nothing;
 * describe() and apply() work from the Plan it returns. An error in the Plan stops both of them,
 * and apply() hands the added entries to the store as one list.
 */
#include "schedule/CalendarImport.h"

#include <QStringList>

namespace {
bool overlaps(const CalendarStore::Entry& a, const CalendarStore::Entry& b)
{
    // Both ends are inclusive: days 1 to 3 and 3 to 5 overlap, because they share day 3.
    return a.first <= b.last && b.first <= a.last;
}

QString noted(const CalendarStore::Entry& entry)
{
    return entry.note.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(entry.note);
}
} // namespace

CalendarImport::Plan CalendarImport::plan(const IcsCalendar::Read& read, const CalendarStore& store)
{
    Plan plan;
    plan.error = read.error;
    if (!plan.error.isEmpty())
        return plan;
    const QList<CalendarStore::Entry> stored = store.entries();
    const QList<CalendarStore::Timetable> timetables = store.timetables();
    for (const IcsCalendar::Event& event : read.events) {
        Item item;
        item.line = event.line;
        item.entry.first = event.first;
        item.entry.last = event.last;
        // Cut here so that a long summary does not make checkEntry refuse the note, which would
        // turn down the whole import.
        item.entry.note = event.summary.left(CalendarStore::NoteLength);
        if (!event.timetable.isEmpty()) {
            for (const CalendarStore::Timetable& timetable : timetables) {
                if (timetable.name == event.timetable) {
                    item.entry.kind = CalendarStore::Kind::Special;
                    item.entry.timetable = timetable.id;
                }
            }
            if (item.entry.kind != CalendarStore::Kind::Special)
                item.reason = QStringLiteral("الجدول الخاص «%1» غير موجود في هذا الملف").arg(event.timetable);
        }
        for (const CalendarStore::Entry& entry : stored) {
            // The first reason found is kept, so a missing timetable is reported ahead of any
            // overlap.
            if (item.reason.isEmpty() && overlaps(item.entry, entry))
                item.reason
                    = QStringLiteral("يتداخل مع أيام مسجلة: %1%2")
                          .arg(CalendarStore::daysText(entry, CalendarDate::Reckoning::Gregorian), noted(entry));
        }
        // Compared with the added events alone: one that was left out holds no days, so a later
        // event may still take them.
        for (const Item& earlier : std::as_const(plan.added)) {
            if (item.reason.isEmpty() && overlaps(item.entry, earlier.entry))
                item.reason = QStringLiteral("يتداخل مع حدث قبله في الملف (السطر %1)").arg(earlier.line);
        }
        (item.reason.isEmpty() ? plan.added : plan.left).append(item);
    }
    return plan;
}

QString CalendarImport::describe(const Plan& plan, CalendarDate::Reckoning reckoning)
{
    if (!plan.error.isEmpty())
        return plan.error;
    QStringList lines;
    lines.append(QStringLiteral("سيضاف %1 من الأيام:").arg(plan.added.size()));
    for (const Item& item : plan.added)
        lines.append(QStringLiteral("  + %1%2").arg(CalendarStore::daysText(item.entry, reckoning), noted(item.entry)));
    if (!plan.left.isEmpty()) {
        lines.append(QStringLiteral("ولن يضاف %1:").arg(plan.left.size()));
        for (const Item& item : plan.left)
            lines.append(QStringLiteral("  - %1%2 (السطر %3): %4")
                             .arg(CalendarStore::daysText(item.entry, reckoning), noted(item.entry))
                             .arg(item.line)
                             .arg(item.reason));
    }
    return lines.join(QLatin1Char('\n'));
}

QString CalendarImport::apply(const Plan& plan, CalendarStore& store, CalendarDate::Reckoning reckoning)
{
    if (!plan.error.isEmpty())
        return plan.error;
    QList<CalendarStore::Entry> entries;
    for (const Item& item : plan.added)
        entries.append(item.entry);
    // addEntries checks the entries again inside its transaction, so days taken since the plan was
    // made refuse the whole list. The ids it fills in stay in this local copy.
    return store.addEntries(&entries, reckoning);
}
