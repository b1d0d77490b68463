/*
 * Checks the timetable store from day selection and query text through to real SQLite files,
 * healthy, damaged, locked, read-only or missing. A test that needs a file builds a TestMachine
 * first, shapes the database with createDatabase and execSql, and only then calls openStore, which
 * fills the static members of ScheduleStore. From there a DayQueries text is opened on one of the
 * shared DayRecordsets and the rows are compared. Because the store is static and openStore
 * replaces its objects, a reference to a recordset holds only until the next openStore. Tests
 * about harm or refusal also compare the file's bytes, and often the folder listing, before and
 * after.
 */
#include "schedule/AppError.h"
#include "schedule/DayQueries.h"
#include "schedule/DaySlots.h"
#include "schedule/ScheduleDatabaseFile.h"
#include "schedule/ScheduleStore.h"
#include "schedule/StoredTime.h"
#include "tests/support/ReadOnlyFile.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestMachine.h"
#include "tests/support/TimetableDamage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

#include <optional>

#include <sys/stat.h>

namespace {
// Collects one column as text from first row to last. It starts with MoveFirst, so it can be run
// again on the same recordset for another column, but it leaves the recordset at its end, with no
// current row to read. A null value comes out as an empty string.
QStringList times(Recordset& recordset, int column)
{
    QStringList result;
    for (recordset.MoveFirst(); !recordset.AtEOF(); recordset.MoveNext())
        result.append(recordset.Fields(column).Value.toString());
    return result;
}

// Brings the store up in the start-up's order. The suffix has to be set before the connection is
// opened because it becomes the tail of ConnectionString. An unusable timetable leaves this
// function as an AppError, which the caller must catch if it expects one.
void openStore()
{
    ScheduleStore::CreateDayRecordsets();
    ScheduleStore::ConnectionSuffix = QStringLiteral(";");
    ScheduleStore::FillNoTimesMessages();
    ScheduleStore::OpenScheduleConnection();
}

// Hidden entries are included so that a journal or temporary file left beside the database changes
// the list.
QStringList folderListing(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}
} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each row
// added there. No slot relies on another having run: those that need a file or the messages
// prepare them themselves.
class tst_ScheduleStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selectTodayMapsEveryWeekday_data();
    void selectTodayMapsEveryWeekday();
    void dayNamesInBothForms();
    void queriesFilterAndSortTheirRows_data();
    void queriesFilterAndSortTheirRows();
    void emptyOrMarkerOnlyDayGivesNoRows();
    void runListReadsFieldsByPosition();
    void startPathPrefixReplacesEveryObject();
    void connectionTextNamesTheFileBesideTheProgram();
    void unusableTimetableIsReportedAndLeftAlone_data();
    void unusableTimetableIsReportedAndLeftAlone();
    void readOnlyTimetableOpensAndSaysWhy();
    void updateWritesTheRowIntoTheFile();
    void refusedUpdateKeepsTheStoredValue();
    void newDatabaseHasPlaceholderRowsAndIsNeverReplaced();
    void aNewTimetableIsSharedWithTheGroup_data();
    void aNewTimetableIsSharedWithTheGroup();
    void storedValuesThatAreNotTimesAreListed();
    void missingDayTablesAreAddedAndTheOthersKept_data();
    void missingDayTablesAreAddedAndTheOthersKept();
};

void tst_ScheduleStore::selectTodayMapsEveryWeekday_data()
{
    // Slots run backwards through the week from Friday, so a day later means a slot lower. With
    // Qt's day numbers (Monday 1 to Sunday 7) the slot is (12 - day) % 7: Friday 5 gives 0, Sunday
    // 7 gives 5, Saturday 6 gives 6.
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("name");
    QTest::newRow("a Friday is slot 0, qamah") << QDate(2026, 12, 18) << 0 << "qamah"
                                               << "الجمعـة";
    QTest::newRow("a Thursday is slot 1, kames") << QDate(2026, 12, 17) << 1 << "kames"
                                                 << "الخمـيس";
    QTest::newRow("a Wednesday is slot 2, arba") << QDate(2026, 12, 16) << 2 << "arba"
                                                 << "الأربعـاء";
    QTest::newRow("a Tuesday is slot 3, thatha") << QDate(2026, 12, 15) << 3 << "thatha"
                                                 << "الثلاثـاء";
    QTest::newRow("a Monday is slot 4, athnen") << QDate(2026, 12, 14) << 4 << "athnen"
                                                << "الأثـنين";
    QTest::newRow("a Sunday is slot 5, ahad") << QDate(2026, 12, 13) << 5 << "ahad"
                                              << "الأحـد";
    QTest::newRow("a Saturday is slot 6, sabt") << QDate(2026, 12, 19) << 6 << "sabt"
                                                << "السـبت";
}

