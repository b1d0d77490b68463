/*
 * Exercises copying one day's bells over other days and a special timetable, and clearing a day,
 * against a real SQLite file. CopyFixture fills the file with known bells and opens it through the
 * static ScheduleStore connection, which copier() and rows() both dereference, so open() has to
 * run before either. The tests act through BellCopy, where an empty string means success and any
 * text is the refusal, then compare row lists or a hash of the file. Reopening between a write and
 * the check makes the result depend on what reached the file.
 */
#include "schedule/BellCopy.h"

#include "schedule/CalendarStore.h"
#include "schedule/DaySlots.h"
#include "schedule/ScheduleStore.h"
#include "tests/support/TestMachine.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QTest>

namespace {
// Day slots, Friday 0 .. Saturday 6.
constexpr qint16 Saturday = 6;
constexpr qint16 Sunday = 5;
constexpr qint16 Monday = 4;
constexpr qint16 Tuesday = 3;
constexpr qint16 Wednesday = 2;

// A timetable file of the test's own, opened as a start path opens it, with Saturday's bells.
class CopyFixture
{
public:
    // Saturday gets bells in rows 1, 2 and 5, the last with a time but no label, and Sunday gets
    // one old bell for a copy to replace. Monday, Tuesday and Wednesday are left as created, which
    // the tests rely on for days without bells.
    CopyFixture()
    {
        machine.createDatabase();
        machine.execSql(QStringLiteral("UPDATE sabt SET ta3='07:00:00', sw2='الطابور' WHERE sw1=1"));
        machine.execSql(QStringLiteral("UPDATE sabt SET ta3='07:30:00', sw2='الحصة الأولى' WHERE sw1=2"));
        machine.execSql(QStringLiteral("UPDATE sabt SET ta3='12:15:00', sw2=NULL WHERE sw1=5"));
        machine.execSql(QStringLiteral("UPDATE ahad SET ta3='08:00:00', sw2='قديم' WHERE sw1=1"));
        open();
    }

    // The recordsets and the suffix are set before the connection opens. Tests call this again
    // after a write, so that later reads do not rest on the connection that wrote.
    void open()
    {
        ScheduleStore::CreateDayRecordsets();
        ScheduleStore::ConnectionSuffix = QStringLiteral(";");
        ScheduleStore::OpenScheduleConnection();
    }

    BellCopy copier() const { return BellCopy(*ScheduleStore::ScheduleConnection); }

    // Ends the whole run on a refusal: a QVERIFY here would only return from the helper and let
    // the test go on with id 0.
    qint64 addTimetable(const QString& name) const
    {
        qint64 id = 0;
        const QString refusal = CalendarStore(*ScheduleStore::ScheduleConnection).addTimetable(name, &id);
        if (!refusal.isEmpty())
            qFatal("cannot add the timetable: %s", qPrintable(refusal));
        return id;
    }

    // Every row of a table as "sw1|ta3|sw2" in sequence order, read with a query of the test's own.
    QStringList rows(const BellTable& table) const
    {
        QSqlQuery query(ScheduleStore::ScheduleConnection->database());
        // A weekday has a table of its own, while special timetables share special_bells and are
        // told apart by the timetable column.
        if (table.isDay())
            query.exec(
                QStringLiteral("SELECT sw1, ta3, sw2 FROM %1 ORDER BY sw1").arg(DaySlots::tableName(table.slot())));
        else
            query.exec(QStringLiteral("SELECT sw1, ta3, sw2 FROM special_bells WHERE timetable=%1 ORDER BY sw1")
                           .arg(table.timetable()));
        // A null label is spelled out as NULL, because toString() would turn it into the same
        // empty text as a label that is stored but empty.
        QStringList result;
        while (query.next())
            result.append(QStringLiteral("%1|%2|%3")
                              .arg(query.value(0).toString(), query.value(1).toString(),
                                   query.value(2).isNull() ? QStringLiteral("NULL") : query.value(2).toString()));
        return result;
    }

    // Hashes the bytes on disk rather than query results, so a change outside the bell rows, such
    // as a new table, shows as well.
    QByteArray fileDigest() const
    {
        return QCryptographicHash::hash(machine.readFile(machine.databaseFile()), QCryptographicHash::Sha256);
    }

    TestMachine machine;
};
} // namespace

