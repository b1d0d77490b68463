/*
 * Checks how a list of coming bells is built from the rows of a day's table, shortened as the day
 * goes on, and compared with the clock. A test that needs rows makes a TestMachine, has
 * openSaturday write them and open the run-list query, and passes the open recordset to
 * RunList::fill. Positions count from 1 and give a six-digit time, the time as stored and the
 * message, while the item strings join the stored time and the message. The countdown and
 * stored-time tests call static functions with plain values and need no database.
 */
#include "engine/RunList.h"

#include "schedule/DayQueries.h"
#include "schedule/DaySlots.h"
#include "schedule/ScheduleStore.h"
#include "schedule/StoredTime.h"
#include "tests/support/TestMachine.h"

#include <QtTest>

namespace {
// The day number handed to the run-list query. It has to select the table sabt, because
// openSaturday inserts its rows there.
const qint16 Saturday = 6;

// Both members are pasted into the INSERT as they stand, so a text brings its own single quotes.
struct Row
{
    QString time; // SQL literal: a quoted text, 1, or NULL
    QString message; // SQL literal
};
} // namespace

// Lets a test table hold a list of rows in a column, since addColumn and QFETCH go through Qt's
// meta-type system. The macro has to stand at global scope, so it comes after the unnamed
// namespace is closed.
Q_DECLARE_METATYPE(QList<Row>)

// The fill, the due check and the countdown of the run list, on the rows of a real timetable
// file as the run-list query returns them.
class tst_RunList : public QObject
{
    Q_OBJECT

private:
    // Saturday's table holds the placeholder rows of a new file plus `rows`; the run-list query
    // for it is open in slot 7.
    Recordset& openSaturday(TestMachine& machine, const QList<Row>& rows)
    {
        machine.createDatabase();
        // The number follows a row's place in the list, not its time. With noon given before nine,
        // noon gets 100 and nine 101, so a result in time order cannot come from sw1.
        int sequence = 100;
        for (const Row& row : rows) {
            // The number is filled in first; the two texts are then replaced in a single pass, so
            // a percent mark and digit inside the time text would not be taken for the place of
            // the message.
            machine.execSql(QStringLiteral("INSERT INTO sabt (sw1, ta3, sw2) VALUES (%1, %2, %3)")
                                .arg(sequence++)
                                .arg(row.time, row.message));
        }
        // The order matters: the recordset objects must exist before a slot is dereferenced, and
        // the connection must be open before Open is given it. The rows are already in the table
        // by then, so the query finds them.
        ScheduleStore::CreateDayRecordsets();
        ScheduleStore::ConnectionSuffix = QStringLiteral(";");
        ScheduleStore::OpenScheduleConnection();
        Recordset& recordset = *ScheduleStore::DayRecordsets[ScheduleStore::RunListSlot];
        recordset.Open(DayQueries::RunListQuery(Saturday), *ScheduleStore::ScheduleConnection);
        return recordset;
    }

private Q_SLOTS:
    // The column now is a six-digit time of day. firstTime and firstMessage are what position 1
    // must hold; an empty firstTime means that no bell is left.
    void fill_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("firstTime");
        QTest::addColumn<QString>("firstMessage");

