/*
 * Pins down how texts typed for a bell time are read and how stored values are shown. Accepted
 * texts must come back from TimeEntry::parse in one stored form, a full hh:mm:ss text or the
 * integer 1, with no error. Refused ones must carry a null value and a message quoting what was
 * typed. TimeEntry::display is checked separately, on a text, a QTime, the marker and an empty
 * variant. The checks share no state, so they can run in any order.
 */
#include "settings_ui/TimeEntry.h"

#include <QTest>
#include <QTime>

class tst_TimeEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void acceptedTextsAreNormalised_data();
    void acceptedTextsAreNormalised();
    void otherTextsAreRefused_data();
    void otherTextsAreRefused();
    void refusalSaysWhatToType();
    void storedValuesDisplayAsTimeTexts();
};

void tst_TimeEntry::acceptedTextsAreNormalised_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("hour and minutes get the leading zero and seconds") << "7:30" << QVariant("07:30:00");
    QTest::newRow("a full time stays as it is") << "13:05:09" << QVariant("13:05:09");
    QTest::newRow("a two-digit hour without seconds") << "12:00" << QVariant("12:00:00");
    QTest::newRow("midnight") << "0:00" << QVariant("00:00:00");
    QTest::newRow("the last second of the day") << "23:59:59" << QVariant("23:59:59");
    QTest::newRow("blanks around the time are dropped") << "  7:30 " << QVariant("07:30:00");
    QTest::newRow("Arabic-Indic digits from an Arabic keyboard") << "٧:٣٠" << QVariant("07:30:00");
    QTest::newRow("1 is the marker") << "1" << QVariant(1);
    QTest::newRow("the Arabic-Indic 1 is the marker too") << "١" << QVariant(1);
    QTest::newRow("Eastern Arabic-Indic digits from a Persian or Urdu keyboard") << "۸:۰۵" << QVariant("08:05:00");
}

void tst_TimeEntry::acceptedTextsAreNormalised()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    const TimeEntry::Result result = TimeEntry::parse(typed);
    // The expected kind follows from the type of the stored column: QVariant(1) holds an int and
    // calls for Marker, while QVariant("07:30:00") holds a QString and calls for Time.
    QCOMPARE(result.kind, stored.typeId() == QMetaType::Int ? TimeEntry::Kind::Marker : TimeEntry::Kind::Time);
    QCOMPARE(result.value, stored);
    QVERIFY(result.error.isEmpty());
}

void tst_TimeEntry::otherTextsAreRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << "";
    QTest::newRow("an hour alone") << "7";
    QTest::newRow("hour 24") << "24:00";
    QTest::newRow("minute 60") << "7:60";
    QTest::newRow("second 60") << "7:30:60";
    QTest::newRow("one-digit minutes") << "7:5";
    QTest::newRow("one-digit seconds") << "7:30:0";
    QTest::newRow("three-digit hour") << "007:30";
    QTest::newRow("a dot as separator") << "7.30";
    QTest::newRow("a twelve-hour suffix") << "7:30 PM";
    QTest::newRow("a negative hour") << "-1:00";
    QTest::newRow("words") << "الظهر";
    QTest::newRow("two markers") << "11";
    // Unicode counts these as decimal digits too, so a parser relying on QChar::isDigit alone
    // would wrongly accept this row and the next.
    QTest::newRow("digits of other scripts") << "७:३०";
    QTest::newRow("full-width digits") << "７:３０";
}

void tst_TimeEntry::otherTextsAreRefused()
{
    QFETCH(QString, typed);
    const TimeEntry::Result result = TimeEntry::parse(typed);
    QCOMPARE(result.kind, TimeEntry::Kind::Refused);
    QVERIFY(result.value.isNull());
    QCOMPARE(result.error, TimeEntry::refusalText(typed));
    // The message has to quote the text exactly as typed. For the empty row this looks for two
    // quotation marks with nothing between them.
    QVERIFY(result.error.contains(QLatin1Char('"') + typed + QLatin1Char('"')));
}

void tst_TimeEntry::refusalSaysWhatToType()
{
    QCOMPARE(TimeEntry::parse(QStringLiteral("7:60")).error,
             QStringLiteral("الوقت \"7:60\" غير صحيح.\n"
                            "اكتب الوقت بالساعة والدقيقة مثل 7:30 أو 13:45 (ويمكن اضافة الثواني مثل 07:30:15)، "
                            "أو اكتب 1 ليبقى السطر بدون جرس.\n"
                            "لم يتغير الوقت المحفوظ."));
}

void tst_TimeEntry::storedValuesDisplayAsTimeTexts()
{
    QCOMPARE(TimeEntry::display(QVariant("07:30:00")), QStringLiteral("07:30:00"));
    QCOMPARE(TimeEntry::display(QVariant(QTime(7, 5, 3))), QStringLiteral("07:05:03"));
    QCOMPARE(TimeEntry::display(QVariant(1)), QStringLiteral("1"));
    // An invalid variant must show as nothing. QCOMPARE treats a null and an empty QString as
    // equal, so either one passes.
    QCOMPARE(TimeEntry::display(QVariant()), QString());
}

QTEST_GUILESS_MAIN(tst_TimeEntry)
#include "tst_TimeEntry.moc"
