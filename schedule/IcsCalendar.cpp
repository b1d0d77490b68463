/*
 * Turns iCalendar text into day ranges and writes the school's entries back as iCalendar text.
 * Reading goes from readFile to parse, which lets libical build the component tree and then walks
 * its events, reducing each to a first and last day through dateOf and lastDayOf. A recurring
 * event is expanded into one range per occurrence. The first event that cannot be used ends the
 * reading with a message naming its line. Writing builds the text by hand, and its end dates and
 * timetable property are the ones the reading side undoes.
 */
#include "schedule/IcsCalendar.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTimeZone>

#include <libical/ical.h>

#include <memory>

namespace {
// The property that carries a special day's timetable name: write puts it in and timetableOf looks
// for it, so both must keep the same spelling.
const char* const TimetableProperty = "X-ZORVAT-TIMETABLE";
// A file from anywhere can be of any size; a school's holidays fit easily.
constexpr qint64 LargestFile = 4 * 1024 * 1024;
// Caps how many events one rule may add, since a rule repeating within the day could give
// thousands before its last date.
constexpr int MostOccurrences = 400;

// Lets unique_ptr free a whole libical tree. The event and property pointers taken from that tree
// are borrowed and must not outlive it.
struct ComponentFree
{
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// The reason is put in last, so a percent sign within it is not taken for a place marker.
QString lineError(int line, const QString& why)
{
    return QStringLiteral("السطر %1: %2").arg(line).arg(why);
}

// The date an event's time names: a date as it is, a time in its own zone as written there, a
// UTC time on this machine's clock.
QDate dateOf(const icaltimetype& time)
{
    // A missing time gives an invalid date, which callers test with isValid. Numbers that form no
    // real day do the same through QDate.
    if (icaltime_is_null_time(time))
        return {};
    const QDate date(time.year, time.month, time.day);
    if (time.is_date || !icaltime_is_utc(time))
        return date;
    // The day can change here: 22:00 UTC on 1 January is 01:00 on 2 January where the clock is
    // three hours ahead.
    return QDateTime(date, QTime(time.hour, time.minute, time.second), QTimeZone::utc()).toLocalTime().date();
}

// The last day an event covers: the day before an end that is a date, or a time at midnight.
QDate lastDayOf(const icaltimetype& start, const icaltimetype& end)
{
    // An event without an end covers its first day only.
    const QDate first = dateOf(start);
    if (icaltime_is_null_time(end))
        return first;
    QDate last = dateOf(end);
    // A date as end is the first day no longer covered: start 1 January with end 3 January gives 2
    // January as the last day. An end at 00:00:00 is treated alike, while one at 10:00 on 3
    // January keeps the 3rd.
    const bool exclusive = end.is_date || (end.hour == 0 && end.minute == 0 && end.second == 0);
    // An end on the start day is not moved back, so the range keeps at least one day.
    if (exclusive && last > first)
        last = last.addDays(-1);
    // An end before the start falls back to the start. So does an invalid end, because an invalid
    // QDate compares lower than a valid one.
    return last < first ? first : last;
}

// The lines on which events begin, in order, in the file's own (unfolded) line numbers.
QList<int> eventLines(const QByteArray& text)
{
    QList<int> lines;
    const QList<QByteArray> all = text.split('\n');
    for (int i = 0; i < all.size(); ++i) {
        // trimmed drops the carriage return that splitting at the line feed leaves behind, and
        // toUpper accepts the keyword in either case.
        if (all.at(i).trimmed().toUpper() == "BEGIN:VEVENT")
            lines.append(i + 1);
    }
    return lines;
}

// Gives an empty text when the event has no summary, which parse uses to leave the name out of its
// messages.
QString summaryOf(icalcomponent* event)
{
    const char* summary = icalcomponent_get_summary(event);
    return summary ? QString::fromUtf8(summary).trimmed() : QString();
}

// Walks the event's X- properties, since other programs add their own, and takes the first with
// the exact name. An event without it gives an empty text.
QString timetableOf(icalcomponent* event)
{
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
        if (qstrcmp(icalproperty_get_x_name(p), TimetableProperty) == 0)
            return QString::fromUtf8(icalproperty_get_x(p)).trimmed();
    }
    return {};
}

// libical's notes of what it could not read in the event; empty when none.
QString errorsOf(icalcomponent* event)
{
    // The loop returns on its first pass, so only the first note reaches the message.
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_XLICERROR_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_XLICERROR_PROPERTY))
        return QString::fromUtf8(icalproperty_get_xlicerror(p));
    return {};
}

