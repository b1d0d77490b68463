#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// The Hijri calendar as the school reckons it: the official Umm al-Qura calendar or the tabular
// civil one, moved by a day adjustment of up to two days either way for schools that follow
// their own country's announced dates. The days come from ICU's calendars, so no month table is
// kept here. Every Hijri date the program shows, reads or plans by goes through this class, and
// through the one choice the process holds (`chosen`), set from the settings.
class HijriCalendar
{
public:
    enum class Reckoning
    {
        UmmAlQura,
        Civil
    };

    struct Date
    {
        int year = 0;
        int month = 0;
        int day = 0;
        bool isValid() const { return year > 0 && month > 0 && day > 0; }
        bool operator==(const Date& other) const
        {
            return year == other.year && month == other.month && day == other.day;
        }
    };

    static constexpr int MinAdjustment = -2;
    static constexpr int MaxAdjustment = 2;
    static constexpr int MonthsInYear = 12;

    explicit HijriCalendar(Reckoning reckoning = Reckoning::UmmAlQura, int adjustment = 0);

    Reckoning reckoning() const { return m_reckoning; }
    int adjustment() const { return m_adjustment; }

    // The Hijri day of a Gregorian day; invalid for an invalid date.
    Date fromGregorian(const QDate& date) const;
    // The Gregorian day of a Hijri day; invalid when the month has no such day.
    QDate toGregorian(int year, int month, int day) const;
    // 29 or 30; 0 for a month that is not one (outside 1 to 12, or a year before 1).
    int daysInMonth(int year, int month) const;
    // "yyyy/mm/dd" in the digits 0 to 9.
    QString text(const QDate& date) const;
    // The month's Arabic name, alike in both reckonings.
    static QString monthName(int month);
    // The date in the locale's long form (its weekday, day, month name and year), as the settings
    // window's date line shows today.
    QString longText(const QDate& date, const QLocale& locale) const;

    // The stored names of the reckonings ("islamic-umalqura", "islamic-civil", as ICU names them);
    // `fromKey` reads anything else, an empty text among it, as Umm al-Qura.
    static QString key(Reckoning reckoning);
    static Reckoning fromKey(const QString& key);
    // The adjustment stored as text ("-2" to "2"); anything else reads as 0.
    static int adjustmentFromText(const QString& text);
    // The reckoning's Arabic name for the options tab.
    static QString displayName(Reckoning reckoning);

    // The process's choice, Umm al-Qura without adjustment until the settings say otherwise.
    static const HijriCalendar& chosen();
    static void choose(const HijriCalendar& calendar);

private:
    Reckoning m_reckoning;
    int m_adjustment;
};
