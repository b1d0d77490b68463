/*
 * Turns Gregorian days into year, month and day texts of either reckoning, and typed text back
 * into a day. The helpers partsOf, daysIn, dateOf and monthNameOf hold the choice between
 * HijriCalendar and Qt's Gregorian functions, so the public methods follow one path for both.
 * parse checks the shape, then the month, then the day, and makes a date after all three have
 * passed.
 */
#include "schedule/CalendarDate.h"

#include "schedule/HijriCalendar.h"

#include <QCalendar>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace {
QString mark(CalendarDate::Reckoning reckoning)
{
    return reckoning == CalendarDate::Reckoning::Hijri ? QStringLiteral("هـ") : QStringLiteral("م");
}

QString example(CalendarDate::Reckoning reckoning)
{
    return reckoning == CalendarDate::Reckoning::Hijri ? QStringLiteral("1448/10/01") : QStringLiteral("2027/03/09");
}

// The number written in `part`, in any script's decimal digits; -1 when it holds anything else.
int number(const QString& part)
{
    // At most four digits keep the value within 0 to 9999, so the sum below cannot overflow, and
    // -1 stays free to mean failure.
    if (part.isEmpty() || part.size() > 4)
        return -1;
    int value = 0;
    for (const QChar c : part) {
        const int digit = c.digitValue();
        if (digit < 0)
            return -1;
        value = value * 10 + digit;
    }
    return value;
}
} // namespace

namespace {
// Year, month and day in the reckoning: the school's Hijri calendar, or the Gregorian one.
HijriCalendar::Date partsOf(const QDate& date, CalendarDate::Reckoning reckoning)
{
    if (reckoning == CalendarDate::Reckoning::Hijri)
        return HijriCalendar::chosen().fromGregorian(date);
    if (!date.isValid())
        return {};
    return { date.year(), date.month(), date.day() };
}

int daysIn(int year, int month, CalendarDate::Reckoning reckoning)
{
    if (reckoning == CalendarDate::Reckoning::Hijri)
        return HijriCalendar::chosen().daysInMonth(year, month);
    return month >= 1 && month <= 12 ? QDate(year, month, 1).daysInMonth() : 0;
}

QDate dateOf(int year, int month, int day, CalendarDate::Reckoning reckoning)
{
    if (reckoning == CalendarDate::Reckoning::Hijri)
        return HijriCalendar::chosen().toGregorian(year, month, day);
    return QDate(year, month, day);
}

QString monthNameOf(int month, CalendarDate::Reckoning reckoning)
{
    if (reckoning == CalendarDate::Reckoning::Hijri)
        return HijriCalendar::monthName(month);
    return QCalendar().standaloneMonthName(QLocale(QLocale::Arabic, QLocale::SaudiArabia), month);
}
} // namespace

QString CalendarDate::text(const QDate& date, Reckoning reckoning)
{
    const HijriCalendar::Date parts = partsOf(date, reckoning);
    if (!parts.isValid())
        return {};
    return QStringLiteral("%1/%2/%3")
        .arg(parts.year, 4, 10, QLatin1Char('0'))
        .arg(parts.month, 2, 10, QLatin1Char('0'))
        .arg(parts.day, 2, 10, QLatin1Char('0'));
}

CalendarDate::Month CalendarDate::monthOf(const QDate& date, Reckoning reckoning)
{
    const HijriCalendar::Date parts = partsOf(date, reckoning);
    if (!parts.isValid())
        return {};
    // The first of the month lies day - 1 days back: for the 9th that is addDays(-8).
    return { parts.year, parts.month, date.addDays(1 - parts.day), daysIn(parts.year, parts.month, reckoning) };
}

