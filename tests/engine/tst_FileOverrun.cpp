/*
 * Checks two calculations with data-driven tests: whether a bell's sound lasts into a later bell
 * of the same table, and how many milliseconds a sound file plays. The first test builds the table
 * from short text rows and passes the file length in as a number, so it needs no sound file. The
 * second puts real files in the school's sound folder and reads their length back. The two meet in
 * the value -1, which the length lookup gives for an unreadable file and the overrun check takes
 * as nothing to play.
 */
#include "engine/FileOverrun.h"
#include "engine/SchoolSounds.h"
#include "schedule/BellTable.h"
#include "tests/support/TestMachine.h"
#include "tests/support/TestWave.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
using Kind = BellSoundStore::Kind;

// The rings of the stored defaults (3 rings of 21 ticks, gaps of 51): 8.3 s.
constexpr qint64 DefaultRings = 8300;

// A table's rows written "sw1|ta3|sw2"; a ta3 of "1" is a placeholder.
QList<BellTable::Row> rowsOf(const QStringList& rows)
{
    QList<BellTable::Row> result;
    for (const QString& row : rows) {
        // Empty parts are kept, so "1|07:30:00|" gives an empty third field. The first two fields
        // must be there, since at() does not tolerate a missing index; value(2) gives an empty
        // text if the third is left out.
        const QStringList fields = row.split(QLatin1Char('|'));
        result.append({ fields.at(0).toLongLong(), fields.at(1), fields.value(2) });
    }
    return result;
}
} // namespace

// Whether a bell's school file would still play when the next bell of its table falls due, and
// the file's length as its header gives it.
class tst_FileOverrun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the slot with the _data suffix first, then the slot of the same name once for
    // each row it added.
    void nextBellPassed_data();
    void nextBellPassed();
    void lengthOfAFile_data();
    void lengthOfAFile();
};

void tst_FileOverrun::nextBellPassed_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("sequence");
    QTest::addColumn<int>("kind");
    // The length of the file alone, without the rings before it; -1 stands for a file that cannot
    // be read.
    QTest::addColumn<qint64>("fileMilliseconds");
    // The sequence number of the bell passed (0 for none), and when the sound ends.
    QTest::addColumn<int>("passed");
    // Compared only where a bell is passed, so rows with 0 leave it empty.
    QTest::addColumn<QString>("soundEnds");

    const QStringList twoBells { "1|07:30:00|الطابور", "2|07:31:00|الحصة الأولى" };
    // The kinds travel as int because the column is declared int; the test casts them back.
    const int file = int(Kind::File);
    const int both = int(Kind::BellThenFile);

    QTest::newRow("a file that ends before the next bell passes nothing")
        << twoBells << 1 << file << qint64(59000) << 0 << QString();
    QTest::newRow("a file that runs over the next bell passes it")
        << twoBells << 1 << file << qint64(105000) << 2 << "07:31:45.000";
    // The boundary counts as passed: 07:30:00 plus 60 s is exactly 07:31:00.
    QTest::newRow("a file that ends in the next bell's very second passes it")
        << twoBells << 1 << file << qint64(60000) << 2 << "07:31:00.000";
    // 8.3 s of rings and 55 s of file make 63.3 s, so the sound ends at 07:31:03.300.
    QTest::newRow("the rings before a file push it over the next bell")
        << twoBells << 1 << both << qint64(55000) << 2 << "07:31:03.300";
    QTest::newRow("the same file alone ends before it") << twoBells << 1 << file << qint64(55000) << 0 << QString();
    QTest::newRow("the last bell of the day passes nothing")
        << twoBells << 2 << both << qint64(300000) << 0 << QString();
    // Uncut, 600 s would end at 07:40:00 and pass bell 2. Cut to 300 s it ends at 07:35:00, one
    // second before that bell.
    QTest::newRow("only the first five minutes of a longer file are played")
        << QStringList { "1|07:30:00|", "2|07:35:01|" } << 1 << file << qint64(600000) << 0 << QString();
    QTest::newRow("a bell that rings as always passes nothing")
        << twoBells << 1 << int(Kind::Bell) << qint64(105000) << 0 << QString();
    QTest::newRow("a file that cannot be read is not played, so passes nothing")
        << twoBells << 1 << file << qint64(-1) << 0 << QString();
    // The sound ends at 07:32:50, before row 4. Taking row 2 or 3 for a bell could report a
    // passing here.
    QTest::newRow("placeholders and rows that are no time are not the next bell")
        << QStringList { "1|07:30:00|", "2|1|", "3|25:61:00|", "4|07:33:00|الحصة الأولى" } << 1 << file
        << qint64(170000) << 0 << QString();
    // The same table with 15 s more: the end at 07:33:05 now reaches row 4.
    QTest::newRow("the next bell after them is passed")
        << QStringList { "1|07:30:00|", "2|1|", "3|25:61:00|", "4|07:33:00|الحصة الأولى" } << 1 << file
        << qint64(185000) << 4 << "07:33:05.000";
    // The bell asked about has no time of its own, so there is no start to count from, even with a
    // second bell in the table.
    QTest::newRow("a placeholder's row plays nothing")
        << QStringList { "1|1|", "2|07:31:00|" } << 1 << file << qint64(300000) << 0 << QString();
    // From 07:30:00 the sound ends at 07:31:05. Row 4 is passed although row 3 stands before it,
    // and an hour of one digit is read as a time too.
    QTest::newRow("the next bell is the next by time of day, whatever the rows' order")
        << QStringList { "1|07:35:00|", "2|7:30:00|الطابور", "3|07:32:00|", "4|07:31:00|الحصة الأولى" } << 2 << file
        << qint64(65000) << 4 << "07:31:05.000";
    QTest::newRow("a bell earlier in the day is never the next")
        << QStringList { "1|07:31:00|", "2|07:30:00|" } << 1 << file << qint64(300000) << 0 << QString();
    // The search goes on to 07:32:00, which the end at 07:31:50 does not reach.
    QTest::newRow("a row at the bell's own time is not the next bell")
        << QStringList { "1|07:30:00|", "2|07:30:00|", "3|07:32:00|" } << 1 << file << qint64(110000) << 0 << QString();
}

