/*
 * Writes journal lines through the static BellJournal::record() and compares the file that
 * results, byte for byte where the format matters. Each test makes its own TestMachine and
 * TestClock first, because these decide where the file lies and what time a line carries. The
 * failure tests put a folder where the file belongs, record into it, clear it away and record
 * again. They lean on state the journal keeps between calls: whether a failure has been announced
 * and how many lines were lost since when.
 */
#include "engine/BellJournal.h"

#include "tests/support/TestClock.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

// The bell journal's file: its lines, its bound, its permissions, and a journal that cannot be
// written.
class tst_BellJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aLineHoldsTimeEventBellAndDetail_data();
    void aLineHoldsTimeEventBellAndDetail();
    void theFileIsMovedAsideAtItsBound();
    void theStaffGroupMayReadAndAppend();
    void aJournalThatCannotBeWrittenSaysSoOnce();
    void aHoleInTheFileIsMarkedOnceItCanBeWrittenAgain();
};

void tst_BellJournal::aLineHoldsTimeEventBellAndDetail_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<Bell>("bell");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("line");
    const QDate saturday(2026, 12, 19);
    // The bell's date and its six digits are written out as one time, "073000" becoming 07:30:00.
    // The text at the end is the detail argument, not the bell's message.
    QTest::newRow("a bell handed over") << int(BellJournal::Event::BellHandedOver)
                                        << Bell { saturday, "073000", "الحصة الأولى" } << "الحصة الأولى"
                                        << "2026-12-19 07:30:00.004\tbell\t2026-12-19 07:30:00\tالحصة الأولى\n";
    // A default Bell has no time to show and is written as "-", so the line keeps its four fields.
    QTest::newRow("an event without a bell") << int(BellJournal::Event::TimerStarted) << Bell() << "فتحت نافذة المؤقت"
                                             << "2026-12-19 07:30:00.004\tstart\t-\tفتحت نافذة المؤقت\n";
    // The bell keeps its own date: the line is written on the 19th about a bell of the 18th.
    QTest::newRow("a bell of the day before, passed after midnight")
        << int(BellJournal::Event::BellPassed) << Bell { saturday.addDays(-1), "235958", "x" } << "سبب"
        << "2026-12-19 07:30:00.004\tpassed\t2026-12-18 23:59:58\tسبب\n";
    // The fourth member marks the bell as rung by hand. Its 073000 is then left out, so nobody
    // reading the file takes it for the timetable's 07:30 bell.
    QTest::newRow("a bell rung by hand has no timetable time")
        << int(BellJournal::Event::ManualRing) << Bell { saturday, "073000", "تدريب", true } << "تدريب"
        << "2026-12-19 07:30:00.004\tmanual\t-\tتدريب\n";
    // Tab and newline separate fields and lines, so inside a detail each becomes a blank:
    // "a\nb\tc" is written as "a b c".
    QTest::newRow("a detail over several lines stays on one")
        << int(BellJournal::Event::BellPassed) << Bell { saturday, "073100", "x" } << "a\nb\tc"
        << "2026-12-19 07:30:00.004\tpassed\t2026-12-19 07:31:00\ta b c\n";
}

void tst_BellJournal::aLineHoldsTimeEventBellAndDetail()
{
    QFETCH(int, event);
    QFETCH(Bell, bell);
    QFETCH(QString, detail);
    QFETCH(QString, line);
    TestMachine machine;
    // Four milliseconds past the second show that the fraction is padded to three digits, as .004.
    TestClock clock(QDateTime(QDate(2026, 12, 19), QTime(7, 30, 0, 4)));
    BellJournal::record(BellJournal::Event(event), bell, detail);
    QCOMPARE(BellJournal::filePath(), machine.machineDir() + QStringLiteral("/bells.log"));
    // The whole file is compared, so a heading or a second line would fail as well.
    QCOMPARE(QString::fromUtf8(machine.readFile(BellJournal::filePath())), line);
}

void tst_BellJournal::theFileIsMovedAsideAtItsBound()
{
    TestMachine machine;
    TestClock clock;
    QFile full(BellJournal::filePath());
    QVERIFY(full.open(QIODevice::WriteOnly));
    // Ten bytes of room are left, and even the short line below needs 34, so it cannot fit under
    // the bound. resize() gets there without writing the contents.
    QVERIFY(full.resize(BellJournal::RotateBytes - 10));
    full.close();
    BellJournal::record(BellJournal::Event::TimerStarted, {}, QStringLiteral("x"));
    // The old file keeps its exact size: it is moved aside before the line is written, and the
    // line goes to the new file alone.
    QCOMPARE(QFileInfo(BellJournal::filePath() + QStringLiteral(".1")).size(), BellJournal::RotateBytes - 10);
    QVERIFY(machine.readFile(BellJournal::filePath()).endsWith("\tstart\t-\tx\n"));
    QVERIFY(QFileInfo(BellJournal::filePath()).size() < 100);
}

