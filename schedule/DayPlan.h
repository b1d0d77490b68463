#pragma once

#include <QDate>
#include <QMetaType>
#include <QString>

// Which timetable a date rings: its weekday's table, nothing (a day off), or one of the special
// timetables. An entry of the calendar for the date wins over the weekday; an entry whose
// special timetable is gone falls back to the weekday's table and says so.
struct DayPlan
{
    enum class Kind
    {
        Weekday,
        DayOff,
        Special,
        SpecialMissing
    };

    Kind kind = Kind::Weekday;
    // The date's weekday slot (its table is the fallback of a missing special timetable).
    qint16 slot = 0;
    // The special timetable (Special only).
    qint64 timetable = 0;
    QString timetableName;
    // The calendar entry's note and days (not Weekday).
    QString note;
    QDate first;
    QDate last;

    bool ringsSpecialTimetable() const { return kind == Kind::Special; }
    bool ringsNothing() const { return kind == Kind::DayOff; }

    // The timer window's header words beside the day name: "(عطلة)" or the timetable's name in
    // brackets; empty on a day that rings its weekday's table.
    QString headerText() const;
    // The line the timer window's notes show for the day; empty on a plain weekday.
    QString notice() const;
    // What the day rings, in words: "جدول يوم السبت", "عطلة (عيد الفطر): لا يقرع الجرس", ...
    QString description() const;
    // What the day says when none of its times is left.
    QString noTimesMessage(const QString& weekdayMessage) const;
};

Q_DECLARE_METATYPE(DayPlan)
