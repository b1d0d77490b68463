/*
 * Runs the calendar tool as a separate process on a timetable made afresh for each test, and
 * judges it by its exit code and its two output streams. The import tests write an iCalendar file,
 * hand it to the tool, then open the timetable themselves and count its entries, so a tool that
 * reports one thing and stores another is caught. The order is sure because a run is waited for
 * before its result is used. One holiday text is the input throughout; the test of a refused file
 * works on a changed copy.
 */
#include "schedule/CalendarStore.h"
#include "schedule/Connection.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {
struct Run
{
    // Stays at -1 when the tool crashed, so a crash cannot pass for an exit code that a test
    // expects.
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QStringList& arguments)
{
    QProcess process;
    // The tool finds an input at its end and no terminal, so an import without --yes cannot wait
    // for an answer.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(ZORVAT_CALENDAR_PATH), arguments);
    // waitForFinished is false also when the program could not be started. qFatal then ends the
    // whole test program.
    if (!process.waitForFinished(30000))
        qFatal("zorvat-calendar did not finish");
    Run result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // The file is not opened in text mode, so the CRLF line ends are written as given. It is
    // closed when `file` goes out of scope, before the tool starts.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
}

int storedEntries(const QString& database)
{
    Connection connection;
    connection.Open(Connection::connectionTextFor(database, QStringLiteral(";")));
    return static_cast<int>(CalendarStore(connection).entries().size());
}

// DTEND is the first day after the holiday: 9 to 13 March covers four days, 9 to 12 March, shown
// by the tool as 1448/10/01 to 1448/10/04.
const QByteArray Holidays = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n"
                            "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20270309\r\nDTEND;VALUE=DATE:20270313\r\n"
                            "SUMMARY:عيد الفطر\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
} // namespace

// The calendar tool, run as a process by an administrator: what it shows, what it adds, and
// what it refuses.
class tst_ZorvatCalendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void importShowsAsksAndAddsOnce();
    void aBadFileAddsNothing();
    void exportWritesTheStoredDays();
};

void tst_ZorvatCalendar::importShowsAsksAndAddsOnce()
{
    TestMachine machine;
    machine.createDatabase();
    const QString file = QDir(machine.machineDir()).filePath(QStringLiteral("holidays.ics"));
    writeFile(file, Holidays);
    const QStringList timetable { QStringLiteral("--timetable"), machine.databaseFile() };

    Run shown = run(timetable + QStringList { QStringLiteral("import"), QStringLiteral("--dry-run"), file });
    QCOMPARE(shown.exitCode, 0);
    QVERIFY2(shown.out.contains(QStringLiteral("+ من 1448/10/01 هـ الى 1448/10/04 هـ (عيد الفطر)")),
             qPrintable(shown.out));
    QCOMPARE(storedEntries(machine.databaseFile()), 0);

    // No terminal to ask on: nothing without --yes.
    Run unasked = run(timetable + QStringList { QStringLiteral("import"), file });
    QCOMPARE(unasked.exitCode, 1);
    QVERIFY(unasked.err.contains(QStringLiteral("--yes")));
    QCOMPARE(storedEntries(machine.databaseFile()), 0);

    Run added = run(timetable + QStringList { QStringLiteral("import"), QStringLiteral("--yes"), file });
    QCOMPARE(added.exitCode, 0);
    QCOMPARE(storedEntries(machine.databaseFile()), 1);
    // The same file a second time is no failure: the exit code is 0, the overlap is reported and
    // the count stays at 1.
    Run again = run(timetable + QStringList { QStringLiteral("import"), QStringLiteral("--yes"), file });
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.out.contains(QStringLiteral("يتداخل مع أيام مسجلة")), qPrintable(again.out));
    QCOMPARE(storedEntries(machine.databaseFile()), 1);
}

void tst_ZorvatCalendar::aBadFileAddsNothing()
{
    TestMachine machine;
    machine.createDatabase();
    const QString file = QDir(machine.machineDir()).filePath(QStringLiteral("range.ics"));
    // replace changes its object in place, hence the copy of the constant. The new end makes the
    // event 206 days long instead of four.
    writeFile(file, QByteArray(Holidays).replace("DTEND;VALUE=DATE:20270313", "DTEND;VALUE=DATE:20271001"));
    const Run refused = run({ QStringLiteral("--timetable"), machine.databaseFile(), QStringLiteral("import"),
                              QStringLiteral("--yes"), file });
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("السطر 4: الحدث «عيد الفطر»")), qPrintable(refused.err));
    QVERIFY(refused.err.contains(QStringLiteral("لم يضف شيء.")));
    QCOMPARE(storedEntries(machine.databaseFile()), 0);
    // An import that names no file is a usage error, 2, apart from the 1 of a refused file.
    QCOMPARE(run({ QStringLiteral("import") }).exitCode, 2);
}

void tst_ZorvatCalendar::exportWritesTheStoredDays()
{
    TestMachine machine;
    machine.createDatabase();
    const QString in = QDir(machine.machineDir()).filePath(QStringLiteral("holidays.ics"));
    writeFile(in, Holidays);
    const QStringList timetable { QStringLiteral("--timetable"), machine.databaseFile() };
    QCOMPARE(run(timetable + QStringList { QStringLiteral("import"), QStringLiteral("--yes"), in }).exitCode, 0);
    const Run written = run(timetable + QStringList { QStringLiteral("export"), QStringLiteral("-") });
    QCOMPARE(written.exitCode, 0);
    // The end is again the exclusive 13 March, so the stored range goes out as it came in.
    QVERIFY(written.out.contains(QStringLiteral("DTSTART;VALUE=DATE:20270309\r\nDTEND;VALUE=DATE:20270313\r\n")));
    QVERIFY(written.out.contains(QStringLiteral("SUMMARY:عيد الفطر\r\n")));
    const Run unwritable
        = run(timetable + QStringList { QStringLiteral("export"), QStringLiteral("/nonexistent/x.ics") });
    QCOMPARE(unwritable.exitCode, 1);
    QVERIFY(unwritable.err.contains(QStringLiteral("تعذرت كتابة الملف")));
}

QTEST_GUILESS_MAIN(tst_ZorvatCalendar)
#include "tst_ZorvatCalendar.moc"
