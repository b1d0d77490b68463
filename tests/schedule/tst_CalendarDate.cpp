/*
 * Checks how dates are parsed, shown and grouped into months in the Hijri and Gregorian
 * reckonings. parse() returns either a valid date or an error text, and the data tables cover both
 * outcomes. CalendarDate takes its Hijri rules from a calendar chosen for the whole process with
 * HijriCalendar::choose(), so a test that chooses another affects later ones until cleanup()
 * restores the default. Most expected dates turn on 1 Shawwal 1448, which is 9 March 2027 in the
 * default calendar.
 */
#include "schedule/CalendarDate.h"
#include "schedule/HijriCalendar.h"

#include <QTest>

// QTest columns can hold a type of the program only once it is declared as a metatype.
Q_DECLARE_METATYPE(CalendarDate::Reckoning)
Q_DECLARE_METATYPE(HijriCalendar::Reckoning)

// Dates typed and shown in the calendar tab, in either reckoning.
class tst_CalendarDate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedDates_data();
    void typedDates();
    void datesThatDoNotExistSaySo_data();
    void datesThatDoNotExistSaySo();
    void shownInEitherReckoning();
    void followsTheSchoolsHijriCalendar_data();
    void followsTheSchoolsHijriCalendar();
    void monthsOfEitherReckoning();
    void cleanup();
};

// QTest calls this after each test function and each data row. Without it the last row of
// followsTheSchoolsHijriCalendar, two days behind, would still be in force in
// monthsOfEitherReckoning and shift its dates.
void tst_CalendarDate::cleanup()
{
    HijriCalendar::choose(HijriCalendar());
}

void tst_CalendarDate::typedDates_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<CalendarDate::Reckoning>("reckoning");
    QTest::addColumn<QDate>("date");
    const auto hijri = CalendarDate::Reckoning::Hijri;
    const auto gregorian = CalendarDate::Reckoning::Gregorian;
    // Umm al-Qura, the school's reckoning unless it chose another.
    QTest::newRow("a Hijri date, year first") << "1448/10/01" << hijri << QDate(2027, 3, 9);
    // The four-digit group marks the year, so it may come last, and day and month need no leading
    // zero.
    QTest::newRow("a Hijri date, day first") << "1/10/1448" << hijri << QDate(2027, 3, 9);
    QTest::newRow("a Hijri date in Arabic-Indic digits") << "١٤٤٨/١٠/٠١" << hijri << QDate(2027, 3, 9);
    // Valid only because Safar 1448 has 30 days in Umm al-Qura; the same text is refused under the
    // tabular calendar further down.
    QTest::newRow("the thirtieth of Safar") << "1448/02/30" << hijri << QDate(2026, 8, 13);
    // The last day of the year: the month test expects 1 Muharram 1449 on the next day, 6 June
    // 2027.
    QTest::newRow("the thirtieth of Dhu al-Hijjah") << "1448/12/30" << hijri << QDate(2027, 6, 5);
    QTest::newRow("a Gregorian date with dashes") << "2027-03-09" << gregorian << QDate(2027, 3, 9);
    // The spaces around the date are ignored, and 29 February is accepted because 2028 is a leap
    // year.
    QTest::newRow("a Gregorian leap day") << " 2028/2/29 " << gregorian << QDate(2028, 2, 29);
}

void tst_CalendarDate::typedDates()
{
    QFETCH(QString, typed);
    QFETCH(CalendarDate::Reckoning, reckoning);
    QFETCH(QDate, date);
    const CalendarDate::Parsed parsed = CalendarDate::parse(typed, reckoning);
    // The error is compared first, so a failing row prints what the parser said and not just an
    // invalid date.
    QCOMPARE(parsed.error, QString());
    QCOMPARE(parsed.date, date);
}

void tst_CalendarDate::datesThatDoNotExistSaySo_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<CalendarDate::Reckoning>("reckoning");
    QTest::addColumn<QString>("said");
    const auto hijri = CalendarDate::Reckoning::Hijri;
    const auto gregorian = CalendarDate::Reckoning::Gregorian;
    // The message gives the month's real length, which depends on the calendar: tabular Ramadan
    // 1448 has 30 days and accepts this text.
    QTest::newRow("Ramadan 1448 has 29 days") << "1448/09/30" << hijri << "شهر رمضان من سنة 1448 فيه 29 يوما";
    QTest::newRow("February 2027 has 28 days") << "2027/02/29" << gregorian << "شهر فبراير من سنة 2027 فيه 28 يوما";
    QTest::newRow("there is no thirteenth month") << "1448/13/01" << hijri << "الشهر يكون من 1 الى 12";
    QTest::newRow("day zero") << "2027/03/00" << gregorian << "غير موجود";
    QTest::newRow("a date without its day") << "1448/10" << hijri << "غير مكتوب بالشكل الصحيح";
    // The century is not guessed; two digits are treated as a badly written date.
    QTest::newRow("a two-digit year") << "48/10/01" << hijri << "غير مكتوب بالشكل الصحيح";
    // Unreadable text is answered with a sample date in the reckoning asked for, so this row
    // expects a Hijri sample and the next a Gregorian one.
    QTest::newRow("words") << "بعد العيد" << hijri << "مثل 1448/10/01";
    QTest::newRow("nothing typed") << "" << gregorian << "مثل 2027/03/09";
}