void tst_ScheduleStore::selectTodayMapsEveryWeekday()
{
    QFETCH(QDate, date);
    QFETCH(int, slot);
    QFETCH(QString, table);
    QFETCH(QString, name);
    // The last second of the date must still count as that date; a shift of even one second
    // forward would select the next day's slot. SelectToday takes no argument, so the clock has to
    // be in place before the call.
    TestClock clock(QDateTime(date, QTime(23, 59, 59)));
    ScheduleStore::SelectToday();
    QCOMPARE(ScheduleStore::DaySlot, slot);
    QCOMPARE(ScheduleStore::TodayName, name);
    QCOMPARE(DaySlots::tableName(ScheduleStore::DaySlot), table);
    // The exact text matters beyond the table name: ta3 comes first and sw2 second, and readers of
    // the run list fetch fields by those positions. A row whose ta3 is null also fails ta3<>1 and
    // is left out.
    QCOMPARE(DayQueries::RunListQuery(ScheduleStore::DaySlot),
             QStringLiteral("SELECT ta3, sw2 FROM %1 WHERE ta3<>1 ORDER BY ta3").arg(table));
}

void tst_ScheduleStore::dayNamesInBothForms()
{
    // Filled here directly, since this test opens no store that would do it.
    ScheduleStore::FillNoTimesMessages();
    QCOMPARE(ScheduleStore::NoTimesMessages.size(), 7);
    // The comparison is exact, including the two blanks before the last word and the unstretched
    // spelling of the day.
    QCOMPARE(ScheduleStore::NoTimesMessages.at(0), QStringLiteral("لا يوجد اوقات  ليوم الجمعة"));
    QCOMPARE(ScheduleStore::NoTimesMessages.at(6), QStringLiteral("لا يوجد اوقات  ليوم السبت"));
    // Each day has a plain name and a stretched one that differs by exactly one U+0640, the Arabic
    // lengthening stroke. For slot 0, taking it out of "الجمعـة" leaves "الجمعة". The reverse
    // lookup accepts only the stretched form and answers -1 for the plain one, so the two must not
    // be mixed up by callers.
    for (qint16 slot = 0; slot < DaySlots::DayCount; ++slot) {
        QVERIFY(ScheduleStore::NoTimesMessages.at(slot).endsWith(DaySlots::plainName(slot)));
        QVERIFY(DaySlots::plainName(slot) != DaySlots::stretchedName(slot));
        QCOMPARE(DaySlots::stretchedName(slot).count(QChar(0x0640)), 1);
        QCOMPARE(QString(DaySlots::stretchedName(slot)).remove(QChar(0x0640)), DaySlots::plainName(slot));
        QCOMPARE(DaySlots::slotForStretchedName(DaySlots::stretchedName(slot)), slot);
        QCOMPARE(DaySlots::slotForStretchedName(DaySlots::plainName(slot)), -1);
    }
    // The options tab shares the numbering of the day tabs but has no table behind it, so an empty
    // name is the sign that there is nothing to query.
    QVERIFY(DaySlots::tableName(DaySlots::OptionsTab).isEmpty());
}

void tst_ScheduleStore::queriesFilterAndSortTheirRows_data()
{
    QTest::addColumn<QString>("family");
    // The three day queries return the time in column 1, while the run list, which leaves out sw1,
    // has it in column 0.
    QTest::addColumn<int>("timeColumn");
    QTest::addColumn<QStringList>("expected");
    // Stored order: 12:00, marker, 07:30, 09:15.
    QTest::newRow("grid query drops the marker row, engine order")
        << "grid" << 1 << QStringList { "12:00:00", "07:30:00", "09:15:00" };
    QTest::newRow("edit-mode query keeps the marker row")
        << "all" << 1 << QStringList { "12:00:00", "1", "07:30:00", "09:15:00" };
    // Sorting gives clock order because the stored times are zero-padded: as text "07:30:00" comes
    // before "12:00:00", while "7:30:00" would come after it.
    QTest::newRow("preview query drops the marker and sorts by time")
        << "ordered" << 1 << QStringList { "07:30:00", "09:15:00", "12:00:00" };
    QTest::newRow("run-list query drops the marker and sorts by time")
        << "run" << 0 << QStringList { "07:30:00", "09:15:00", "12:00:00" };
}

void tst_ScheduleStore::queriesFilterAndSortTheirRows()
{
    QFETCH(QString, family);
    QFETCH(int, timeColumn);
    QFETCH(QStringList, expected);
    TestMachine machine;
    machine.createDatabase();
    // The placeholder rows of a new database have to go first; otherwise the query that keeps
    // markers would return them along with the four rows below.
    machine.execSql(QStringLiteral("DELETE FROM sabt"));
    machine.execSql(QStringLiteral("INSERT INTO sabt VALUES (1, '12:00:00', 'noon'), (2, 1, NULL), "
                                   "(3, '07:30:00', 'first'), (4, '09:15:00', 'break')"));
    openStore();
    const qint16 saturday = 6;
    // The last branch takes "run" and any word not named above it, so a new family needs a branch
    // of its own.
    const QString query = family == QLatin1String("grid") ? DayQueries::DayGridQuery(saturday)
        : family == QLatin1String("all")                  ? DayQueries::DayAllRowsQuery(saturday)
        : family == QLatin1String("ordered")              ? DayQueries::DayOrderedQuery(saturday)
                                                          : DayQueries::RunListQuery(saturday);
    // A recordset is not bound to a day: recordset 0 serves Saturday's table here because the
    // query text alone decides what is read.
    Recordset& recordset = *ScheduleStore::DayRecordsets[0];
    recordset.Open(query, *ScheduleStore::ScheduleConnection);
    QCOMPARE(recordset.State(), long(Recordset::adStateOpen));
    // The count has to be right straight after Open, before anything has walked the rows.
    QCOMPARE(recordset.RecordCount(), long(expected.size()));
    QCOMPARE(times(recordset, timeColumn), expected);
}

