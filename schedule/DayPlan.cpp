/*
 * Puts a finished day plan into Arabic words for the window header, the notice line, descriptions
 * and the message for a day without times. Each text is chosen by the plan's kind alone, and the
 * weekday names come from DaySlots by the plan's slot.
 */
#include "schedule/DayPlan.h"

#include "schedule/DaySlots.h"

namespace {
// Brings its own leading space, so a sentence without a note closes up with no gap or empty
// brackets.
QString withNote(const QString& note)
{
    return note.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(note);
}
} // namespace

QString DayPlan::headerText() const
{
    switch (kind) {
    case Kind::DayOff:
        return QStringLiteral("(عطلة)");
    case Kind::Special:
        return QStringLiteral("(%1)").arg(timetableName);
    case Kind::Weekday:
    // A missing special timetable leaves the header as on a plain weekday; notice() tells the user
    // about the fallback.
    case Kind::SpecialMissing:
        break;
    }
    return {};
}

QString DayPlan::notice() const
{
    switch (kind) {
    case Kind::DayOff:
        return QStringLiteral("اليوم عطلة%1: لا يقرع الجرس اليوم.").arg(withNote(note));
    case Kind::Special:
        // One arg() call fills all the places in a single pass, so a "%3" typed in a name or note
        // stays as text.
        return QStringLiteral("اليوم يقرع الجدول الخاص «%1»%2 بدلا من جدول يوم %3.")
            .arg(timetableName, withNote(note), DaySlots::plainName(slot));
    case Kind::SpecialMissing:
        return QStringLiteral("الجدول الخاص المحدد لهذا اليوم%1 لم يعد موجودا، فيقرع جدول يوم %2.")
            .arg(withNote(note), DaySlots::plainName(slot));
    case Kind::Weekday:
        break;
    }
    return {};
}

QString DayPlan::description() const
{
    switch (kind) {
    case Kind::DayOff:
        return QStringLiteral("عطلة%1: لا يقرع الجرس").arg(withNote(note));
    case Kind::Special:
        return QStringLiteral("الجدول الخاص «%1»%2").arg(timetableName, withNote(note));
    case Kind::SpecialMissing:
        return QStringLiteral("جدول يوم %1، لأن الجدول الخاص المحدد لهذا اليوم%2 لم يعد موجودا")
            .arg(DaySlots::plainName(slot), withNote(note));
    case Kind::Weekday:
        break;
    }
    return QStringLiteral("جدول يوم %1").arg(DaySlots::plainName(slot));
}

QString DayPlan::noTimesMessage(const QString& weekdayMessage) const
{
    return kind == Kind::Special ? QStringLiteral("لا يوجد اوقات في الجدول الخاص «%1»").arg(timetableName)
                                 : weekdayMessage;
}