void tst_BellJournal::theStaffGroupMayReadAndAppend()
{
    TestMachine machine;
    TestClock clock;
    BellJournal::record(BellJournal::Event::TimerStarted, {}, QStringLiteral("x"));
    const QFileDevice::Permissions permissions = QFileInfo(BellJournal::filePath()).permissions();
    QVERIFY(permissions.testFlag(QFileDevice::ReadGroup));
    // Under the common umask 022 a newly created file has no write permission for its group, so
    // this bit does not come by itself there.
    QVERIFY(permissions.testFlag(QFileDevice::WriteGroup));
    QVERIFY(!permissions.testFlag(QFileDevice::WriteOther));
}

void tst_BellJournal::aJournalThatCannotBeWrittenSaysSoOnce()
{
    TestMachine machine;
    TestClock clock;
    // record() is static, but the signal comes from the one shared instance, so the spy listens to
    // that.
    QSignalSpy failures(&BellJournal::instance(), &BellJournal::writeFailed);
    // A folder in the journal's place: no line can be written there.
    QVERIFY(QDir().mkpath(BellJournal::filePath()));
    BellJournal::record(BellJournal::Event::TimerStarted, {}, QStringLiteral("one"));
    BellJournal::record(BellJournal::Event::TimerStopped, {}, QStringLiteral("two"));
    QCOMPARE(failures.size(), 1);
    QVERIFY(failures.first().first().toString().contains(BellJournal::filePath()));
    // Once it can be written again, a later failure is said again.
    QVERIFY(QDir(BellJournal::filePath()).removeRecursively());
    // This successful line is what makes the journal ready to announce again; without it "four"
    // would count as the same failure going on.
    BellJournal::record(BellJournal::Event::TimerStarted, {}, QStringLiteral("three"));
    QVERIFY(QFile::remove(BellJournal::filePath()));
    QVERIFY(QDir().mkpath(BellJournal::filePath()));
    BellJournal::record(BellJournal::Event::TimerStopped, {}, QStringLiteral("four"));
    // Four records, two of them announced: "one" and "four". "two" falls into a failure already
    // told.
    QCOMPARE(failures.size(), 2);
}

void tst_BellJournal::aHoleInTheFileIsMarkedOnceItCanBeWrittenAgain()
{
    TestMachine machine;
    TestClock clock(QDateTime(QDate(2026, 12, 19), QTime(7, 30)));
    BellJournal::record(BellJournal::Event::TimerStarted, {}, QStringLiteral("before"));
    const QString path = BellJournal::filePath();
    // Its length marks where the lines of interest begin once the file is back.
    const QByteArray kept = machine.readFile(path);
    QVERIFY(QFile::rename(path, path + QStringLiteral(".kept")));
    // A folder in the journal's place (a full disk, a read-only folder): two lines are lost.
    QVERIFY(QDir().mkpath(path));
    clock.set(QDateTime(QDate(2026, 12, 19), QTime(7, 31)));
    // The two losses are a minute apart so that the marker's "since" can be told to mean the
    // first, 07:31, and not the latest.
    BellJournal::record(BellJournal::Event::BellPassed, {}, QStringLiteral("lost one"));
    clock.set(QDateTime(QDate(2026, 12, 19), QTime(7, 32)));
    BellJournal::record(BellJournal::Event::BellPassed, {}, QStringLiteral("lost two"));
    QVERIFY(QDir(path).removeRecursively());
    QVERIFY(QFile::rename(path + QStringLiteral(".kept"), path));

    clock.set(QDateTime(QDate(2026, 12, 19), QTime(7, 40)));
    BellJournal::record(BellJournal::Event::TimerStopped, {}, QStringLiteral("after"));
    BellJournal::record(BellJournal::Event::TimerStarted, {}, QStringLiteral("later"));
    const QStringList lines
        = QString::fromUtf8(machine.readFile(path).mid(kept.size())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two records give three lines: the first one to succeed writes the marker ahead of itself,
    // with the time of writing, 07:40.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0),
             QStringLiteral("2026-12-19 07:40:00.000\tlost\t-\tلم يكتب في هذا الملف 2 سطرًا منذ 2026-12-19 07:31:00.000 "
                            "إذ تعذرت الكتابة فيه؛ هي في سجل النظام: journalctl -t zorvat"));
    QVERIFY(lines.at(1).endsWith(QStringLiteral("\tstop\t-\tafter")));
    // Said once: the next line follows on.
    QVERIFY(lines.at(2).endsWith(QStringLiteral("\tstart\t-\tlater")));
}

QTEST_GUILESS_MAIN(tst_BellJournal)
#include "tst_BellJournal.moc"