void tst_FileOverrun::nextBellPassed()
{
    QFETCH(QStringList, rows);
    QFETCH(int, sequence);
    QFETCH(int, kind);
    QFETCH(qint64, fileMilliseconds);
    QFETCH(int, passed);
    QFETCH(QString, soundEnds);

    // A plain bell carries no file name; the other kinds need one, though no such file is opened
    // for the name here.
    const BellSoundStore::Choice choice { Kind(kind), kind == int(Kind::Bell) ? QString() : QStringLiteral("f.wav") };
    const std::optional<FileOverrun::Passed> found
        = FileOverrun::nextBellPassed(rowsOf(rows), sequence, choice, fileMilliseconds, DefaultRings);
    QCOMPARE(found.has_value(), passed != 0);
    // Rows that expect no passing end here, before the empty optional would be read.
    if (!found)
        return;
    QCOMPARE(found->sequence.toInt(), passed);
    QCOMPARE(found->soundEnds.toString(QStringLiteral("HH:mm:ss.zzz")), soundEnds);
    // The rings' length is handed in for all kinds but is reported only where rings come before
    // the file; for a file alone it must be 0.
    QCOMPARE(found->ringsMilliseconds, kind == int(Kind::BellThenFile) ? DefaultRings : 0);
    // The question names the bell passed and how long the file lasts.
    const QString question = FileOverrun::question(*found);
    QVERIFY2(question.contains(BellTable::timeText(found->time)), qPrintable(question));
    // A bell without a text has no name to quote, so only its time is looked for.
    if (!found->message.isEmpty())
        QVERIFY2(question.contains(QStringLiteral("«%1»").arg(found->message)), qPrintable(question));
}

void tst_FileOverrun::lengthOfAFile_data()
{
    QTest::addColumn<QString>("name");
    // Chooses how the file is made: empty writes a wave of the given seconds, "-" writes nothing,
    // and other bytes are written as they stand.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<qint64>("length");

    QTest::newRow("a file of a minute and three quarters")
        << QStringLiteral("النشيد.wav") << QByteArray() << 105.0 << qint64(105000);
    QTest::newRow("a file of half a second") << QStringLiteral("short.wav") << QByteArray() << 0.5 << qint64(500);
    QTest::newRow("a file that is no sound cannot be read")
        << QStringLiteral("broken.wav") << QByteArray("not a sound at all") << 0.0 << qint64(-1);
    QTest::newRow("a file with no sound in it cannot be read")
        << QStringLiteral("empty.wav") << QByteArray() << 0.0 << qint64(-1);
    QTest::newRow("a file that is not there cannot be read")
        << QStringLiteral("gone.wav") << QByteArray("-") << 0.0 << qint64(-1);
    // The wave is really written one level above the folder, so -1 comes from the name being
    // refused and not from a missing file.
    QTest::newRow("a name that reaches outside the folder is not read")
        << QStringLiteral("../outside.wav") << QByteArray() << 1.0 << qint64(-1);
}

void tst_FileOverrun::lengthOfAFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(double, seconds);
    QFETCH(qint64, length);

    TestMachine machine;
    // The folder must exist before the files are written, also for the name that climbs out of it.
    QVERIFY(QDir().mkpath(SchoolSounds::folder()));
    const QString path = SchoolSounds::folder() + QLatin1Char('/') + name;
    if (content.isEmpty()) {
        QVERIFY(writeTestWave(path, seconds));
    } else if (content != "-") {
        // The QFile lives only in this block: its destructor flushes and closes it before the
        // length is read.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QCOMPARE(SchoolSounds::lengthOf(name), length);
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(tst_FileOverrun)
#include "tst_FileOverrun.moc"