void tst_ScheduleStore::emptyOrMarkerOnlyDayGivesNoRows()
{
    TestMachine machine;
    machine.createDatabase(); // every day holds only marker rows
    machine.execSql(QStringLiteral("DELETE FROM qamah"));
    openStore();
    // The two slots are the two ways to have nothing to ring: Friday's table has no rows at all,
    // Saturday's has rows that are all markers. The run list is opened again on the second pass
    // while still open from the first, so Open has to replace the earlier result.
    for (const qint16 slot : { qint16(0), qint16(6) }) {
        Recordset& runList = *ScheduleStore::DayRecordsets[ScheduleStore::RunListSlot];
        runList.Open(DayQueries::RunListQuery(slot), *ScheduleStore::ScheduleConnection);
        QVERIFY(runList.AtEOF());
        QCOMPARE(runList.RecordCount(), 0L);
        Recordset& grid = *ScheduleStore::DayRecordsets[slot];
        grid.Open(DayQueries::DayAllRowsQuery(slot), *ScheduleStore::ScheduleConnection);
        // Saturday's placeholders are still there when the filter is left off, which shows that
        // the run list was empty because of the filter and not for want of rows.
        QCOMPARE(grid.RecordCount(), slot == 0 ? 0L : long(ScheduleDatabaseFile::PlaceholderRows));
    }
}

void tst_ScheduleStore::runListReadsFieldsByPosition()
{
    TestMachine machine;
    machine.createDatabase();
    // The numbers go on from the placeholders' 1 to 20. Those stay in the table, so the count of 2
    // below also shows that the query passes over them.
    machine.execSql(QStringLiteral("INSERT INTO ahad VALUES (21, '08:00:00', 'الحصة الأولى'), (22, '08:45:00', NULL)"));
    openStore();
    Recordset& runList = *ScheduleStore::DayRecordsets[ScheduleStore::RunListSlot];
    runList.Open(DayQueries::RunListQuery(5), *ScheduleStore::ScheduleConnection);
    QCOMPARE(runList.RecordCount(), 2L);
    runList.MoveFirst();
    QCOMPARE(runList.Fields(0).Value.toString(), QStringLiteral("08:00:00"));
    QCOMPARE(runList.Fields(1).Value.toString(), QStringLiteral("الحصة الأولى"));
    runList.MoveNext();
    QVERIFY(runList.Fields(1).Value.isNull()); // an empty cell is not a text
    // Stepping past the last row must end at AtEOF and not raise an error, since loops over a
    // recordset stop on that.
    runList.MoveNext();
    QVERIFY(runList.AtEOF());
}

void tst_ScheduleStore::startPathPrefixReplacesEveryObject()
{
    TestMachine machine;
    machine.createDatabase();
    openStore();
    // One recordset is opened on purpose. Without it, the check below that all are closed would
    // hold even if the second openStore had kept the old objects.
    ScheduleStore::DayRecordsets[0]->Open(DayQueries::DayGridQuery(0), *ScheduleStore::ScheduleConnection);
    // These pointers are kept for their addresses only. The second openStore replaces the objects
    // behind them, so they must not be followed afterwards.
    const Connection* oldConnection = ScheduleStore::ScheduleConnection.get();
    const Recordset* oldRecordset = ScheduleStore::DayRecordsets[0].get();
    openStore();
    QVERIFY(ScheduleStore::ScheduleConnection.get() != oldConnection);
    QVERIFY(ScheduleStore::DayRecordsets[0].get() != oldRecordset);
    for (const auto& recordset : ScheduleStore::DayRecordsets)
        QCOMPARE(recordset->State(), long(Recordset::adStateClosed));
    QCOMPARE(ScheduleStore::ScheduleConnection->State(), long(Connection::adStateOpen));
}

