#pragma once

#include <QLocale>
#include <QString>

// The settings window's date line: today's name, the Hijri date and the Gregorian one.
class DateLine
{
public:
    static QString text(const QString& todayName, const QString& todayLongDate, const QString& todayDate,
                        const QLocale& locale);
    // The Gregorian date text (the locale's short form) as "yyyy/mm/dd" in the digits 0 to 9.
    // Two-digit years fall in 1930 to 2029. A text the locale cannot read is kept as it is.
    static QString yearMonthDay(const QString& todayDate, const QLocale& locale);
};
