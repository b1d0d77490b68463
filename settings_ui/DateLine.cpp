/*
 * Joins the day name and long date, both as given, with the short date, which alone is parsed and
 * rewritten.
 */
#include "settings_ui/DateLine.h"

#include <QDate>

QString DateLine::text(const QString& todayName, const QString& todayLongDate, const QString& todayDate,
                       const QLocale& locale)
{
    return QStringLiteral(" يوم ") + QStringLiteral("  ") + todayName + QStringLiteral("        ") + todayLongDate
        + QStringLiteral("    الموافق    ") + QStringLiteral("   ") + yearMonthDay(todayDate, locale);
}

QString DateLine::yearMonthDay(const QString& todayDate, const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QDate date = locale.toDate(todayDate, format);
    if (!date.isValid())
        return todayDate;
    // Two-digit years are read as 19xx: 25 gives 1925 and becomes 2025, while 30 stays 1930.
    if (!format.contains(QLatin1String("yyyy")) && date.year() < 1930)
        date = date.addYears(100);
    // QDate formats without the locale, whose own digits could differ.
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}