void tst_ScheduleStore::connectionTextNamesTheFileBesideTheProgram()
{
    TestMachine machine;
    // A folder name with blanks, a semicolon and URI characters still reaches the file unaltered.
    const QString folder = machine.programDir() + QStringLiteral("/مدرسة #1; a?b%20");
    QVERIFY(QDir().mkpath(folder));
    // Has to come before openStore, which builds the connection text from this folder.
    ScheduleStore::setDatabaseFolder(folder);
    QString error;
    QVERIFY2(ScheduleDatabaseFile::create(folder + QStringLiteral("/zvt20.mdb"), &error), qPrintable(error));
    openStore();
    // The text has semicolons inside the folder name as well as at the end, so cutting it at the
    // first one would lose everything after "#1". The folder goes in through a single arg(); a
    // further arg() would take its %20 for a place marker.
    QCOMPARE(ScheduleStore::ConnectionString, QStringLiteral("Data Source=%1/zvt20.mdb;").arg(folder));
    QCOMPARE(ScheduleStore::ScheduleConnection->State(), long(Connection::adStateOpen));
    // The same object must open again from the stored text alone, without the store being rebuilt.
    ScheduleStore::ScheduleConnection->Close();
    QCOMPARE(ScheduleStore::ScheduleConnection->State(), long(Connection::adStateClosed));
    ScheduleStore::ScheduleConnection->Open(ScheduleStore::ConnectionString);
    QCOMPARE(ScheduleStore::ScheduleConnection->State(), long(Connection::adStateOpen));
}

void tst_ScheduleStore::unusableTimetableIsReportedAndLeftAlone_data()
{
    // The file word picks how the test prepares the timetable. The number is SQLite's result code:
    // 1 a general error, 5 busy, 11 corrupt, 14 cannot open, 26 not a database. The engine's text
    // is looked for in the description, the words in said in the detail meant for the user.
    QTest::addColumn<QString>("file");
    QTest::addColumn<long>("number");
    QTest::addColumn<QString>("engineText");
    QTest::addColumn<QStringList>("said");

    // PROGRAM stands in for the program folder, which is not known until the test has made its
    // TestMachine and swaps it in.
    const QString newdb = QStringLiteral("zorvat-newdb PROGRAM");
    const QString repair = QStringLiteral("zorvat-newdb --repair PROGRAM");
    QTest::newRow("a missing file") << "missing" << 14L << "unable to open database file"
                                    << QStringList { "غير موجود", newdb, "نسخة احتياطية" };
    // The engine reports the same as for a plain missing file, but the advice must differ: a
    // dangling link means an installed layout, where the remedy is setup with sudo.
    QTest::newRow("a link to a missing file, as installed")
        << "link to a missing file" << 14L << "unable to open database file"
        << QStringList { "غير موجود", "sudo ", "zorvat-setup" };
    // SQLite accepts a file of 0 bytes as a database with no tables, so the failure is the first
    // missing day table, not code 26, and the advice is to repair rather than to make a new file.
    QTest::newRow("a file of 0 bytes") << "empty" << 1L << "no such table: qamah"
                                       << QStringList { "فارغ (0 بايت)", repair, "نسخة احتياطية" };
    QTest::newRow("a file that is not a database") << "not a database" << 26L << "file is not a database"
                                                   << QStringList { "ليس ملف جدول أوقات", newdb, "نسخة احتياطية" };
    QTest::newRow("a damaged database") << "damaged" << 11L << "malformed"
                                        << QStringList { "تالف", "نسخة احتياطية", newdb };
    // A page inside the Saturday table of a school's full timetable overwritten: the file opens,
    // and its rows would read as what the damage left.
    const QStringList damaged { "تالف", "«النسخ الاحتياطي للجدول واسترجاعه»", "sudo ", "zorvat-setup", newdb };
    QTest::newRow("zeros over a page of rows in the middle of the file")
        << "overwritten: middle page, zeros" << 11L << "malformed" << damaged;
    QTest::newRow("noise over a page of rows in the middle of the file")
        << "overwritten: middle page, noise" << 11L << "malformed" << damaged;
    QTest::newRow("zeros over the end of the day table's first page")
        << "overwritten: root page, zeros" << 11L << "malformed" << damaged;
    QTest::newRow("noise over the last page of the file")
        << "overwritten: last page, noise" << 11L << "malformed" << damaged;
    QTest::newRow("a database locked by another program")
        << "locked" << 5L << "database is locked" << QStringList { "مقفل", "أغلق ذلك البرنامج" };
    QTest::newRow("a folder in place of the file")
        << "folder" << 14L << "unable to open database file" << QStringList { "مجلد", newdb };
    // The engine stops at the first missing table and names qamah alone; the detail has to list
    // the missing days together, in slot order.
    QTest::newRow("a database without the Friday and Saturday tables")
        << "without qamah and sabt" << 1L << "no such table: qamah"
        << QStringList { "جدول يوم الجمعة (qamah)، جدول يوم السبت (sabt)", repair };
    QTest::newRow("a database of other tables only")
        << "other tables" << 1L << "no such table: qamah"
        << QStringList { "جدول يوم الجمعة (qamah)، جدول يوم الخميس (kames)، جدول يوم الأربعاء (arba)", repair };
    QTest::newRow("a day table without its columns")
        << "sabt without sw2" << 1L << "no such column: sw2"
        << QStringList { "جدول يوم السبت (sabt)", "ليس فيه الأعمدة sw1 و ta3 و sw2" };
}