// The basic date form without separators: 5 March 2025 becomes 20250305.
QByteArray icsDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// Text as a property value: backslash, semicolon, comma and line ends escaped, lines folded at
// 75 octets without cutting a character.
QByteArray property(const QByteArray& name, const QString& value)
{
    QString escaped = value;
    // Backslashes go first. Done later, this step would double the ones added for semicolons,
    // commas and line ends.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char(';'), QStringLiteral("\\;"));
    escaped.replace(QLatin1Char(','), QStringLiteral("\\,"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    const QByteArray line = name + ':' + escaped.toUtf8();
    QByteArray out;
    int width = 0;
    for (int i = 0; i < line.size(); ++i) {
        const char c = line.at(i);
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so a fold is allowed only before
        // a byte that starts one.
        const bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (starts && width >= 74) {
            out += "\r\n ";
            // The space that opens a continued line counts towards its width. An ASCII line
            // therefore breaks after 74 characters, and the next holds the space and 73 more.
            width = 1;
        }
        out += c;
        ++width;
    }
    return out + "\r\n";
}
} // namespace

IcsCalendar::Read IcsCalendar::readFile(const QString& path, const QDate& today)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { {}, QStringLiteral("تعذر فتح الملف %1: %2").arg(path, file.errorString()) };
    // The size is checked before readAll, so an oversized file is refused without being loaded
    // into memory.
    if (file.size() > LargestFile)
        return { {}, QStringLiteral("الملف %1 أكبر من أن يكون تقويم عطل.").arg(path) };
    return parse(file.readAll(), today);
}