void tst_CalendarDate::datesThatDoNotExistSaySo()
{
    QFETCH(QString, typed);
    QFETCH(CalendarDate::Reckoning, reckoning);
    QFETCH(QString, said);
    const CalendarDate::Parsed parsed = CalendarDate::parse(typed, reckoning);
    QVERIFY(!parsed.date.isValid());
    QVERIFY2(parsed.error.contains(said), qPrintable(parsed.error));
}

void tst_CalendarDate::shownInEitherReckoning()
{
    const QDate eid(2027, 3, 9);
    QCOMPARE(CalendarDate::text(eid, CalendarDate::Reckoning::Hijri), QStringLiteral("1448/10/01"));
    QCOMPARE(CalendarDate::text(eid, CalendarDate::Reckoning::Gregorian), QStringLiteral("2027/03/09"));
    QCOMPARE(CalendarDate::labelled(eid, CalendarDate::Reckoning::Hijri), QStringLiteral("1448/10/01 هـ"));
    QCOMPARE(CalendarDate::labelled(eid, CalendarDate::Reckoning::Gregorian), QStringLiteral("2027/03/09 م"));
    // An invalid date gives empty text, so a date that is not set shows as blank.
    QVERIFY(CalendarDate::text(QDate(), CalendarDate::Reckoning::Hijri).isEmpty());
}

void tst_CalendarDate::followsTheSchoolsHijriCalendar_data()
{
    QTest::addColumn<HijriCalendar::Reckoning>("reckoning");
    QTest::addColumn<int>("adjustment");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("said");
    const auto ummAlQura = HijriCalendar::Reckoning::UmmAlQura;
    const auto civil = HijriCalendar::Reckoning::Civil;
    QTest::newRow("tabular Eid is a day later") << civil << 0 << "1448/10/01" << QDate(2027, 3, 10) << "";
    QTest::newRow("tabular Safar has 29 days") << civil << 0 << "1448/02/30" << QDate() << "فيه 29 يوما";
    QTest::newRow("tabular Ramadan has 30") << civil << 0 << "1448/09/30" << QDate(2027, 3, 9) << "";
    // A school one day ahead reaches 1 Shawwal a day early: 9 March less 1 is 8 March. An
    // adjustment of -2 moves it the other way, to 11 March.
    QTest::newRow("a school a day ahead") << ummAlQura << 1 << "1448/10/01" << QDate(2027, 3, 8) << "";
    QTest::newRow("a school two days behind") << ummAlQura << -2 << "1448/10/01" << QDate(2027, 3, 11) << "";
}

void tst_CalendarDate::followsTheSchoolsHijriCalendar()
{
    QFETCH(HijriCalendar::Reckoning, reckoning);
    QFETCH(int, adjustment);
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    QFETCH(QString, said);
    // Has to come before parse(), which takes no calendar and follows the one chosen.
    HijriCalendar::choose(HijriCalendar(reckoning, adjustment));
    const CalendarDate::Parsed parsed = CalendarDate::parse(typed, CalendarDate::Reckoning::Hijri);
    QCOMPARE(parsed.date, date);
    QVERIFY2(said.isEmpty() ? parsed.error.isEmpty() : parsed.error.contains(said), qPrintable(parsed.error));
    // Showing the date must undo parsing it under the same adjustment. This works as an exact
    // comparison because the rows are typed year first with leading zeros, the form text() writes.
    if (date.isValid())
        QCOMPARE(CalendarDate::text(date, CalendarDate::Reckoning::Hijri), typed);
}

void tst_CalendarDate::monthsOfEitherReckoning()
{
    const auto hijri = CalendarDate::Reckoning::Hijri;
    // 20 March is 12 Shawwal, so first has to go back 11 days to 9 March.
    const CalendarDate::Month shawwal = CalendarDate::monthOf(QDate(2027, 3, 20), hijri);
    QCOMPARE(shawwal.year, 1448);
    QCOMPARE(shawwal.month, 10);
    QCOMPARE(shawwal.first, QDate(2027, 3, 9));
    QCOMPARE(CalendarDate::monthTitle(shawwal, hijri), QStringLiteral("شوال 1448 هـ"));
    // Month 10 plus 3 passes the end of the year: 13 becomes month 1 of 1449.
    const CalendarDate::Month muharram = CalendarDate::monthAfter(shawwal, 3, hijri);
    QCOMPARE(muharram.year, 1449);
    QCOMPARE(muharram.month, 1);
    QCOMPARE(muharram.first, QDate(2027, 6, 6));
    // Going back 8 months from month 10 gives month 2 of the same year.
    const CalendarDate::Month safar = CalendarDate::monthAfter(shawwal, -8, hijri);
    QCOMPARE(safar.month, 2);
    QCOMPARE(safar.days, 30);
    const CalendarDate::Month march = CalendarDate::monthOf(QDate(2027, 3, 20), CalendarDate::Reckoning::Gregorian);
    QCOMPARE(march.first, QDate(2027, 3, 1));
    QCOMPARE(march.days, 31);
    QCOMPARE(CalendarDate::monthTitle(march, CalendarDate::Reckoning::Gregorian), QStringLiteral("مارس 2027 م"));
}

QTEST_GUILESS_MAIN(tst_CalendarDate)
#include "tst_CalendarDate.moc"