void tst_ScheduleStore::unusableTimetableIsReportedAndLeftAlone()
{
    QFETCH(QString, file);
    QFETCH(long, number);
    QFETCH(QString, engineText);
    QFETCH(QStringList, said);
    TestMachine machine;
    const QString path = machine.databaseFile();
    auto write = [&](const QByteArray& content) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    };
    if (file == QLatin1String("empty")) {
        write(QByteArray());
    } else if (file == QLatin1String("not a database")) {
        // The length is given because of the zero byte inside: 15 characters, the zero and 11 more
        // make 27. Without it the array would end after the first 15.
        write(QByteArray("Standard Jet DB\0 not really", 27));
    } else if (file == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (file == QLatin1String("link to a missing file")) {
        // The shared folder is never made, so the link points at nothing.
        QVERIFY(QFile::link(machine.programDir() + QStringLiteral("/../shared/zvt20.mdb"), path));
    } else if (file == QLatin1String("other tables")) {
        // There is no createDatabase before this, so the file is a sound database in which no day
        // table exists.
        machine.execSql(QStringLiteral("CREATE TABLE accounts (id INTEGER)"));
    } else if (file != QLatin1String("missing")) {
        machine.createDatabase();
        if (file == QLatin1String("without qamah and sabt")) {
            machine.execSql(QStringLiteral("DROP TABLE sabt"));
            machine.execSql(QStringLiteral("DROP TABLE qamah"));
        }
        if (file == QLatin1String("sabt without sw2")) {
            machine.execSql(QStringLiteral("DROP TABLE sabt"));
            machine.execSql(QStringLiteral("CREATE TABLE sabt (sw1 INTEGER, ta3 TEXT)"));
        }
        // The statement adds rows 21 to 170, timed 06:21:00 to 08:50:00. The blob of 100 bytes
        // turns into 100 pairs of zeros, each replaced by a word and a blank of 11 bytes in UTF-8,
        // so a message takes about 1100 bytes and the 150 rows about 165,000.
        if (file.startsWith(QLatin1String("overwritten: "))) {
            // A long day, as a school with many short bells and long messages has: the Saturday
            // table spreads over the pages after the seven tables' first ones.
            machine.execSql(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 21 UNION ALL SELECT i + 1 FROM n WHERE i < 170) "
                               "INSERT INTO sabt (sw1, ta3, sw2) SELECT i, printf('%02d:%02d:00', 6 + i / 60, i % 60), "
                               "replace(hex(zeroblob(100)), '00', 'رسالة ') FROM n"));
            const int pages = TimetableDamage::pageCount(path);
            // The middle is taken between page 9 and the last page, so with 59 pages it is page
            // 34, well inside Saturday's rows. The root case asks for the table's first page, and
            // the remaining case takes the last page of the file.
            const int page = file.contains(QLatin1String("middle")) ? (pages + 9) / 2
                : file.contains(QLatin1String("root")) ? TimetableDamage::rootPage(path, QStringLiteral("sabt"))
                                                       : pages;
            // More than 20 pages shows that the table really spread. Page 1 is kept out because it
            // holds the schema, and harm there is the separate "damaged" case.
            QVERIFY2(pages > 20 && page > 1, qPrintable(QStringLiteral("%1 pages").arg(pages)));
            const auto fill
                = file.contains(QLatin1String("zeros")) ? TimetableDamage::Fill::Zeros : TimetableDamage::Fill::Noise;
            // SQLite keeps a page's header at its start and fills in cells from its end, so the
            // root page is hit in its last 512 bytes. The other pages lose 2048 bytes from offset
            // 1024, which leaves their headers whole.
            QVERIFY(file.contains(QLatin1String("root")) ? TimetableDamage::overwrite(path, page, -512, 512, fill)
                                                         : TimetableDamage::overwrite(path, page, 1024, 2048, fill));
        }
        if (file == QLatin1String("damaged")) {
            // The first page's table of contents overwritten, the file header left whole.
            QFile out(path);
            // ReadWrite keeps the existing content; WriteOnly alone would cut the file to nothing.
            QVERIFY(out.open(QIODevice::ReadWrite));
            // SQLite's file header is the first 100 bytes. Leaving it whole keeps the file
            // recognisable as a database, so the expected code is 11 and not 26.
            out.seek(100);
            out.write(QByteArray(200, '\x7f'));
        }
    }
    // Taken once the harm is done and before anything opens the file, so a later difference can
    // only come from the attempt to open it.
    const QByteArray bytesBefore = machine.readFile(path);
    const QStringList before = folderListing(machine.programDir());

    // Another program in the middle of a write holds the file's lock.
    const QString lockerName = QStringLiteral("another-program");
    // An optional, so that the handle can be destroyed before its connection name is removed.
    std::optional<QSqlDatabase> locker;
    if (file == QLatin1String("locked")) {
        locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lockerName);
        locker->setDatabaseName(path);
        QVERIFY(locker->open());
        // EXCLUSIVE takes the lock at once rather than at the first write, and as nothing is
        // written the bytes stay comparable.
        QVERIFY(QSqlQuery(*locker).exec(QStringLiteral("BEGIN EXCLUSIVE")));
    }
    // The error is carried out of the catch block so that the lock can be cleared before any check
    // runs.
    std::optional<AppError> raised;
    try {
        if (locker) {
            // The start-up's connection waits 5 s for the lock to go; this one gives up at once.
            Connection connection;
            connection.setBusyTimeout(0);
            connection.Open(Connection::connectionTextFor(path, QStringLiteral(";")));
        } else {
            openStore();
        }
    } catch (const AppError& error) {
        raised = error;
    }
    // This comes before the checks because a failed one returns from the test and would leave the
    // lock held and the name registered. The handle is reset ahead of removeDatabase, since Qt
    // warns about a connection still in use while a copy exists.
    if (locker) {
        QSqlQuery(*locker).exec(QStringLiteral("ROLLBACK"));
        locker->close();
        locker.reset();
        QSqlDatabase::removeDatabase(lockerName);
    }

    QVERIFY2(raised, "the store opened an unusable timetable");
    QCOMPARE(raised->number(), number);
    QVERIFY2(raised->description().contains(engineText), qPrintable(raised->description()));
    QVERIFY2(raised->detail().contains(path), qPrintable(raised->detail()));
    // Taken by value because the replacement changes it.
    for (QString words : said) {
        words.replace(QStringLiteral("PROGRAM"), machine.programDir());
        QVERIFY2(raised->detail().contains(words), qPrintable(raised->detail()));
    }
    // A failed opening must neither mend the file nor leave anything beside it.
    QCOMPARE(folderListing(machine.programDir()), before);
    QCOMPARE(machine.readFile(path), bytesBefore);
}

