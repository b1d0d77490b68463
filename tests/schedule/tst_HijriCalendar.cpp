/*
 * Table-driven Qt tests that convert dates between the Gregorian and Hijri calendars under both
 * reckonings. The data slots supply rows of reckoning, adjustment and expected date parts, and
 * each matching test builds a fresh HijriCalendar from its row, so no state passes between rows.
 * The expected values come from fixed dates and from Qt's own Islamic calendar. The remaining
 * slots cover input that has no Hijri day, the reading of saved settings, and the written Arabic
 * form.
 */
#include "schedule/HijriCalendar.h"

#include <QCalendar>
#include <QTest>

// The enum is a table column type, and QFETCH finds it through its meta-type. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(HijriCalendar::Reckoning)

namespace {
const auto UmmAlQura = HijriCalendar::Reckoning::UmmAlQura;
const auto Civil = HijriCalendar::Reckoning::Civil;
} // namespace

// The school's Hijri calendar: both reckonings and the day adjustment, both ways.
class tst_HijriCalendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs slots by name: the one ending in _data runs first, then its partner runs once
    // per row. Renaming one without the other breaks the pair.
    void convertsBothWays_data();
    void convertsBothWays();
    void civilAgreesWithTheArithmeticCalendar_data();
    void civilAgreesWithTheArithmeticCalendar();
    void monthLengths_data();
    void monthLengths();
    void daysThatAreNone();
    void storedChoicesReadSafely();
    void longFormFollowsTheLocale();
};

void tst_HijriCalendar::convertsBothWays_data()
{
    // Column names and types must match the QFETCH lines in convertsBothWays(), and each row must
    // stream its values in this same order.
    QTest::addColumn<HijriCalendar::Reckoning>("reckoning");
    QTest::addColumn<int>("adjustment");
    QTest::addColumn<QDate>("gregorian");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    // Umm al-Qura days as Saudi Arabia announced and kept them (Eids, the new year, Ramadan).
    QTest::newRow("Eid al-Fitr 1445") << UmmAlQura << 0 << QDate(2024, 4, 10) << 1445 << 10 << 1;
    QTest::newRow("Eid al-Adha 1445") << UmmAlQura << 0 << QDate(2024, 6, 16) << 1445 << 12 << 10;
    QTest::newRow("new year 1446") << UmmAlQura << 0 << QDate(2024, 7, 7) << 1446 << 1 << 1;
    QTest::newRow("new year 1447") << UmmAlQura << 0 << QDate(2025, 6, 26) << 1447 << 1 << 1;
    QTest::newRow("Ramadan 1447") << UmmAlQura << 0 << QDate(2026, 2, 18) << 1447 << 9 << 1;
    QTest::newRow("Eid al-Fitr 1448") << UmmAlQura << 0 << QDate(2027, 3, 9) << 1448 << 10 << 1;
    // The thirtieths the tabular reckoning lacks, and the month ends around them.
    QTest::newRow("30 Safar 1448") << UmmAlQura << 0 << QDate(2026, 8, 13) << 1448 << 2 << 30;
    QTest::newRow("1 Rabi al-Awwal 1448") << UmmAlQura << 0 << QDate(2026, 8, 14) << 1448 << 3 << 1;
    QTest::newRow("30 Dhu al-Hijjah 1448") << UmmAlQura << 0 << QDate(2027, 6, 5) << 1448 << 12 << 30;
    QTest::newRow("new year 1449") << UmmAlQura << 0 << QDate(2027, 6, 6) << 1449 << 1 << 1;
    // The tabular reckoning's Eid is a day later.
    QTest::newRow("tabular Eid al-Fitr 1448") << Civil << 0 << QDate(2027, 3, 10) << 1448 << 10 << 1;
    QTest::newRow("tabular 30 Ramadan 1448") << Civil << 0 << QDate(2027, 3, 9) << 1448 << 9 << 30;
    // A school a day ahead of the calendar (+1) sees tomorrow's Hijri date; a day behind, yesterday's.
    QTest::newRow("one day ahead") << UmmAlQura << 1 << QDate(2027, 3, 8) << 1448 << 10 << 1;
    QTest::newRow("two days ahead") << UmmAlQura << 2 << QDate(2027, 3, 7) << 1448 << 10 << 1;
    QTest::newRow("one day behind") << UmmAlQura << -1 << QDate(2027, 3, 10) << 1448 << 10 << 1;
    // 8 June - 2 is 6 June, the first day of 1449. Unadjusted, 8 June would be the third.
    QTest::newRow("two days behind, over the year's end") << UmmAlQura << -2 << QDate(2027, 6, 8) << 1449 << 1 << 1;
    QTest::newRow("tabular, one day behind") << Civil << -1 << QDate(2027, 3, 11) << 1448 << 10 << 1;
}

void tst_HijriCalendar::convertsBothWays()
{
    QFETCH(HijriCalendar::Reckoning, reckoning);
    QFETCH(int, adjustment);
    QFETCH(QDate, gregorian);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    const HijriCalendar calendar(reckoning, adjustment);
    const HijriCalendar::Date hijri = calendar.fromGregorian(gregorian);
    QCOMPARE(hijri.year, year);
    QCOMPARE(hijri.month, month);
    QCOMPARE(hijri.day, day);
    // The way back starts from the row's own values and not from the result above, so each
    // direction is held to the table separately.
    QCOMPARE(calendar.toGregorian(year, month, day), gregorian);
}

void tst_HijriCalendar::civilAgreesWithTheArithmeticCalendar_data()
{
    QTest::addColumn<QDate>("first");
    QTest::newRow("from 1999") << QDate(1999, 4, 17);
    QTest::newRow("from 2026") << QDate(2026, 6, 16);
    QTest::newRow("from 2047") << QDate(2047, 8, 25);
}

