/*
 * Checks how BidiText sets off left-to-right runs inside Arabic sentences. The table rows pair a
 * sentence with its expected result, and marked() turns the invisible characters of that result
 * into readable ones before the comparison. The other tests work on the raw output: a second pass
 * has to leave it unchanged, and Qt's line break finder must report no break inside a run. There
 * the run is cut out from between its two isolates and put through plain() before it is compared
 * with what was typed.
 */
#include "settings/BidiText.h"

#include <QTest>
#include <QTextBoundaryFinder>

namespace {
// The text with its isolates written as [ and ], and without what keeps a run on one line (see
// runsStayOnOneLine), so the rows read plainly.
QString marked(const QString& text)
{
    QString out = text;
    out.replace(QChar(BidiText::LeftToRightIsolate), QLatin1Char('['));
    out.replace(QChar(BidiText::PopDirectionalIsolate), QLatin1Char(']'));
    // Joiners vanish and no-break spaces turn back into blanks, so a row can say "[sudo adduser
    // teacher zorvat]" with ordinary blanks. The rows therefore prove where runs begin and end,
    // but not that they hold together.
    out.remove(QChar(BidiText::WordJoiner));
    out.replace(QChar(BidiText::NoBreakSpace), QLatin1Char(' '));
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
    void runsStayOnOneLine_data();
    void runsStayOnOneLine();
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
    // A blank does not end a run, but the bracket does: the path and the engine's message become
    // two runs, each closed before the bracket next to it.
    QTest::newRow("a path with a blank is one run; engine text keeps its brackets outside")
        << "تعذر حفظ الإعدادات في /tmp/a b (Permission denied)."
        << "تعذر حفظ الإعدادات في [/tmp/a b] ([Permission denied]).";
    // The comma between blanks parts the two names, unlike the plain blanks of a command, which
    // join its words.
    QTest::newRow("port names in a list") << "اغلب الأجهزة تحتوي على COM1 , COM2"
                                          << "اغلب الأجهزة تحتوي على [COM1] , [COM2]";
    QTest::newRow("a registry key with backslashes") << "المفتاح HKLM\\Software\\Zorvat غير موجود"
                                                     << "المفتاح [HKLM\\Software\\Zorvat] غير موجود";
    QTest::newRow("runs do not join across lines") << "الملف\n/var/lib/zorvat\nzvt20.mdb"
                                                   << "الملف\n[/var/lib/zorvat]\n[zvt20.mdb]";
    // Quotes in the middle of a command belong to the run. Where they enclose the whole run, as in
    // the quoted value below, they stay outside the isolates.
    QTest::newRow("a command with a quoted argument is one run")
        << "لإيقافه يكتب المسؤول:\nsudo zorvat-reg delete 'HKLM\\Software\\Run' /v zorvat /f\nثم"
        << "لإيقافه يكتب المسؤول:\n[sudo zorvat-reg delete 'HKLM\\Software\\Run' /v zorvat /f]\nثم";
    QTest::newRow("a quoted argument at the end keeps its closing quote")
        << "اكتب zorvat-reg query 'HKLM\\Software'."
        << "اكتب [zorvat-reg query 'HKLM\\Software'].";
    QTest::newRow("a quoted value alone keeps its quotes outside") << "قيمة غير صالحة: \"C:\\temp\""
                                                                   << "قيمة غير صالحة: \"[C:\\temp]\"";
    // Digits with colons alone do not make a run, while zvt20.mdb above, which has letters too,
    // does.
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
    // The sentence holds both a bare path and a bracketed message, so the second pass meets
    // isolates in both places.
    const QString once
        = BidiText::isolated(QStringLiteral("الملف /var/lib/zorvat/zvt20.mdb مقفل (database is locked)"));
    // The raw strings are compared, without marked(), so that joiners or no-break spaces added a
    // second time would show.
    QCOMPARE(BidiText::isolated(once), once);
}

void tst_BidiText::runsStayOnOneLine_data()
{
    QTest::addColumn<QString>("run");
    QTest::newRow("a path") << "/var/lib/zorvat/hklm.reg";
    // A blank and a hyphen are both places where a line may normally break, so this row needs
    // protection at each of them.
    QTest::newRow("a path with a blank and a hyphen") << "/home/old copy/zorvat-1.0/zvt20.mdb";
    QTest::newRow("a command") << "sudo adduser teacher zorvat";
    QTest::newRow("a command with a quoted argument and options")
        << "sudo zorvat-reg delete 'HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run' /v zorvat /f";
    QTest::newRow("a command with an option") << "zorvat-newdb --repair /var/lib/zorvat";
}

// Wherever the line of a box or a note breaks, it never breaks inside a run; the run copied out
// of it is the command as typed.
void tst_BidiText::runsStayOnOneLine()
{
    QFETCH(QString, run);
    const QString text = BidiText::isolated(QStringLiteral("نفّذ الأمر ") + run + QStringLiteral(" ثم أعد المحاولة."));
    // indexOf() gives -1 when no isolate is found, which makes start 0 and fails the check below.
    // Otherwise start is the first character of the run and end is the closing isolate just behind
    // it.
    const qsizetype start = text.indexOf(QChar(BidiText::LeftToRightIsolate)) + 1;
    const qsizetype end = text.indexOf(QChar(BidiText::PopDirectionalIsolate));
    QVERIFY(start > 0 && end > start);
    QCOMPARE(BidiText::plain(text.mid(start, end - start)), run);

    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    // toNextBoundary() gives -1 once the text is used up. A boundary at start or end lies at the
    // edge of the run and splits nothing, so only the positions strictly between them are refused.
    for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary())
        QVERIFY2(at <= start || at >= end,
                 qPrintable(QStringLiteral("a line may break at %1 of %2").arg(at).arg(text)));
    // Around the run the sentence still breaks as before.
    finder.toStart();
    // The first loop has left the finder at its end, so it has to be rewound before this second
    // walk.
    bool breaksOutside = false;
    for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary())
        breaksOutside = breaksOutside || at < start - 1 || at > end + 1;
    QVERIFY(breaksOutside);
}

// No GUI application is needed, since QTextBoundaryFinder belongs to Qt Core.
QTEST_GUILESS_MAIN(tst_BidiText)
#include "tst_BidiText.moc"