void tst_ScheduleStore::readOnlyTimetableOpensAndSaysWhy()
{
    TestMachine machine;
    machine.createDatabase();
    // While the file can be written there is no reason to give, so the text found below comes from
    // the change of permission.
    QVERIFY(ScheduleStore::readOnlyReason().isEmpty());
    const QByteArray before = machine.readFile(machine.databaseFile());
    {
        const ReadOnlyFile readOnly(machine.databaseFile());
        // An account that may write regardless, such as root, cannot be shown a read-only file, so
        // the test is skipped instead of failing.
        if (!readOnly.ok())
            QSKIP("the file system cannot make the file read-only for this account");
        openStore();
        QCOMPARE(ScheduleStore::ScheduleConnection->State(), long(Connection::adStateOpen));
        const QString reason = ScheduleStore::readOnlyReason();
        QVERIFY2(reason.contains(machine.databaseFile()) && reason.contains(QStringLiteral("للقراءة فقط")),
                 qPrintable(reason));
        // The connection is let go while the file is still read-only; the block then ends the life
        // of readOnly before the bytes are compared.
        ScheduleStore::release();
    }
    QCOMPARE(machine.readFile(machine.databaseFile()), before);
}

void tst_ScheduleStore::updateWritesTheRowIntoTheFile()
{
    TestMachine machine;
    machine.createDatabase();
    openStore();
    Recordset& grid = *ScheduleStore::DayRecordsets[4];
    // The query that keeps marker rows is needed here: a new day holds nothing else, and the grid
    // query would return no row to edit.
    grid.Open(DayQueries::DayAllRowsQuery(4), *ScheduleStore::ScheduleConnection);
    grid.setAbsolutePosition(2);
    // Both fields wait as one pending edit until Update writes them, so the row must be chosen
    // before the first of them is set.
    grid.setFieldValue(1, QStringLiteral("07:30:00"));
    grid.setFieldValue(2, QStringLiteral("الطابور الصباحي"));
    grid.Update();
    QVERIFY(!grid.hasPendingEdit());

    openStore(); // a fresh connection reads what reached the file
    // Fetched anew because grid refers to an object that openStore has just replaced.
    Recordset& runList = *ScheduleStore::DayRecordsets[ScheduleStore::RunListSlot];
    runList.Open(DayQueries::RunListQuery(4), *ScheduleStore::ScheduleConnection);
    // The edited row has lost its marker and passes the filter; the other 19 still carry theirs.
    QCOMPARE(runList.RecordCount(), 1L);
    QCOMPARE(runList.Fields(0).Value.toString(), QStringLiteral("07:30:00"));
    QCOMPARE(runList.Fields(1).Value.toString(), QStringLiteral("الطابور الصباحي"));
}

void tst_ScheduleStore::refusedUpdateKeepsTheStoredValue()
{
    TestMachine machine;
    machine.createDatabase();
    // The trigger makes each UPDATE of a row in this table fail while reading still works, so the
    // refusal arises at Update and not at Open.
    machine.execSql(QStringLiteral("CREATE TRIGGER no_edit BEFORE UPDATE ON sabt BEGIN "
                                   "SELECT RAISE(ABORT, 'read-only timetable'); END"));
    openStore();
    Recordset& grid = *ScheduleStore::DayRecordsets[6];
    grid.Open(DayQueries::DayAllRowsQuery(6), *ScheduleStore::ScheduleConnection);
    grid.setFieldValue(1, QStringLiteral("10:00:00"));
    QVERIFY_THROWS_EXCEPTION(AppError, grid.Update());
    // After the refusal the recordset shows the stored marker again and not the refused time, even
    // before CancelUpdate. The second Open below confirms that the table holds the same value.
    QCOMPARE(grid.Fields(1).Value.toString(), QStringLiteral("1"));
    grid.CancelUpdate();
    grid.Open(DayQueries::DayAllRowsQuery(6), *ScheduleStore::ScheduleConnection);
    QCOMPARE(grid.Fields(1).Value.toString(), QStringLiteral("1"));
}