// Copying a day's bells over other days and special timetables, and clearing a day: whole or not
// at all, with the question naming what goes.
class tst_BellCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aDayIsCopiedToThreeDaysAndASpecialTimetable();
    void theQuestionNamesWhatIsReplaced();
    void aRefusedCopyWritesNothing_data();
    void aRefusedCopyWritesNothing();
    void aWriteRefusedHalfWayLeavesNothingBehind();
    void clearingADayKeepsItsRows();
    void aFileFromBeforeTheCalendarGetsNoNewTable();
};

void tst_BellCopy::aDayIsCopiedToThreeDaysAndASpecialTimetable()
{
    CopyFixture fixture;
    const qint64 exams = fixture.addTimetable(QStringLiteral("اختبارات"));
    const QStringList saturday = fixture.rows(BellTable::day(Saturday));
    const QStringList wednesday = fixture.rows(BellTable::day(Wednesday));
    // Guards the comparisons below: rows() returns an empty list when its query fails, and two
    // empty lists would compare equal. The 20 rows include the ones without a bell.
    QCOMPARE(saturday.size(), 20);
    QCOMPARE(saturday.at(1), QStringLiteral("2|07:30:00|الحصة الأولى"));

    const QString refusal = fixture.copier().copy(
        BellTable::day(Saturday),
        { BellTable::day(Sunday), BellTable::day(Monday), BellTable::day(Tuesday), BellTable::special(exams) });
    QVERIFY2(refusal.isEmpty(), qPrintable(refusal));

    // Read back through a fresh connection: the targets are the source's rows exactly, Sunday's
    // own bell is gone, and a day not chosen is untouched.
    fixture.open();
    for (const qint16 slot : { Sunday, Monday, Tuesday })
        QCOMPARE(fixture.rows(BellTable::day(slot)), saturday);
    // Equality covers sw1 too, so a bell keeps its row number when it moves from a day table into
    // special_bells.
    QCOMPARE(fixture.rows(BellTable::special(exams)), saturday);
    QCOMPARE(fixture.rows(BellTable::day(Wednesday)), wednesday);
    QCOMPARE(fixture.rows(BellTable::day(Saturday)), saturday);
    // bells() leaves out the rows without a time: of the 20 copied rows only 1, 2 and 5 remain, so
    // index 2 is row 5, stored as 12:15:00 and shown without its seconds.
    const QList<BellTable::Row> bells = BellTable::day(Sunday).bells(*ScheduleStore::ScheduleConnection);
    QCOMPARE(bells.size(), 3);
    QCOMPARE(BellTable::timeText(bells.at(2).stored), QStringLiteral("12:15"));
}

void tst_BellCopy::theQuestionNamesWhatIsReplaced()
{
    CopyFixture fixture;
    const QString question
        = fixture.copier().question(BellTable::day(Saturday), { BellTable::day(Sunday), BellTable::day(Monday) });
    QVERIFY2(question.contains(QStringLiteral("ستنسخ أجراس يوم السبت (3 أجراس)")), qPrintable(question));
    // The third bell has no label, so its time stands alone at the end of the list.
    QVERIFY2(question.contains(QStringLiteral("07:00 الطابور، 07:30 الحصة الأولى، 12:15")), qPrintable(question));
    // Sunday's single bell is worded as one bell and listed with its time and label, since the
    // copy would delete it.
    QVERIFY2(question.contains(QStringLiteral("- يوم الأحد: جرس واحد تحذف: 08:00 قديم")), qPrintable(question));
    QVERIFY2(question.contains(QStringLiteral("- يوم الأثنين: لا أجراس فيه")), qPrintable(question));
}

void tst_BellCopy::aRefusedCopyWritesNothing_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QList<int>>("targets");
    QTest::addColumn<QString>("reason");
    // -1 stands for a special timetable that is gone.
    QTest::newRow("no target chosen") << int(Saturday) << QList<int>() << "اختر يوما واحدا على الأقل";
    // The source comes second in the list, so looking at the first target alone would not catch
    // it.
    QTest::newRow("the source among the targets")
        << int(Saturday) << QList<int> { Sunday, Saturday } << "لا يمكن النسخ من يوم السبت اليه نفسه";
    QTest::newRow("a source without bells") << int(Monday) << QList<int> { Sunday } << "لا أجراس في يوم الأثنين";
    // A valid day comes before the bad target, so writing targets before checking the whole list
    // would change Sunday and fail the digest.
    QTest::newRow("a special timetable gone") << int(Saturday) << QList<int> { Sunday, -1 } << "لم يعد موجودا";
}

