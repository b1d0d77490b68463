#include "schedule/CalendarDate.h"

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

QCalendar CalendarDate::calendar(Reckoning reckoning)
{
    return reckoning == Reckoning::Hijri ? QCalendar(QCalendar::System::IslamicCivil)
                                         : QCalendar(QCalendar::System::Gregorian);
}

QString CalendarDate::text(const QDate& date, Reckoning reckoning)
{
    if (!date.isValid())
        return {};
    const QCalendar::YearMonthDay parts = calendar(reckoning).partsFromDate(date);
    return QStringLiteral("%1/%2/%3")
        .arg(parts.year, 4, 10, QLatin1Char('0'))
        .arg(parts.month, 2, 10, QLatin1Char('0'))
        .arg(parts.day, 2, 10, QLatin1Char('0'));
}

QString CalendarDate::labelled(const QDate& date, Reckoning reckoning)
{
    return text(date, reckoning) + QLatin1Char(' ') + mark(reckoning);
}

CalendarDate::Parsed CalendarDate::parse(const QString& typed, Reckoning reckoning)
{
    Parsed result;
    const QString text = typed.trimmed();
    static const QRegularExpression separators(QStringLiteral("[/\\-.\\s]+"));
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
    if (yearPart.size() != 4 || monthPart.size() > 2 || dayPart.size() > 2)
        return malformed();
    const int year = number(yearPart);
    const int month = number(monthPart);
    const int day = number(dayPart);
    if (year < 1 || month < 0 || day < 0)
        return malformed();

    const QCalendar cal = calendar(reckoning);
    const QString written = QStringLiteral("%1/%2/%3")
                                .arg(year, 4, 10, QLatin1Char('0'))
                                .arg(month, 2, 10, QLatin1Char('0'))
                                .arg(day, 2, 10, QLatin1Char('0'));
    if (month < 1 || month > cal.monthsInYear(year)) {
        result.error = QStringLiteral("التاريخ %1 %2 غير موجود: الشهر يكون من 1 الى 12.").arg(written, mark(reckoning));
        return result;
    }
    const int days = cal.daysInMonth(month, year);
    if (day < 1 || day > days) {
        const QLocale arabic(QLocale::Arabic, QLocale::SaudiArabia);
        result.error = QStringLiteral("التاريخ %1 %2 غير موجود: شهر %3 من سنة %4 فيه %5 يوماً.")
                           .arg(written, mark(reckoning), cal.monthName(arabic, month, year))
                           .arg(year)
                           .arg(days);
        return result;
    }
    result.date = cal.dateFromParts(year, month, day);
    return result;
}