void tst_ScheduleStore::newDatabaseHasPlaceholderRowsAndIsNeverReplaced()
{
    TestMachine machine;
    machine.createDatabase();
    openStore();
    for (qint16 slot = 0; slot < DaySlots::DayCount; ++slot) {
        // Declared inside the loop so that no query is left on the connection when release is
        // called.
        QSqlQuery query(ScheduleStore::ScheduleConnection->database());
        // A comparison counts as 1 or 0, so a sum of 20 means that all rows are markers.
        // count(sw2) skips nulls, so 0 means that no row has a message.
        QVERIFY(query.exec(QStringLiteral("SELECT min(sw1), max(sw1), count(*), sum(ta3 = '1'), count(sw2) FROM %1")
                               .arg(DaySlots::tableName(slot))));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        QCOMPARE(query.value(1).toInt(), 20);
        QCOMPARE(query.value(2).toInt(), 20);
        QCOMPARE(query.value(3).toInt(), 20);
        QCOMPARE(query.value(4).toInt(), 0);
    }
    // The store lets go of the file before it is changed from outside and its bytes are taken.
    ScheduleStore::release();

    // Makes the file differ from a new one, so that a replacement could not pass unnoticed.
    machine.execSql(QStringLiteral("INSERT INTO sabt VALUES (99, '07:00:00', 'kept')"));
    const QByteArray before = machine.readFile(machine.databaseFile());
    QString error;
    QVERIFY(!ScheduleDatabaseFile::create(machine.databaseFile(), &error));
    QVERIFY(error.contains(QStringLiteral("already exists")));
    QCOMPARE(machine.readFile(machine.databaseFile()), before);
    QCOMPARE(folderListing(machine.programDir()), QStringList { QStringLiteral("zvt20.mdb") });
}

void tst_ScheduleStore::aNewTimetableIsSharedWithTheGroup_data()
{
    QTest::addColumn<bool>("throughALink");
    QTest::newRow("beside the program") << false;
    QTest::newRow("through the installed link whose file is missing") << true;
}

// The staff group reads and writes the timetable an administrator made, whatever the umask; in
// the installed layout the link beside the program is followed to the shared folder.
void tst_ScheduleStore::aNewTimetableIsSharedWithTheGroup()
{
    QFETCH(bool, throughALink);
    TestMachine machine;
    const QString shared = machine.programDir() + QStringLiteral("/shared");
    QVERIFY(QDir().mkpath(shared));
    // Where the file has to appear: with a link, the database path beside the program is only the
    // way to it.
    const QString target = throughALink ? shared + QStringLiteral("/zvt20.mdb") : machine.databaseFile();
    if (throughALink)
        QVERIFY(QFile::link(target, machine.databaseFile()));
    // This mask takes away all rights of group and others: a mode of 0664 would become 0600. The
    // permissions expected below can therefore come only from being set explicitly.
    const mode_t oldMask = ::umask(077);
    QString error;
    // The result is kept so that the mask, which belongs to the whole process, is restored before
    // a failing check can return.
    const bool created = ScheduleDatabaseFile::create(machine.databaseFile(), &error);
    ::umask(oldMask);
    QVERIFY2(created, qPrintable(error));
    QVERIFY(QFileInfo(target).isFile());
    // The link must still be a link; a file put in its place would leave the shared folder without
    // the timetable.
    QCOMPARE(QFileInfo(machine.databaseFile()).isSymLink(), throughALink);
    // The User flags describe what the account running the test may do, so they are masked out.
    // What remains is rw-rw-r--.
    QCOMPARE(QFile::permissions(target) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther);
    openStore();
    QCOMPARE(ScheduleStore::ScheduleConnection->State(), long(Connection::adStateOpen));
}

void tst_ScheduleStore::storedValuesThatAreNotTimesAreListed()
{
    TestMachine machine;
    machine.createDatabase();
    // Value i goes to row i + 1. Rows 1, 4, 6 and 8 pass as times, so a single-digit hour, missing
    // seconds and a leading date are accepted, and the marker in row 5 is not reported.
    const QStringList stored = { "07:30:00", "25:61:00", "abc", "7:45", "1", "2026-12-19 08:00:00", "", "13:05" };
    for (int i = 0; i < stored.size(); ++i)
        machine.execSql(QStringLiteral("UPDATE kames SET ta3 = '%1' WHERE sw1 = %2").arg(stored.at(i)).arg(i + 1));
    machine.execSql(QStringLiteral("UPDATE kames SET ta3 = 730 WHERE sw1 = 9"));
    machine.execSql(QStringLiteral("UPDATE kames SET ta3 = NULL WHERE sw1 = 10"));
    openStore();

    QStringList listed;
    for (const StoredTime::Row& row : StoredTime::rowsNotTimes(*ScheduleStore::ScheduleConnection, 1))
        listed.append(QStringLiteral("%1:%2").arg(row.sequence.toInt()).arg(row.stored.toString()));
    // An impossible time, a word, an empty text, the number 730 and a null are listed, in row
    // order. Rows 7 and 10 look alike because a null also turns into empty text.
    QCOMPARE(listed, (QStringList { "2:25:61:00", "3:abc", "7:", "9:730", "10:" }));
    QVERIFY(StoredTime::rowsNotTimes(*ScheduleStore::ScheduleConnection, 0).isEmpty());
}