IcsCalendar::Read IcsCalendar::parse(const QByteArray& text, const QDate& today)
{
    Read read;
    QByteArray body = text;
    // A UTF-8 byte order mark would make the first line differ from BEGIN:VCALENDAR. Removing it
    // takes out no line end, so line numbers stay right.
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    const QList<QByteArray> lines = body.split('\n');
    int firstLine = 0;
    while (firstLine < lines.size() && lines.at(firstLine).trimmed().isEmpty())
        ++firstLine;
    // The size test must come first: a text of blank lines only leaves firstLine one past the end.
    if (firstLine == lines.size() || lines.at(firstLine).trimmed().toUpper() != "BEGIN:VCALENDAR") {
        read.error = lineError(firstLine + 1,
                               QStringLiteral("الملف ليس ملف تقويم iCalendar: يبدأ ملف التقويم بالسطر "
                                              "BEGIN:VCALENDAR."));
        return read;
    }
    // A broken line is noted in the event (X-LIC-ERROR), never the end of the program.
    icalerror_set_errors_are_fatal(0);
    // The parser takes a C string, so body must be terminated, which constData ensures. The
    // returned tree is owned here and freed on each return below.
    Component calendar(icalparser_parse_string(body.constData()));
    if (!calendar || icalcomponent_isa(calendar.get()) != ICAL_VCALENDAR_COMPONENT) {
        read.error = lineError(firstLine + 1, QStringLiteral("الملف ليس ملف تقويم iCalendar يمكن قراءته."));
        return read;
    }
    const QList<int> starts = eventLines(body);
    int index = 0;
    for (icalcomponent* event = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar.get(), ICAL_VEVENT_COMPONENT), ++index) {
        const int line = index < starts.size() ? starts.at(index) : 0;
        const QString summary = summaryOf(event);
        const QString named = summary.isEmpty() ? QString() : QStringLiteral(" «%1»").arg(summary);
        const icaltimetype start = icalcomponent_get_dtstart(event);
        // Events already gathered stay in read when an error is returned, so a caller has to look
        // at error before using them.
        if (icaltime_is_null_time(start) || !dateOf(start).isValid()) {
            const QString why = errorsOf(event);
            read.error = lineError(line,
                                   QStringLiteral("الحدث%1 بلا تاريخ بداية مفهوم (DTSTART)%2.")
                                       .arg(named, why.isEmpty() ? QString() : QStringLiteral(": ") + why));
            return read;
        }
        const icaltimetype end = icalcomponent_get_dtend(event);
        Event made { dateOf(start), lastDayOf(start, end), summary, line, timetableOf(event) };
        const int span = static_cast<int>(made.first.daysTo(made.last));
        // span is the last day minus the first, one less than the days covered. A range of exactly
        // LongestRangeDays passes, and one day more is refused.
        if (span >= CalendarStore::LongestRangeDays) {
            read.error = lineError(line,
                                   QStringLiteral("الحدث%1 من %2 الى %3 أطول من %4 يوما.")
                                       .arg(named, made.first.toString(QStringLiteral("yyyy/MM/dd")),
                                            made.last.toString(QStringLiteral("yyyy/MM/dd")))
                                       .arg(CalendarStore::LongestRangeDays));
            return read;
        }
        icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
        if (!rule) {
            read.events.append(made);
            continue;
        }
        // A holiday that comes back (a national day each year): its days from its start up to
        // a year from today, each occurrence as long as the first.
        const QDate until = qMax(today, made.first).addDays(RecurrenceDays);
        icalrecur_iterator* occurrences = icalrecur_iterator_new(icalproperty_get_rrule(rule), start);
        if (!occurrences) {
            read.error = lineError(line, QStringLiteral("قاعدة تكرار الحدث%1 غير مفهومة (RRULE).").arg(named));
            return read;
        }
        int count = 0;
        for (icaltimetype next = icalrecur_iterator_next(occurrences);
             !icaltime_is_null_time(next) && count < MostOccurrences;
             next = icalrecur_iterator_next(occurrences), ++count) {
            // Occurrences come in time order, so the first one past the limit ends the loop.
            // Leaving by break still reaches the free call below.
            const QDate first = dateOf(next);
            if (!first.isValid() || first > until)
                break;
            read.events.append({ first, first.addDays(span), summary, line, made.timetable });
        }
        icalrecur_iterator_free(occurrences);
    }
    return read;
}

QByteArray IcsCalendar::write(const QList<CalendarStore::Entry>& entries,
                              const QList<CalendarStore::Timetable>& timetables)
{
    QByteArray out
        = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Zorvat//School calendar//AR\r\nCALSCALE:GREGORIAN\r\n";
    for (const CalendarStore::Entry& entry : entries) {
        // An entry without a valid last day is a single day.
        const QDate last = entry.last.isValid() ? entry.last : entry.first;
        QString timetable;
        // The name stays empty for a day off, or when no timetable has the entry's id.
        for (const CalendarStore::Timetable& t : timetables) {
            if (entry.kind == CalendarStore::Kind::Special && t.id == entry.timetable)
                timetable = t.name;
        }
        const bool special = entry.kind == CalendarStore::Kind::Special;
        QString summary = entry.note;
        if (summary.isEmpty())
            summary = special ? timetable : QStringLiteral("عطلة");
        out += "BEGIN:VEVENT\r\n";
        // The same entry always gets the same identity and stamp, so a file written again is
        // the same file.
        out += "UID:" + icsDate(entry.first) + '-' + icsDate(last) + (special ? "-special" : "-dayoff") + "@zorvat\r\n";
        out += "DTSTAMP:" + icsDate(entry.first) + "T000000Z\r\n";
        out += "DTSTART;VALUE=DATE:" + icsDate(entry.first) + "\r\n";
        // The end is written as the day after the last: an entry for 1 to 3 January ends on the
        // 4th, and lastDayOf takes that day off again when reading.
        out += "DTEND;VALUE=DATE:" + icsDate(last.addDays(1)) + "\r\n";
        out += property("SUMMARY", summary);
        if (special)
            out += property(TimetableProperty, timetable);
        out += "TRANSP:TRANSPARENT\r\nEND:VEVENT\r\n";
    }
    out += "END:VCALENDAR\r\n";
    return out;
}
