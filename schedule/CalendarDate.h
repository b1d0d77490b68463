#pragma once

#include <QDate>
#include <QString>

// A date as staff type and read it in the calendar tab: year, month and day in the Hijri
// reckoning the school chose (HijriCalendar::chosen), or in the Gregorian one, because a school's
// holidays are announced in either. Stored dates are always Gregorian days (QDate); only the
// text changes with the reckoning, so a change of Hijri reckoning never moves a stored day.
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

    // One month of the reckoning: its number, its first Gregorian day and how many days it has.
    struct Month
    {
        int year = 0;
        int month = 0;
        QDate first;
        int days = 0;
    };

    // The month that holds the date.
    static Month monthOf(const QDate& date, Reckoning reckoning);
    // The month `count` months after (before, when negative) the given one.
    static Month monthAfter(const Month& month, int count, Reckoning reckoning);
    // "شوال 1448 هـ", "مارس 2027 م".
    static QString monthTitle(const Month& month, Reckoning reckoning);
    // The day of the month, 1 to 31.
    static int dayOfMonth(const QDate& date, Reckoning reckoning);
    // "yyyy/mm/dd" in the reckoning, in the digits 0 to 9.
    static QString text(const QDate& date, Reckoning reckoning);
    // The text with the reckoning's mark, as messages and lists show it: "1448/10/01 هـ".
    static QString labelled(const QDate& date, Reckoning reckoning);
    // Reads "yyyy/mm/dd" or "dd/mm/yyyy" ("-" or "." may separate; Arabic-Indic digits count).
    // A day that the month does not have, or a month past 12, is no date and says so.
    static Parsed parse(const QString& typed, Reckoning reckoning);
};