void tst_ScheduleStore::missingDayTablesAreAddedAndTheOthersKept_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<qint16>>("added");
    // An empty refusal means that success is expected; otherwise it is a piece of the error text.
    QTest::addColumn<QString>("refusal");
    QTest::newRow("a timetable without its Friday and Saturday tables")
        << "without qamah and sabt" << QList<qint16> { 0, 6 } << QString();
    QTest::newRow("a file of 0 bytes gets all seven") << "empty" << QList<qint16> { 0, 1, 2, 3, 4, 5, 6 } << QString();
    QTest::newRow("a whole timetable is not written at all") << "whole" << QList<qint16>() << QString();
    QTest::newRow("a file that is not a database is refused")
        << "not a database" << QList<qint16>() << "file is not a database";
    QTest::newRow("a missing file is not created") << "missing" << QList<qint16>() << "zorvat-newdb";
}

void tst_ScheduleStore::missingDayTablesAreAddedAndTheOthersKept()
{
    QFETCH(QString, file);
    QFETCH(QList<qint16>, added);
    QFETCH(QString, refusal);
    TestMachine machine;
    const QString path = machine.databaseFile();
    if (file == QLatin1String("empty") || file == QLatin1String("not a database")) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file == QLatin1String("empty") ? QByteArray() : QByteArray("Standard Jet DB"));
    } else if (file != QLatin1String("missing")) {
        machine.createDatabase();
        // Leaves a mark in a table that is never dropped, so that rebuilding it along with the
        // missing ones would show.
        machine.execSql(QStringLiteral("UPDATE ahad SET ta3 = '07:30:00', sw2 = 'kept' WHERE sw1 = 3"));
        if (file == QLatin1String("without qamah and sabt")) {
            machine.execSql(QStringLiteral("DROP TABLE qamah"));
            machine.execSql(QStringLiteral("DROP TABLE sabt"));
        }
    }
    const QByteArray before = machine.readFile(path);

    QList<qint16> done;
    QString error;
    const bool ok = ScheduleDatabaseFile::addMissingTables(path, &done, &error);
    // Compared before the outcome is looked at, so a refusal also has to report that no table was
    // added.
    QCOMPARE(done, added);
    if (!refusal.isEmpty()) {
        QVERIFY(!ok);
        QVERIFY2(error.contains(refusal), qPrintable(error));
        QCOMPARE(machine.readFile(path), before);
        // A missing file must still be missing: SQLite creates a file on opening by default, which
        // would turn the refusal into an empty timetable.
        QCOMPARE(QFileInfo::exists(path), file != QLatin1String("missing"));
        return;
    }
    QVERIFY2(ok, qPrintable(error));
    // With nothing to add, not a byte may change, so even a write that leaves the rows alike would
    // fail here.
    if (added.isEmpty())
        QCOMPARE(machine.readFile(path), before);
    // Opening is part of the check, as a day table still missing would raise an AppError here.
    openStore();
    Recordset& grid = *ScheduleStore::DayRecordsets[0];
    for (const qint16 slot : added) {
        grid.Open(DayQueries::DayAllRowsQuery(slot), *ScheduleStore::ScheduleConnection);
        QCOMPARE(grid.RecordCount(), long(ScheduleDatabaseFile::PlaceholderRows));
        QCOMPARE(times(grid, 1), QStringList(ScheduleDatabaseFile::PlaceholderRows, QStringLiteral("1")));
    }
    // The file of 0 bytes never had the marked row, so there is nothing to look for.
    if (file != QLatin1String("empty")) {
        grid.Open(DayQueries::DayGridQuery(5), *ScheduleStore::ScheduleConnection);
        // The grid query drops the untouched placeholders, leaving only row 3. The next line walks
        // the same recordset again for column 2, the message.
        QCOMPARE(times(grid, 1), QStringList { QStringLiteral("07:30:00") });
        QCOMPARE(times(grid, 2), QStringList { QStringLiteral("kept") });
    }
    QCOMPARE(folderListing(machine.programDir()), QStringList { QStringLiteral("zvt20.mdb") });
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc include after it is
// required because the class with Q_OBJECT is declared in a .cpp.
QTEST_GUILESS_MAIN(tst_ScheduleStore)
#include "tst_ScheduleStore.moc"
