#include "settings/BidiText.h"

#include <QTest>

namespace {
// The text with its isolates written as [ and ], so the rows read plainly.
QString marked(const QString& text)
{
    QString out = text;
    out.replace(QChar(BidiText::LeftToRightIsolate), QLatin1Char('['));
    out.replace(QChar(BidiText::PopDirectionalIsolate), QLatin1Char(']'));
    return out;
}
} // namespace

class tst_BidiText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leftToRightRunsAreIsolated_data();
    void leftToRightRunsAreIsolated();
    void isolatingTwiceChangesNothing();
};

void tst_BidiText::leftToRightRunsAreIsolated_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a path, its full stop left outside")
        << "لا يمكن الكتابة في ملف الإعدادات /var/lib/zorvat/hklm.reg."
        << "لا يمكن الكتابة في ملف الإعدادات [/var/lib/zorvat/hklm.reg].";
    QTest::newRow("a command of several words is one run")
        << "اطلب من مسؤول الجهاز: sudo adduser teacher zorvat ثم ادخل من جديد"
        << "اطلب من مسؤول الجهاز: [sudo adduser teacher zorvat] ثم ادخل من جديد";
    QTest::newRow("a path with a blank is one run; engine text keeps its brackets outside")
        << "تعذر حفظ الإعدادات في /tmp/a b (Permission denied)."
        << "تعذر حفظ الإعدادات في [/tmp/a b] ([Permission denied]).";
    QTest::newRow("port names in a list") << "اغلب الأجهزة تحتوي على COM1 , COM2"
                                          << "اغلب الأجهزة تحتوي على [COM1] , [COM2]";
    QTest::newRow("a registry key with backslashes") << "المفتاح HKLM\\Software\\Zorvat غير موجود"
                                                     << "المفتاح [HKLM\\Software\\Zorvat] غير موجود";
    QTest::newRow("runs do not join across lines") << "الملف\n/var/lib/zorvat\nzvt20.mdb"
                                                   << "الملف\n[/var/lib/zorvat]\n[zvt20.mdb]";
    QTest::newRow("numbers and times stay as they are") << "خطأ رقم 11001 الساعة 07:30:00"
                                                        << "خطأ رقم 11001 الساعة 07:30:00";
    QTest::newRow("a text without Arabic is left alone") << "file is not a database"
                                                         << "file is not a database";
}

void tst_BidiText::leftToRightRunsAreIsolated()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(marked(BidiText::isolated(text)), expected);
}

void tst_BidiText::isolatingTwiceChangesNothing()
{
    const QString once
        = BidiText::isolated(QStringLiteral("الملف /var/lib/zorvat/zvt20.mdb مقفل (database is locked)"));
    QCOMPARE(BidiText::isolated(once), once);
}

QTEST_GUILESS_MAIN(tst_BidiText)
#include "tst_BidiText.moc"
