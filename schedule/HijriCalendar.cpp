#include "schedule/HijriCalendar.h"

#include <QCalendar>

#include <unicode/ucal.h>

#include <memory>

namespace {
// ICU counts days by Julian day number, as QDate does.
constexpr UCalendarDateFields JulianDay = UCAL_JULIAN_DAY;

struct CalendarCloser
{
    void operator()(UCalendar* calendar) const { ucal_close(calendar); }
};
using IcuCalendar = std::unique_ptr<UCalendar, CalendarCloser>;

// A calendar of the reckoning in UTC, so that no time zone moves a day.
IcuCalendar open(HijriCalendar::Reckoning reckoning)
{
    static const UChar utc[] = { u'U', u'T', u'C', 0 };
    const char* locale = reckoning == HijriCalendar::Reckoning::UmmAlQura ? "en@calendar=islamic-umalqura"
                                                                          : "en@calendar=islamic-civil";
    UErrorCode status = U_ZERO_ERROR;
    IcuCalendar calendar(ucal_open(utc, -1, locale, UCAL_DEFAULT, &status));
    if (U_FAILURE(status))
        return {};
    ucal_setAttribute(calendar.get(), UCAL_LENIENT, 0);
    return calendar;
}

// The first day of the month in ICU's reckoning without adjustment, as a Julian day; 0 when
// there is none.
qint64 monthStart(UCalendar* calendar, int year, int month)
{
    UErrorCode status = U_ZERO_ERROR;
    ucal_clear(calendar);
    ucal_set(calendar, UCAL_YEAR, year);
    ucal_set(calendar, UCAL_MONTH, month - 1);
    ucal_set(calendar, UCAL_DATE, 1);
    const int day = ucal_get(calendar, JulianDay, &status);
    return U_FAILURE(status) ? 0 : day;
}

HijriCalendar& process()
{
    static HijriCalendar calendar;
    return calendar;
}

QString padded(int value, int width, const QLocale& locale)
{
    // The locale's own digits, as the rest of its long form writes them.
    QString text = locale.toString(value);
    text.remove(locale.groupSeparator());
    const QString zero = locale.zeroDigit();
    while (text.size() < width * zero.size())
        text.prepend(zero);
    return text;
}
} // namespace

HijriCalendar::HijriCalendar(Reckoning reckoning, int adjustment)
    : m_reckoning(reckoning)
    , m_adjustment(qBound(MinAdjustment, adjustment, MaxAdjustment))
{
}

HijriCalendar::Date HijriCalendar::fromGregorian(const QDate& date) const
{
    if (!date.isValid())
        return {};
    const IcuCalendar calendar = open(m_reckoning);
    if (!calendar)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    ucal_clear(calendar.get());
    // A school that adds a day sees the Hijri date of the Gregorian day after.
    ucal_set(calendar.get(), JulianDay, static_cast<int>(date.toJulianDay() + m_adjustment));
    Date result;
    result.year = ucal_get(calendar.get(), UCAL_YEAR, &status);
    result.month = ucal_get(calendar.get(), UCAL_MONTH, &status) + 1;
    result.day = ucal_get(calendar.get(), UCAL_DATE, &status);
    return U_FAILURE(status) ? Date() : result;
}

QDate HijriCalendar::toGregorian(int year, int month, int day) const
{
    const int days = daysInMonth(year, month);
    if (day < 1 || day > days)
        return {};
    const IcuCalendar calendar = open(m_reckoning);
    const qint64 start = calendar ? monthStart(calendar.get(), year, month) : 0;
    if (start == 0)
        return {};
    return QDate::fromJulianDay(start + day - 1 - m_adjustment);
}

int HijriCalendar::daysInMonth(int year, int month) const
{
    if (year < 1 || month < 1 || month > MonthsInYear)
        return 0;
    const IcuCalendar calendar = open(m_reckoning);
    if (!calendar)
        return 0;
    const qint64 start = monthStart(calendar.get(), year, month);
    const qint64 next
        = month == MonthsInYear ? monthStart(calendar.get(), year + 1, 1) : monthStart(calendar.get(), year, month + 1);
    // An adjustment moves every day alike, so a month keeps its length.
    return start == 0 || next == 0 ? 0 : static_cast<int>(next - start);
}

QString HijriCalendar::text(const QDate& date) const
{
    const Date hijri = fromGregorian(date);
    if (!hijri.isValid())
        return {};
    return QStringLiteral("%1/%2/%3")
        .arg(hijri.year, 4, 10, QLatin1Char('0'))
        .arg(hijri.month, 2, 10, QLatin1Char('0'))
        .arg(hijri.day, 2, 10, QLatin1Char('0'));
}

QString HijriCalendar::monthName(int month)
{
    // The names are those of every Islamic reckoning; Qt's Arabic locale data holds them.
    return QCalendar(QCalendar::System::IslamicCivil)
        .standaloneMonthName(QLocale(QLocale::Arabic, QLocale::SaudiArabia), month, 1448, QLocale::LongFormat);
}

QString HijriCalendar::longText(const QDate& date, const QLocale& locale) const
{
    const Date hijri = fromGregorian(date);
    if (!hijri.isValid())
        return {};
    // The locale's pattern, with each field filled from the Hijri day: d, dd, ddd, dddd, M, MM,
    // MMM, MMMM, yy, yyyy and quoted text, as Qt writes date patterns.
    const QString format = locale.dateFormat(QLocale::LongFormat);
    const QCalendar names(QCalendar::System::IslamicCivil);
    QString out;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            int end = format.indexOf(QLatin1Char('\''), i + 1);
            if (end < 0)
                end = format.size();
            out += end == i + 1 ? QStringLiteral("'") : format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        int run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        if (c == QLatin1Char('d')) {
            if (run >= 4)
                out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (run == 3)
                out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                out += padded(hijri.day, run, locale);
        } else if (c == QLatin1Char('M')) {
            if (run >= 3)
                out += names.monthName(locale, hijri.month, hijri.year,
                                       run >= 4 ? QLocale::LongFormat : QLocale::ShortFormat);
            else
                out += padded(hijri.month, run, locale);
        } else if (c == QLatin1Char('y')) {
            out += run == 2 ? padded(hijri.year % 100, 2, locale) : padded(hijri.year, 1, locale);
        } else {
            out += format.mid(i, run);
        }
        i += run;
    }
    return out;
}

QString HijriCalendar::key(Reckoning reckoning)
{
    return reckoning == Reckoning::Civil ? QStringLiteral("islamic-civil") : QStringLiteral("islamic-umalqura");
}

HijriCalendar::Reckoning HijriCalendar::fromKey(const QString& key)
{
    return key.trimmed() == QLatin1String("islamic-civil") ? Reckoning::Civil : Reckoning::UmmAlQura;
}

int HijriCalendar::adjustmentFromText(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= MinAdjustment && value <= MaxAdjustment ? value : 0;
}

QString HijriCalendar::displayName(Reckoning reckoning)
{
    return reckoning == Reckoning::Civil ? QStringLiteral("الحساب المدني (الجدولي)") : QStringLiteral("أم القرى");
}

const HijriCalendar& HijriCalendar::chosen()
{
    return process();
}

void HijriCalendar::choose(const HijriCalendar& calendar)
{
    process() = calendar;
}