        const QString first = QStringLiteral("'الحصة الأولى'");
        QTest::newRow("a bell at the current second is listed first")
            << QList<Row> { { "'07:30:00'", first } } << "073000"
            << QStringList { QStringLiteral("07:30:00 <  >  الحصة الأولى") } << "073000"
            << "الحصة الأولى";
        // 07:29:59 is one second short of now and is left out, which together with the row above
        // fixes the limit at now itself.
        QTest::newRow("bells before now are skipped")
            << QList<Row> { { "'07:00:00'", "'a'" }, { "'07:29:59'", "'b'" }, { "'08:15:00'", "'c'" } } << "073000"
            << QStringList { QStringLiteral("08:15:00 <  >  c") } << "081500"
            << "c";
        QTest::newRow("the list follows the order of the times")
            << QList<Row> { { "'12:00:00'", "'noon'" }, { "'09:00:00'", "'nine'" } } << "070000"
            << QStringList { QStringLiteral("09:00:00 <  >  nine"), QStringLiteral("12:00:00 <  >  noon") } << "090000"
            << "nine";
        // Sorted as texts these would come out as ' 09:00:00', '13:00:00', '7:30', '8:00:00'. The
        // expected order is that of the times, while each item keeps the stored spelling, leading
        // blank included; only the time at the position is brought to six digits.
        QTest::newRow("times stored in other forms keep the order of the times of day")
            << QList<Row> { { "'13:00:00'", "'one'" },
                            { "'8:00:00'", "'eight'" },
                            { "'7:30'", "'half past seven'" },
                            { "' 09:00:00'", "'nine'" } }
            << "070000"
            << QStringList { QStringLiteral("7:30 <  >  half past seven"), QStringLiteral("8:00:00 <  >  eight"),
                             QStringLiteral(" 09:00:00 <  >  nine"), QStringLiteral("13:00:00 <  >  one") }
            << "073000"
            << "half past seven";
        // The time column holds the number 1 here, not a time, and a message beside it does not
        // make the row a bell.
        QTest::newRow("marker rows never appear")
            << QList<Row> { { "1", "'marker with a message'" }, { "'10:00:00'", "'ten'" } } << "070000"
            << QStringList { QStringLiteral("10:00:00 <  >  ten") } << "100000"
            << "ten";
        // A NULL message must not cost the bell its place: the item ends after the separator, and
        // position 1 holds 074500 with an empty message.
        QTest::newRow("a bell without message is listed and rings with an empty message")
            << QList<Row> { { "'07:45:00'", "NULL" }, { "'08:00:00'", "'eight'" } } << "070000"
            << QStringList { QStringLiteral("07:45:00 <  >  "), QStringLiteral("08:00:00 <  >  eight") } << "074500"
            << "";
        QTest::newRow("an empty message text is an empty message")
            << QList<Row> { { "'07:45:00'", "''" } } << "070000" << QStringList { QStringLiteral("07:45:00 <  >  ") }
            << "074500"
            << "";
        QTest::newRow("a stored value that is no time is not a bell")
            << QList<Row> { { "'soon'", "'x'" }, { "'09:00:00'", "'nine'" } } << "070000"
            << QStringList { QStringLiteral("09:00:00 <  >  nine") } << "090000"
            << "nine";
        // With now at midnight no row can be left out for being early, so the empty list is due to
        // the placeholder rows alone.
        QTest::newRow("a day with only placeholder rows gives no list")
            << QList<Row> {} << "000000" << QStringList {} << ""
            << "";
        QTest::newRow("after the last bell nothing is listed")
            << QList<Row> { { "'07:00:00'", "'a'" } } << "235959" << QStringList {} << ""
            << "";
    }

    // Runs one row of fill_data: the returned items, position 1 and then each listed position are
    // compared in turn.
    void fill()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(QString, now);
        QFETCH(QStringList, items);
        QFETCH(QString, firstTime);
        QFETCH(QString, firstMessage);

        TestMachine machine;
        Recordset& recordset = openSaturday(machine, rows);
        RunList list;
        QCOMPARE(list.fill(recordset, now), items);
        QCOMPARE(list.RunTimes(1), firstTime);
        QCOMPARE(list.RunMessages(1), firstMessage);
        // The raw time keeps the stored form, so it is converted before the comparison: '7:30'
        // becomes 073000, the same as RunTimes(1).
        if (!firstTime.isEmpty())
            QCOMPARE(RunList::timeText(StoredTime::timeOfDay(list.RunRawTimes(1))), firstTime);
        else
            QVERIFY(list.RunRawTimes(1).isEmpty());
        // Every listed row has the position of its item, up to position 20.
        for (int p = 1; p <= items.size(); ++p)
            QVERIFY(items.at(p - 1).startsWith(list.RunRawTimes(p) + RunList::ItemSeparator));
        // The position after the last item reads as empty; for an empty list this is position 1.
        QVERIFY(list.RunTimes(items.size() + 1).isEmpty());
    }

    void moreThanTwentyBellsAreAllListedAndTheFirstTwentyTakePositions()
    {
        // The minutes run from 00 to 24, padded to two digits, and the messages from m0 to m24.
        // Position p therefore holds minute p - 1, which puts 08:19:00 and m19 at position 20.
        QList<Row> rows;
        for (int i = 0; i < 25; ++i)
            rows.append(
                { QStringLiteral("'08:%1:00'").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("'m%1'").arg(i) });
        TestMachine machine;
        Recordset& recordset = openSaturday(machine, rows);
        RunList list;
        const QStringList items = list.fill(recordset, QStringLiteral("070000"));
        QCOMPARE(items.size(), 25);
        QCOMPARE(items.last(), QStringLiteral("08:24:00 <  >  m24"));
        QCOMPARE(list.RunTimes(1), QStringLiteral("080000"));
        QCOMPARE(list.RunTimes(20), QStringLiteral("081900"));
        QCOMPARE(list.RunMessages(20), QStringLiteral("m19"));
        // The bell at 08:20:00 is the 21st item but takes no position. Positions start at 1, so
        // asking for 0 gives an empty text as well.
        QVERIFY(list.RunTimes(21).isEmpty());
        QVERIFY(list.RunTimes(0).isEmpty());
    }

    void aBellAlreadyRungTodayIsNotListedAgain()
    {
        TestMachine machine;
        Recordset& recordset = openSaturday(
            machine, { { "'07:30:00'", "'first'" }, { "'07:30:00'", "'same time'" }, { "'07:31:00'", "'next'" } });
        RunList list;
        // The third argument is the time of the bell already rung. It leaves out both rows of
        // 07:30:00, although without it a bell at the current second is listed.
        const QStringList items = list.fill(recordset, QStringLiteral("073000"), QStringLiteral("073000"));
        QCOMPARE(items, QStringList { QStringLiteral("07:31:00 <  >  next") });
        QCOMPARE(list.RunTimes(1), QStringLiteral("073100"));
    }

    void droppingTheBellsBehindMovesTheNextOneToPositionOne()
    {
        TestMachine machine;
        Recordset& recordset
            = openSaturday(machine, { { "'07:30:00'", "'a'" }, { "'07:40:00'", "'b'" }, { "'07:50:00'", "'c'" } });
        RunList list;
        list.fill(recordset, QStringLiteral("070000"));
        // The first argument is the current time, the second that of the last bell rung. The bell
        // of 07:30 lies behind and is returned to the caller; the bell of 07:40 is in its own
        // second but has not rung, so it stays and moves up.
        const QVector<RunList::Entry> dropped = list.dropThrough(QStringLiteral("074000"), QStringLiteral("073000"));
        QCOMPARE(dropped.size(), 1);
        QCOMPARE(dropped.first().message, QStringLiteral("a"));
        QCOMPARE(list.RunTimes(1), QStringLiteral("074000"));
        // The item strings are shortened together with the positions, so the first item still
        // belongs to position 1.
        QCOMPARE(list.items(),
                 (QStringList { QStringLiteral("07:40:00 <  >  b"), QStringLiteral("07:50:00 <  >  c") }));
        // A bell already rung at its own second is dropped even while its second lasts.
        QCOMPARE(list.dropThrough(QStringLiteral("074000"), QStringLiteral("074000")).size(), 1);
        QCOMPARE(list.RunTimes(1), QStringLiteral("075000"));
    }

    void aNewFillEmptiesEveryPosition()
    {
        TestMachine machine;
        Recordset& recordset = openSaturday(machine, { { "'07:30:00'", "'a'" }, { "'07:40:00'", "'b'" } });
        RunList list;
        list.fill(recordset, QStringLiteral("070000"));
        // Both fills read the same recordset, so it is set back to its first row in between.
        recordset.MoveFirst();
        QCOMPARE(list.fill(recordset, QStringLiteral("073500")).size(), 1);
        QCOMPARE(list.RunTimes(1), QStringLiteral("074000"));
        // The bell of 07:40 was at position 2 after the first fill and is now at position 1. Its
        // old time, raw time and message must not remain at position 2.
        QVERIFY(list.RunTimes(2).isEmpty());
        QVERIFY(list.RunRawTimes(2).isEmpty());
        QVERIFY(list.RunMessages(2).isEmpty());
    }

    // Due holds for the bell's own second only, and passed begins one second later, so the two are
    // never true together in these rows.
    void dueAndPassed_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("due");
        QTest::addColumn<bool>("passed");
        QTest::newRow("a second before the bell") << "073000"
                                                  << "072959" << false << false;
        QTest::newRow("the bell's own second") << "073000"
                                               << "073000" << true << false;
        QTest::newRow("a second after the bell") << "073000"
                                                 << "073001" << false << true;
        QTest::newRow("no next bell is never due nor passed") << ""
                                                              << "073000" << false << false;
    }

    void dueAndPassed()
    {
        QFETCH(QString, first);
        QFETCH(QString, now);
        QFETCH(bool, due);
        QFETCH(bool, passed);
        TestMachine machine;
        RunList list;
        // An empty first leaves the list as constructed, never filled, which is the case of no
        // next bell.
        if (!first.isEmpty()) {
            // Cuts the six digits into pairs, so 073000 is stored as '07:30:00'.
            Recordset& recordset = openSaturday(
                machine,
                { { QStringLiteral("'%1:%2:%3'").arg(first.mid(0, 2), first.mid(2, 2), first.mid(4, 2)), "'x'" } });
            // Filling as of midnight keeps the bell in the list whatever its time; the moment
            // under test is given to isDue and isPassed afterwards.
            list.fill(recordset, QStringLiteral("000000"));
        }
        QCOMPARE(list.isDue(now), due);
        QCOMPARE(list.isPassed(now), passed);
    }

    void countdown_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QString>("caption");
        // The blanks are part of the compared caption: one before the number and two after it.
        const auto minutes = [](const char* n) {
            return QStringLiteral(" باقي ") + QLatin1String(n) + QStringLiteral("  دقيقة  على نهاية الحصة");
        };
        // Only hours and minutes count: 07:30 less 07:29 is 1, though a single second is left.
        QTest::newRow("one second before a whole minute counts one minute")
            << "07:30:00" << QTime(7, 29, 59) << minutes("1");
        QTest::newRow("seconds are ignored within the same minute") << "07:30:40" << QTime(7, 30, 10) << minutes("0");
        // 9 * 60 + 5 is 545 and 7 * 60 + 50 is 470, which leaves 75; the 30 seconds of now take
        // nothing off.
        QTest::newRow("hours count as sixty minutes") << "09:05:00" << QTime(7, 50, 30) << minutes("75");
        QTest::newRow("a time already past counts negative minutes") << "07:00:00" << QTime(7, 30, 0) << minutes("-30");
        QTest::newRow("no next bell") << "" << QTime(7, 30, 0) << QStringLiteral("لايوجد اوقات");
    }

    void countdown()
    {
        QFETCH(QString, next);
        QFETCH(QTime, now);
        QFETCH(QString, caption);
        QCOMPARE(RunList::countdownText(next, now), caption);
    }

    // A date before the time is dropped and missing seconds count as 00. The number 1 and a null
    // value are no times, which the column text shows as empty.
    void storedTimesOfEveryForm_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("a time text") << QVariant(QStringLiteral("07:05:09")) << "070509";
        QTest::newRow("a time text without seconds") << QVariant(QStringLiteral("7:05")) << "070500";
        QTest::newRow("a date and time text") << QVariant(QStringLiteral("1899-12-30 13:45:00")) << "134500";
        QTest::newRow("an ISO date and time text") << QVariant(QStringLiteral("1899-12-30T07:30:00")) << "073000";
        QTest::newRow("a date and time value")
            << QVariant(QDateTime(QDate(1899, 12, 30), QTime(6, 15, 30))) << "061530";
        QTest::newRow("a time value") << QVariant(QTime(23, 59, 59)) << "235959";
        QTest::newRow("the marker") << QVariant(1) << "";
        QTest::newRow("nothing") << QVariant() << "";
    }

    void storedTimesOfEveryForm()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, text);
        const QTime time = StoredTime::timeOfDay(stored);
        // An invalid time is turned into the empty text here, so timeText is called for valid
        // times only.
        QCOMPARE(time.isValid() ? RunList::timeText(time) : QString(), text);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_RunList)
#include "tst_RunList.moc"
