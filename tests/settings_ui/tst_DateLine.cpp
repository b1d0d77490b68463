/*
 * Checks that a date written in a locale's short format comes back as year/month/day in plain
 * digits, and that the day line built around such a date keeps its exact runs of blanks. Each data
 * row carries its own locale, so the rows do not depend on the machine's regional settings.
 */
#include "settings_ui/DateLine.h"

#include <QDate>
#include <QTest>

class tst_DateLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gregorianDateReadsYearMonthDay_data();
    void gregorianDateReadsYearMonthDay();
    void lineKeepsItsBlanks();
};

void tst_DateLine::gregorianDateReadsYearMonthDay_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("todayDate");
    QTest::addColumn<QString>("expected");
    const QDate day(2026, 12, 19);
    const QLocale arabic(QLocale::Arabic, QLocale::SaudiArabia);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("Arabic digits of Saudi Arabia")
        << arabic << arabic.toString(day, QLocale::ShortFormat) << "2026/12/19";
    // The US short format gives 12/19/26, and Qt by default reads a two-digit year as 19xx, so
    // 2026 has to be restored.
    QTest::newRow("a two-digit year is this century")
        << english << english.toString(day, QLocale::ShortFormat) << "2026/12/19";
    // Both numbers are below 13, so a swapped day and month would still parse and give 2026/04/03.
    QTest::newRow("day before month") << german << german.toString(QDate(2026, 3, 4), QLocale::ShortFormat)
                                      << "2026/03/04";
    QTest::newRow("a text the locale cannot read stays") << arabic << "not a date"
                                                         << "not a date";
}

void tst_DateLine::gregorianDateReadsYearMonthDay()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, todayDate);
    QFETCH(QString, expected);
    QCOMPARE(DateLine::yearMonthDay(todayDate, locale), expected);
}

void tst_DateLine::lineKeepsItsBlanks()
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QCOMPARE(DateLine::text(QStringLiteral("السـبت"), QStringLiteral("HIJRI"), QStringLiteral("12/19/26"), english),
             QStringLiteral(" يوم   السـبت        HIJRI    الموافق       2026/12/19"));
    // Without a day name its three blanks before and eight after meet as eleven.
    QCOMPARE(DateLine::text(QString(), QStringLiteral("HIJRI"), QStringLiteral("12/19/26"), english),
             QStringLiteral(" يوم           HIJRI    الموافق       2026/12/19"));
}

QTEST_GUILESS_MAIN(tst_DateLine)
#include "tst_DateLine.moc"
