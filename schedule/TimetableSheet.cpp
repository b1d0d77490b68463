/*
 * Gathers the text of one printed page from the timetable file: bell columns from BellTable and,
 * for the week and a special timetable, a list from CalendarStore. The three builders share
 * columnOf() for the bells, printedOn() for the subtitle and withNote() for list lines. Every text
 * is made ready here, so the drawing needs no access to the database. The printing date is passed
 * in rather than read from a clock, and for the week it also fixes which school year is listed.
 */
#include "schedule/TimetableSheet.h"

#include "schedule/BellTable.h"
#include "schedule/CalendarStore.h"
#include "schedule/Connection.h"
#include "schedule/DaySlots.h"

const QString TimetableSheet::NoBells = QStringLiteral("لا أجراس");

namespace {
TimetableSheet::Column columnOf(const Connection& connection, const BellTable& table, const QString& heading)
{
    TimetableSheet::Column column;
    column.heading = heading;
    // Keeps the order in which BellTable hands out the bells. A table without bells gives a column
    // with a heading and an empty list, not a missing column.
    for (const BellTable::Row& row : table.bells(connection))
        column.bells.append({ BellTable::timeText(row.stored), row.message.toString().trimmed() });
    return column;
}

QString printedOn(const QDate& printed)
{
    // Both calendars are always printed here, whatever reckoning the caller chose for the lists.
    return QStringLiteral("طبع في %1 الموافق %2")
        .arg(CalendarDate::labelled(printed, CalendarDate::Reckoning::Hijri),
             CalendarDate::labelled(printed, CalendarDate::Reckoning::Gregorian));
}

QString withNote(const QString& text, const QString& note)
{
    return note.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, note);
}
} // namespace

QDate TimetableSheet::schoolYearFirst(const QDate& date)
{
    // August to December belong to the year that starts in the same calendar year: 15 October 2024
    // gives 1 August 2024, and 15 March 2025 gives 1 August 2024 too.
    return QDate(date.month() >= 8 ? date.year() : date.year() - 1, 8, 1);
}

QDate TimetableSheet::schoolYearLast(const QDate& date)
{
    // One day before the next year's start: from 1 August 2024 to 1 August 2025, less a day, is 31
    // July 2025.
    return schoolYearFirst(date).addYears(1).addDays(-1);
}

TimetableSheet TimetableSheet::week(const Connection& connection, const QDate& printed,
                                    CalendarDate::Reckoning reckoning)
{
    TimetableSheet sheet;
    sheet.title = QStringLiteral("جدول أجراس الأسبوع");
    sheet.subtitle = printedOn(printed);
    // Saturday first: the school week as the settings window's chooser lists it.
    for (const qint16 slot : { 6, 5, 4, 3, 2, 1, 0 })
        sheet.columns.append(columnOf(connection, BellTable::day(slot), DaySlots::plainName(slot)));

    const QDate first = schoolYearFirst(printed);
    const QDate last = schoolYearLast(printed);
    sheet.listHeading = QStringLiteral("أيام العطل والأيام الخاصة في العام الدراسي (من %1 الى %2)")
                            .arg(CalendarDate::labelled(first, reckoning), CalendarDate::labelled(last, reckoning));
    const CalendarStore calendar(connection);
    for (const CalendarStore::Entry& entry : calendar.entries()) {
        // Skips an entry only when it lies wholly outside the year. One that begins on 28 July and
        // ends on 3 August overlaps both years, so it is listed in each, with its full span.
        if (entry.last < first || entry.first > last)
            continue;
        const QString days = CalendarStore::daysText(entry, reckoning);
        // A day off has no timetable to look up, so it is finished here.
        if (entry.kind == CalendarStore::Kind::DayOff) {
            sheet.list.append(withNote(QStringLiteral("%1: عطلة، لا يقرع الجرس").arg(days), entry.note));
            continue;
        }
        // The entry holds only the timetable's id, which may no longer exist. The line then says
        // that the ordinary weekday timetable applies, instead of dropping the day.
        const std::optional<CalendarStore::Timetable> special = calendar.timetable(entry.timetable);
        sheet.list.append(withNote(special
                                       ? QStringLiteral("%1: الجدول الخاص «%2»").arg(days, special->name)
                                       : QStringLiteral("%1: جدول يوم الأسبوع (الجدول الخاص لم يعد موجودا)").arg(days),
                                   entry.note));
    }
    // An explicit sentence shows the reader that the list is empty on purpose.
    if (sheet.list.isEmpty())
        sheet.list.append(QStringLiteral("لا عطل ولا أيام خاصة مسجلة في هذا العام."));
    return sheet;
}

TimetableSheet TimetableSheet::day(const Connection& connection, qint16 slot, const QDate& printed,
                                   CalendarDate::Reckoning reckoning)
{
    // A single day has no list of dates, the one place where the other builders use the reckoning.
    Q_UNUSED(reckoning)
    TimetableSheet sheet;
    sheet.landscape = false;
    sheet.title = QStringLiteral("جدول أجراس يوم %1").arg(DaySlots::plainName(slot));
    sheet.subtitle = printedOn(printed);
    sheet.columns.append(columnOf(connection, BellTable::day(slot), DaySlots::plainName(slot)));
    return sheet;
}

TimetableSheet TimetableSheet::special(const Connection& connection, qint64 timetable, const QDate& printed,
                                       CalendarDate::Reckoning reckoning)
{
    TimetableSheet sheet;
    const CalendarStore calendar(connection);
    const std::optional<CalendarStore::Timetable> found = calendar.timetable(timetable);
    // Returned before any field is set, so the empty title is the caller's sign that nothing can
    // be printed.
    if (!found)
        return sheet;
    sheet.landscape = false;
    sheet.title = QStringLiteral("الجدول الخاص «%1»").arg(found->name);
    sheet.subtitle = printedOn(printed);
    sheet.columns.append(columnOf(connection, BellTable::special(timetable), found->name));
    sheet.listHeading = QStringLiteral("الأيام التي يقرع فيها");
    for (const CalendarStore::Entry& entry : calendar.entries()) {
        // The kind is tested along with the id, so a day off is left out whatever its timetable
        // field holds. Unlike the week's list, this one is not limited to a school year.
        if (entry.kind == CalendarStore::Kind::Special && entry.timetable == timetable)
            sheet.list.append(withNote(CalendarStore::daysText(entry, reckoning), entry.note));
    }
    if (sheet.list.isEmpty())
        sheet.list.append(QStringLiteral("لم يحدد له يوم في التقويم بعد."));
    return sheet;
}