CalendarDate::Month CalendarDate::monthAfter(const Month& month, int count, Reckoning reckoning)
{
    // Months are counted from zero in one running number, so a step across a year's end needs no
    // special case: 2027/12 plus 1 is 2027 * 12 + 11 + 1 = 24336, which gives year 2028 and
    // remainder 0, month 1. A negative count works the same way while the number stays above zero.
    const int index = month.year * 12 + (month.month - 1) + count;
    const int year = index / 12;
    const int number = index % 12 + 1;
    const QDate first = dateOf(year, number, 1, reckoning);
    // When the calendar has no first day for the target month, the caller keeps the month it had
    // instead of getting an empty one.
    if (!first.isValid())
        return month;
    return { year, number, first, daysIn(year, number, reckoning) };
}

QString CalendarDate::monthTitle(const Month& month, Reckoning reckoning)
{
    return QStringLiteral("%1 %2 %3").arg(monthNameOf(month.month, reckoning)).arg(month.year).arg(mark(reckoning));
}

int CalendarDate::dayOfMonth(const QDate& date, Reckoning reckoning)
{
    return partsOf(date, reckoning).day;
}

QString CalendarDate::labelled(const QDate& date, Reckoning reckoning)
{
    // For an invalid date text() is empty, which leaves just the space and the mark.
    return text(date, reckoning) + QLatin1Char(' ') + mark(reckoning);
}

CalendarDate::Parsed CalendarDate::parse(const QString& typed, Reckoning reckoning)
{
    Parsed result;
    const QString text = typed.trimmed();
    static const QRegularExpression separators(QStringLiteral("[/\\-.\\s]+"));
    // A run of separators counts as one, so "2027 / 03 / 09" gives three parts. A separator left
    // at the end gives an empty fourth part, and the text is then malformed.
    const QStringList parts = text.split(separators);
    const auto malformed = [&] {
        result.error = QStringLiteral("التاريخ «%1» غير مكتوب بالشكل الصحيح: اكتب السنة ثم الشهر ثم اليوم، مثل %2.")
                           .arg(text, example(reckoning));
        return result;
    };
    if (text.isEmpty() || parts.size() != 3)
        return malformed();
    // The year has four digits, first or (day first, as dates are often written) last.
    const bool yearFirst = parts.at(0).size() == 4;
    const QString& yearPart = yearFirst ? parts.at(0) : parts.at(2);
    const QString& dayPart = yearFirst ? parts.at(2) : parts.at(0);
    const QString& monthPart = parts.at(1);
    // Lengths are judged before digits: 2027/3/9 passes, 2027/003/09 does not.
    if (yearPart.size() != 4 || monthPart.size() > 2 || dayPart.size() > 2)
        return malformed();
    const int year = number(yearPart);
    const int month = number(monthPart);
    const int day = number(dayPart);
    // Year 0000 is refused here with the unreadable parts (-1). A month or day of 0 goes on, to
    // get the more exact message of the range checks below.
    if (year < 1 || month < 0 || day < 0)
        return malformed();

    // The padded form is shown in the messages, so someone who typed 9-3-2027 sees 2027/03/09 and
    // can tell which number was taken as the month.
    const QString written = QStringLiteral("%1/%2/%3")
                                .arg(year, 4, 10, QLatin1Char('0'))
                                .arg(month, 2, 10, QLatin1Char('0'))
                                .arg(day, 2, 10, QLatin1Char('0'));
    if (month < 1 || month > 12) {
        result.error = QStringLiteral("التاريخ %1 %2 غير موجود: الشهر يكون من 1 الى 12.").arg(written, mark(reckoning));
        return result;
    }
    const int days = daysIn(year, month, reckoning);
    // A month whose length comes back as 0 fails here for any day, so dateOf is not asked for it.
    if (day < 1 || day > days) {
        result.error = QStringLiteral("التاريخ %1 %2 غير موجود: شهر %3 من سنة %4 فيه %5 يوماً.")
                           .arg(written, mark(reckoning), monthNameOf(month, reckoning))
                           .arg(year)
                           .arg(days);
        return result;
    }
    result.date = dateOf(year, month, day, reckoning);
    return result;
}