void tst_HijriCalendar::civilAgreesWithTheArithmeticCalendar()
{
    // Qt's own tabular Islamic calendar is a separate reckoning of the same rule: a whole year of
    // days agrees, day by day.
    QFETCH(QDate, first);
    const QCalendar arithmetic(QCalendar::System::IslamicCivil);
    const HijriCalendar civil(Civil, 0);
    // 366 days are longer than a Hijri year of 354 or 355, so each run crosses every month's end
    // and a new year. The end is exclusive: the last day compared is first + 365.
    for (QDate day = first; day < first.addDays(366); day = day.addDays(1)) {
        const QCalendar::YearMonthDay expected = arithmetic.partsFromDate(day);
        const HijriCalendar::Date got = civil.fromGregorian(day);
        // The loop makes many checks on one line, so the message carries the day that disagreed.
        QVERIFY2(got.year == expected.year && got.month == expected.month && got.day == expected.day,
                 qPrintable(day.toString(Qt::ISODate)));
    }
}

void tst_HijriCalendar::monthLengths_data()
{
    QTest::addColumn<HijriCalendar::Reckoning>("reckoning");
    QTest::addColumn<int>("adjustment");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("days");
    QTest::newRow("Umm al-Qura Safar 1448") << UmmAlQura << 0 << 1448 << 2 << 30;
    QTest::newRow("tabular Safar 1448") << Civil << 0 << 1448 << 2 << 29;
    QTest::newRow("Umm al-Qura Ramadan 1448") << UmmAlQura << 0 << 1448 << 9 << 29;
    QTest::newRow("Umm al-Qura Dhu al-Hijjah 1448") << UmmAlQura << 0 << 1448 << 12 << 30;
    // The adjustment moves both ends of the month by the same two days, so Safar still has 30.
    QTest::newRow("an adjustment keeps the length") << UmmAlQura << 2 << 1448 << 2 << 30;
    // A month outside 1 to 12 gives a length of 0 and does not roll into the next or previous
    // year.
    QTest::newRow("no thirteenth month") << UmmAlQura << 0 << 1448 << 13 << 0;
    QTest::newRow("no month zero") << Civil << 0 << 1448 << 0 << 0;
}

void tst_HijriCalendar::monthLengths()
{
    QFETCH(HijriCalendar::Reckoning, reckoning);
    QFETCH(int, adjustment);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, days);
    QCOMPARE(HijriCalendar(reckoning, adjustment).daysInMonth(year, month), days);
}

void tst_HijriCalendar::daysThatAreNone()
{
    // Tabular Safar 1448 has 29 days, so day 30 must give an invalid date and not slide on to the
    // first of the next month.
    QVERIFY(!HijriCalendar(Civil).toGregorian(1448, 2, 30).isValid());
    QVERIFY(!HijriCalendar(UmmAlQura).toGregorian(1448, 9, 30).isValid());
    QVERIFY(!HijriCalendar(UmmAlQura).toGregorian(1448, 1, 0).isValid());
    QVERIFY(!HijriCalendar().fromGregorian(QDate()).isValid());
    QVERIFY(HijriCalendar().text(QDate()).isEmpty());
    // The parts are padded to two digits. A calendar built without arguments gives the Umm al-Qura
    // date here; the tabular one would be at 1448/09/30.
    QCOMPARE(HijriCalendar().text(QDate(2027, 3, 9)), QStringLiteral("1448/10/01"));
}

void tst_HijriCalendar::storedChoicesReadSafely()
{
    QCOMPARE(HijriCalendar::fromKey(QString()), UmmAlQura);
    QCOMPARE(HijriCalendar::fromKey(QStringLiteral("islamic-civil")), Civil);
    // A key that names neither reckoning falls back to Umm al-Qura.
    QCOMPARE(HijriCalendar::fromKey(QStringLiteral("gregorian")), UmmAlQura);
    QCOMPARE(HijriCalendar::fromKey(HijriCalendar::key(Civil)), Civil);
    QCOMPARE(HijriCalendar::adjustmentFromText(QStringLiteral("-2")), -2);
    QCOMPARE(HijriCalendar::adjustmentFromText(QStringLiteral(" 1 ")), 1);
    // Text out of range counts as no adjustment at all, so "3" reads as 0 and is not cut down to
    // the limit. The constructor differs: below, 5 becomes MaxAdjustment.
    QCOMPARE(HijriCalendar::adjustmentFromText(QStringLiteral("3")), 0);
    QCOMPARE(HijriCalendar::adjustmentFromText(QStringLiteral("x")), 0);
    QCOMPARE(HijriCalendar(UmmAlQura, 5).adjustment(), HijriCalendar::MaxAdjustment);
}

void tst_HijriCalendar::longFormFollowsTheLocale()
{
    // Written out by hand.
    const QLocale arabic(QLocale::Arabic, QLocale::SaudiArabia);
    // The weekday belongs to the Gregorian day, so both reckonings say Tuesday, while the Hijri
    // part differs by a day. The Arabic digits come from the locale passed in.
    QCOMPARE(HijriCalendar().longText(QDate(2027, 3, 9), arabic), QStringLiteral("الثلاثاء، ١ شوال ١٤٤٨"));
    QCOMPARE(HijriCalendar(Civil).longText(QDate(2027, 3, 9), arabic), QStringLiteral("الثلاثاء، ٣٠ رمضان ١٤٤٨"));
    QCOMPARE(HijriCalendar::monthName(2), QStringLiteral("صفر"));
}

// Runs without a GUI application, so no display is needed. The moc output is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_HijriCalendar)
#include "tst_HijriCalendar.moc"
