#include "schedule/CalendarDate.h"

#include <QTest>

Q_DECLARE_METATYPE(CalendarDate::Reckoning)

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
};

void tst_CalendarDate::typedDates_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<CalendarDate::Reckoning>("reckoning");
    QTest::addColumn<QDate>("date");
    const auto hijri = CalendarDate::Reckoning::Hijri;
    const auto gregorian = CalendarDate::Reckoning::Gregorian;
    QTest::newRow("a Hijri date, year first") << "1448/10/01" << hijri << QDate(2027, 3, 10);
    QTest::newRow("a Hijri date, day first") << "1/10/1448" << hijri << QDate(2027, 3, 10);
    QTest::newRow("a Hijri date in Arabic-Indic digits") << "١٤٤٨/١٠/٠١" << hijri << QDate(2027, 3, 10);
    QTest::newRow("the last day of a 30-day Hijri month") << "1448/09/30" << hijri << QDate(2027, 3, 9);
    QTest::newRow("a Gregorian date with dashes") << "2027-03-09" << gregorian << QDate(2027, 3, 9);
    QTest::newRow("a Gregorian leap day") << " 2028/2/29 " << gregorian << QDate(2028, 2, 29);
}

void tst_CalendarDate::typedDates()
{
    QFETCH(QString, typed);
    QFETCH(CalendarDate::Reckoning, reckoning);
    QFETCH(QDate, date);
    const CalendarDate::Parsed parsed = CalendarDate::parse(typed, reckoning);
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
    QTest::newRow("Safar 1448 has 29 days") << "1448/02/30" << hijri << "شهر صفر من سنة 1448 فيه 29 يوما";
    QTest::newRow("February 2027 has 28 days") << "2027/02/29" << gregorian << "شهر فبراير من سنة 2027 فيه 28 يوما";
    QTest::newRow("there is no thirteenth month") << "1448/13/01" << hijri << "الشهر يكون من 1 الى 12";
    QTest::newRow("day zero") << "2027/03/00" << gregorian << "غير موجود";
    QTest::newRow("a date without its day") << "1448/10" << hijri << "غير مكتوب بالشكل الصحيح";
    QTest::newRow("a two-digit year") << "48/10/01" << hijri << "غير مكتوب بالشكل الصحيح";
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
    const QDate eid(2027, 3, 10);
    QCOMPARE(CalendarDate::text(eid, CalendarDate::Reckoning::Hijri), QStringLiteral("1448/10/01"));
    QCOMPARE(CalendarDate::text(eid, CalendarDate::Reckoning::Gregorian), QStringLiteral("2027/03/10"));
    QCOMPARE(CalendarDate::labelled(eid, CalendarDate::Reckoning::Hijri), QStringLiteral("1448/10/01 هـ"));
    QCOMPARE(CalendarDate::labelled(eid, CalendarDate::Reckoning::Gregorian), QStringLiteral("2027/03/10 م"));
    QVERIFY(CalendarDate::text(QDate(), CalendarDate::Reckoning::Hijri).isEmpty());
}

QTEST_GUILESS_MAIN(tst_CalendarDate)
#include "tst_CalendarDate.moc"