void tst_BellCopy::aRefusedCopyWritesNothing()
{
    QFETCH(int, source);
    QFETCH(QList<int>, targets);
    QFETCH(QString, reason);
    CopyFixture fixture;
    const QByteArray before = fixture.fileDigest();
    QList<BellTable> chosen;
    // No timetable is added in this test, so number 99 names none.
    for (const int target : targets)
        chosen.append(target < 0 ? BellTable::special(99) : BellTable::day(static_cast<qint16>(target)));
    const BellTable from = BellTable::day(static_cast<qint16>(source));
    // refusal() gives the reason without being asked to copy, and copy() has to give the same one
    // by itself, even when its caller did not ask first.
    QVERIFY(fixture.copier().refusal(from, chosen).contains(reason));
    const QString refusal = fixture.copier().copy(from, chosen);
    QVERIFY2(refusal.contains(reason), qPrintable(refusal));
    QCOMPARE(fixture.fileDigest(), before);
}

void tst_BellCopy::aWriteRefusedHalfWayLeavesNothingBehind()
{
    CopyFixture fixture;
    // Sunday and Monday are written; the third day refuses its first row as a full disk would.
    fixture.machine.execSql(QStringLiteral(
        "CREATE TRIGGER full BEFORE INSERT ON thatha BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    fixture.open();
    // Taken after the trigger is created, because the trigger is stored in the file and changes
    // its bytes.
    const QByteArray before = fixture.fileDigest();
    const QString refusal = fixture.copier().copy(
        BellTable::day(Saturday), { BellTable::day(Sunday), BellTable::day(Monday), BellTable::day(Tuesday) });
    QVERIFY2(refusal.contains(QStringLiteral("لم يتم الحفظ في ملف الجدول، ولم يتغير فيه شيء")), qPrintable(refusal));
    QVERIFY2(refusal.contains(QStringLiteral("database or disk is full")), qPrintable(refusal));
    // Sunday and Monday were already rewritten when Tuesday failed, so equal bytes mean the days
    // share one transaction that was rolled back.
    QCOMPARE(fixture.fileDigest(), before);
    QCOMPARE(fixture.rows(BellTable::day(Sunday)).first(), QStringLiteral("1|08:00:00|قديم"));
}

void tst_BellCopy::clearingADayKeepsItsRows()
{
    CopyFixture fixture;
    const BellTable saturday = BellTable::day(Saturday);
    const QString question = fixture.copier().clearQuestion(saturday);
    QVERIFY2(question.contains(QStringLiteral("هل تريد مسح كل أجراس يوم السبت (3 أجراس)")), qPrintable(question));
    // With no bells to lose there is nothing to ask, and the question is empty.
    QVERIFY(fixture.copier().clearQuestion(BellTable::day(Monday)).isEmpty());

    QCOMPARE(fixture.copier().clear(saturday), QString());
    const QStringList rows = fixture.rows(saturday);
    QCOMPARE(rows.size(), 20);
    // A cleared row keeps its number and holds the time 1 with a null label, so index 0 gives
    // "1|1|NULL" and index 19 gives "20|1|NULL".
    for (int row = 0; row < rows.size(); ++row)
        QCOMPARE(rows.at(row), QStringLiteral("%1|1|NULL").arg(row + 1));
    QVERIFY(saturday.bells(*ScheduleStore::ScheduleConnection).isEmpty());
    QCOMPARE(fixture.rows(BellTable::day(Sunday)).first(), QStringLiteral("1|08:00:00|قديم"));
}

void tst_BellCopy::aFileFromBeforeTheCalendarGetsNoNewTable()
{
    CopyFixture fixture;
    // Reads the static connection when called, so the same lambda serves before and after the
    // changes.
    const auto tables = [] {
        QSqlQuery query(ScheduleStore::ScheduleConnection->database());
        query.exec(QStringLiteral("SELECT group_concat(name) FROM sqlite_master"));
        return query.next() ? query.value(0).toString() : QString();
    };
    const QString before = tables();
    QCOMPARE(fixture.copier().copy(BellTable::day(Saturday), { BellTable::day(Sunday) }), QString());
    // Monday has no bells, yet clearing it succeeds, unlike copying from it, which is refused.
    QCOMPARE(fixture.copier().clear(BellTable::day(Monday)), QString());
    QCOMPARE(tables(), before);
    // Shows that the file began without special tables; otherwise equal lists would not prove that
    // none was made.
    QVERIFY(!before.contains(QStringLiteral("special")));
}

QTEST_GUILESS_MAIN(tst_BellCopy)
#include "tst_BellCopy.moc"
