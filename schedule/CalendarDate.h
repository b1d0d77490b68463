#pragma once

#include <QCalendar>
#include <QDate>
#include <QString>

// A date as staff type and read it in the calendar tab: year, month and day in the Hijri
// (tabular) reckoning the program already uses, or in the Gregorian one, because a school's
// holidays are announced in either. Stored dates are always Gregorian days (QDate); only the
// text changes with the reckoning.
class CalendarDate
{
public:
    enum class Reckoning
    {
        Hijri,
        Gregorian
    };

    struct Parsed
    {
        QDate date;
        // Why the text is no date (Arabic); empty when `date` is valid.
        QString error;
    };

    static QCalendar calendar(Reckoning reckoning);
    // "yyyy/mm/dd" in the reckoning, in the digits 0 to 9.
    static QString text(const QDate& date, Reckoning reckoning);
    // The text with the reckoning's mark, as messages and lists show it: "1448/10/01 هـ".
    static QString labelled(const QDate& date, Reckoning reckoning);
    // Reads "yyyy/mm/dd" or "dd/mm/yyyy" ("-" or "." may separate; Arabic-Indic digits count).
    // A day that the month does not have, or a month past 12, is no date and says so.
    static Parsed parse(const QString& typed, Reckoning reckoning);
};
