#include "schedule/TimetableFileMessages.h"
#include "settings/BidiText.h"
#include "settings_ui/AutostartChoice.h"
#include "startup/Module1.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextLayout>

namespace {
struct Run
{
    qsizetype start = 0;
    qsizetype end = 0;
};

// The left-to-right isolates of a shown text: where each one's content starts and ends.
QList<Run> isolates(const QString& shown)
{
    QList<Run> runs;
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = shown.indexOf(QChar(BidiText::LeftToRightIsolate), from);
        if (start < 0)
            return runs;
        const qsizetype end = shown.indexOf(QChar(BidiText::PopDirectionalIsolate), start);
        if (end < 0)
            return runs;
        runs.append({ start + 1, end });
        from = end + 1;
    }
}
} // namespace

// The texts that tell the school a command to run or a path to look at, as the boxes, notes and
// tooltips show them.
class tst_CommandsInTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachCommandAndPathIsOneLeftToRightLine_data();
    void eachCommandAndPathIsOneLeftToRightLine();
};

void tst_CommandsInTexts::eachCommandAndPathIsOneLeftToRightLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("runs");

    const QString runKey = QStringLiteral("'HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run'");
    QTest::newRow("the staff tooltip of the start-at-logon option")
        << AutostartChoice::setByAdministrator(QStringLiteral("/usr/lib/zorvat/zorvat"))
        << QStringList { QStringLiteral("sudo zorvat-reg delete %1 /v zorvat /f").arg(runKey),
                         QStringLiteral("sudo zorvat-reg add %1 /v zorvat /d /usr/lib/zorvat/zorvat /f").arg(runKey) };

    // As Module1::ShowError puts it together for error 11001 of an account outside the group.
    QTest::newRow("the 11001 box of an account outside the group")
        << Module1::outsideGroupText(QStringLiteral("teacher"), QStringLiteral("zorvat"))
            + QStringLiteral("خطأ رقم 11001\nclsRegistry SetValue\n\nلا يمكن الكتابة في ملف الإعدادات "
                             "/var/lib/zorvat/hklm.reg. تأكد من وجود المجلد /var/lib/zorvat ومن أن لك صلاحية الكتابة "
                             "فيه.")
        << QStringList { QStringLiteral("sudo adduser teacher zorvat"), QStringLiteral("/var/lib/zorvat/hklm.reg"),
                         QStringLiteral("/var/lib/zorvat") };

    const QString missing = QStringLiteral("/nonexistent/zorvat data/zvt20.mdb");
    QTest::newRow("a missing timetable, a path with a blank")
        << TimetableFileMessages::openProblem(missing, QSqlError())
        << QStringList { missing, QStringLiteral("zorvat-newdb /nonexistent/zorvat data") };

    static QTemporaryDir folder;
    const QString empty = folder.filePath(QStringLiteral("zvt20.mdb"));
    QFile(empty).open(QIODevice::WriteOnly);
    QTest::newRow("an empty timetable") << TimetableFileMessages::missingTables(empty, { 0, 1, 2, 3, 4, 5, 6 })
                                        << QStringList { empty,
                                                         QStringLiteral("zorvat-newdb --repair ") + folder.path() };
}

// Each command and path sits whole in a left-to-right isolate, so that it reads as typed in the
// right-to-left text, and no line breaks inside it, however narrow the box.
void tst_CommandsInTexts::eachCommandAndPathIsOneLeftToRightLine()
{
    QFETCH(QString, text);
    QFETCH(QStringList, runs);
    const QString shown = BidiText::isolated(text);
    const QList<Run> found = isolates(shown);
    QStringList isolated;
    for (const Run& run : found)
        isolated.append(BidiText::plain(shown.mid(run.start, run.end - run.start)));
    for (const QString& run : runs)
        QVERIFY2(isolated.contains(run),
                 qPrintable(run + QStringLiteral(" is not one isolate of: ") + isolated.join(" | ")));

    // Laid out as a label lays out its words, in lines far narrower than any run.
    QTextLayout layout(shown, QApplication::font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(40);
    layout.endLayout();
    for (const Run& run : found) {
        const QTextLine first = layout.lineForTextPosition(int(run.start));
        const QTextLine last = layout.lineForTextPosition(int(run.end - 1));
        QVERIFY2(first.isValid() && first.lineNumber() == last.lineNumber(),
                 qPrintable(BidiText::plain(shown.mid(run.start, run.end - run.start))));
    }
}

QTEST_MAIN(tst_CommandsInTexts)
#include "tst_CommandsInTexts.moc"
