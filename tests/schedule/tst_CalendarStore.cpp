/*
 * Checks the school calendar kept in the timetable file: days off and special days, the special
 * timetables they ring, and what a date resolves to. CalendarFixture starts from a file without
 * calendar tables and opens it through the static ScheduleStore connection, and store() wraps that
 * connection anew for each call. Changes return an empty string on success or the refusal text, so
 * tests check the text and then the rows or the file's hash. Entries are saved first and planFor()
 * then picks one for a date. Some tests write SQL directly to reach states that the store itself
 * refuses.
 */
#include "schedule/CalendarStore.h"

#include "schedule/Recordset.h"
#include "schedule/ScheduleStore.h"
#include "tests/support/TestMachine.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QTest>

// Lets the plan kind be used as a QTest data column.
Q_DECLARE_METATYPE(DayPlan::Kind)

namespace {
const auto Hijri = CalendarDate::Reckoning::Hijri;
const auto Gregorian = CalendarDate::Reckoning::Gregorian;

// Drops the parser's error, so mistyped text gives an invalid date and no message. Follows the
// Hijri calendar currently chosen, which no test here changes.
QDate hijri(const char* typed)
{
    return CalendarDate::parse(QString::fromUtf8(typed), Hijri).date;
}

// Leaves the kind and id at their defaults, which stand for a day off not yet stored. An invalid
// last date makes it a single day.
CalendarStore::Entry dayOff(const QDate& first, const QDate& last, const QString& note = {})
{
    CalendarStore::Entry entry;
    entry.first = first;
    entry.last = last;
    entry.note = note;
    return entry;
}

// Starts from a day off and changes what differs, so the two kinds share their handling of dates
// and note.
CalendarStore::Entry special(const QDate& first, const QDate& last, qint64 timetable, const QString& note = {})
{
    CalendarStore::Entry entry = dayOff(first, last, note);
    entry.kind = CalendarStore::Kind::Special;
    entry.timetable = timetable;
    return entry;
}

// A timetable file of the test's own, opened as a start path opens it.
class CalendarFixture
{
public:
    CalendarFixture()
    {
        machine.createDatabase();
        open();
    }

    // Called again after rows or triggers are written by direct SQL, so that the store under test
    // works on a connection opened after the change.
    void open()
    {
        ScheduleStore::CreateDayRecordsets();
        ScheduleStore::ConnectionSuffix = QStringLiteral(";");
        ScheduleStore::OpenScheduleConnection();
    }

    CalendarStore store() const { return CalendarStore(*ScheduleStore::ScheduleConnection); }

    QByteArray fileDigest() const
    {
        return QCryptographicHash::hash(machine.readFile(machine.databaseFile()), QCryptographicHash::Sha256);
    }

    // Gives -1 when the statement fails, for example because a table does not exist, which keeps
    // that case apart from a count of 0.
    int count(const QString& statement) const
    {
        QSqlQuery query(ScheduleStore::ScheduleConnection->database());
        return query.exec(statement) && query.next() ? query.value(0).toInt() : -1;
    }

    // A refusal ends the run, because the tests need a real id to go on with.
    qint64 addTimetable(const QString& name)
    {
        qint64 id = 0;
        const QString refusal = store().addTimetable(name, &id);
        if (!refusal.isEmpty())
            qFatal("cannot add the timetable: %s", qPrintable(refusal));
        return id;
    }

    // Takes a copy, so the id that saveEntry() fills in is lost to the caller. Tests that need the
    // id call saveEntry() themselves. The reckoning passed decides how dates are written in a
    // refusal.
    void save(CalendarStore::Entry entry)
    {
        const QString refusal = store().saveEntry(&entry, Gregorian);
        if (!refusal.isEmpty())
            qFatal("cannot save the entry: %s", qPrintable(refusal));
    }

    TestMachine machine;
};
} // namespace

// The school's calendar in the timetable file: which timetable a date rings, the refusals of
// bad entries, and the file from before the calendar left as it was.
class tst_CalendarStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void whichTimetableADateRings_data();
    void whichTimetableADateRings();
    void badEntriesAreRefusedAndNothingIsWritten_data();
    void badEntriesAreRefusedAndNothingIsWritten();
    void changingAnEntryKeepsItAndDoesNotOverlapItself();
    void overlapsWrittenByAnotherToolRingTheLaterStart_data();
    void overlapsWrittenByAnotherToolRingTheLaterStart();
    void aTimetableStillUsedCannotBeDeleted();
    void timetableNamesAreUniqueAndNotEmpty();
    void aFileFromBeforeTheCalendarIsOnlyReadUntilTheFirstChange();
    void aWriteRefusedHalfWayLeavesNothingBehind();
    void aTimetablesQueriesReadOnlyItsOwnRows();
};

// The slot column has to match the weekday of the date, counted from Friday 0 to Saturday 6: 19
// December 2026 is a Saturday, hence 6, and 12 March 2027 is a Friday, hence 0.
void tst_CalendarStore::whichTimetableADateRings_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<DayPlan::Kind>("kind");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("timetable");
    QTest::addColumn<QString>("note");
    using K = DayPlan::Kind;
    QTest::newRow("a plain Saturday rings its weekday table") << QDate(2026, 12, 19) << K::Weekday << 6 << ""
                                                              << "";
    QTest::newRow("the first day of the exam range rings the exam timetable")
        << QDate(2026, 12, 20) << K::Special << 5 << "اختبارات"
        << "اختبارات نهاية الفصل";
    // Both ends of a range belong to it: the 20th and the 22nd ring the exam timetable, and the
    // 23rd is an ordinary Wednesday.
    QTest::newRow("the last day of the exam range too") << QDate(2026, 12, 22) << K::Special << 3 << "اختبارات"
                                                        << "اختبارات نهاية الفصل";
    QTest::newRow("the day after the range is a plain weekday again") << QDate(2026, 12, 23) << K::Weekday << 2 << ""
                                                                      << "";
    QTest::newRow("a single day off") << QDate(2026, 12, 24) << K::DayOff << 1 << ""
                                      << "يوم المعلم";
    // Eid typed as 1448/10/01 to 1448/10/04 in Umm al-Qura: 9 to 12 March 2027.
    QTest::newRow("the day before a holiday entered in Hijri") << QDate(2027, 3, 8) << K::Weekday << 4 << ""
                                                               << "";
    QTest::newRow("the first day of a holiday entered in Hijri") << QDate(2027, 3, 9) << K::DayOff << 3 << ""
                                                                 << "عيد الفطر";
    QTest::newRow("its last day") << QDate(2027, 3, 12) << K::DayOff << 0 << ""
                                  << "عيد الفطر";
    // The plan keeps the note and the weekday slot but no timetable name, and has a kind of its
    // own, so a caller can tell this fallback from an ordinary weekday.
    QTest::newRow("a special day whose timetable was removed falls back to its weekday")
        << QDate(2026, 12, 27) << K::SpecialMissing << 5 << ""
        << "يوم قصير";
}

void tst_CalendarStore::whichTimetableADateRings()
{
    QFETCH(QDate, date);
    QFETCH(DayPlan::Kind, kind);
    QFETCH(int, slot);
    QFETCH(QString, timetable);
    QFETCH(QString, note);

    CalendarFixture fixture;
    // Each data row gets a file with the same two timetables and four entries, so the rows differ
    // only in the date asked for.
    const qint64 exams = fixture.addTimetable(QStringLiteral("اختبارات"));
    const qint64 shortDay = fixture.addTimetable(QStringLiteral("يوم قصير"));
    fixture.save(special(QDate(2026, 12, 20), QDate(2026, 12, 22), exams, QStringLiteral("اختبارات نهاية الفصل")));
    // No last day is given, so the entry covers the 24th alone.
    fixture.save(dayOff(QDate(2026, 12, 24), QDate(), QStringLiteral("يوم المعلم")));
    fixture.save(dayOff(hijri("1448/10/01"), hijri("1448/10/04"), QStringLiteral("عيد الفطر")));
    fixture.save(special(QDate(2026, 12, 27), QDate(2026, 12, 27), shortDay, QStringLiteral("يوم قصير")));
    // Gone by other means than the settings window, which refuses to delete a timetable in use.
    QSqlQuery(ScheduleStore::ScheduleConnection->database())
        .exec(QStringLiteral("DELETE FROM special_timetables WHERE id=%1").arg(shortDay));

    // The caller supplies the weekday slot, and the plan hands it back for days off and special
    // days too.
    const DayPlan plan = fixture.store().planFor(date, static_cast<qint16>(slot));
    QCOMPARE(plan.kind, kind);
    QCOMPARE(plan.slot, qint16(slot));
    QCOMPARE(plan.timetableName, timetable);
    // The timetable number is set only when there is a timetable to ring; for SpecialMissing it is
    // 0, not the number of the deleted one.
    QCOMPARE(plan.timetable, kind == DayPlan::Kind::Special ? exams : 0);
    QCOMPARE(plan.note, note);
}

void tst_CalendarStore::badEntriesAreRefusedAndNothingIsWritten_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<bool>("special");
    QTest::addColumn<QString>("said");
    // Stored: a day off from 2026-12-24 to 2026-12-26.
    QTest::newRow("a range that ends before it starts")
        << QDate(2027, 1, 5) << QDate(2027, 1, 3) << false << "اليوم الأخير 2027/01/03 م قبل اليوم الأول 2027/01/05 م";
    // Shares just the 24th with the stored range. One common day is enough for an overlap, because
    // both ends are included.
    QTest::newRow("a range over the stored one's first day")
        << QDate(2026, 12, 20) << QDate(2026, 12, 24) << false << "تتداخل مع أيام مسجلة من قبل: من 2026/12/24 م";
    // The same at the other end, where only the 26th is shared.
    QTest::newRow("a range over its last day") << QDate(2026, 12, 26) << QDate(2026, 12, 28) << false << "تتداخل";
    // Neither end of the stored range is touched, so comparing end dates for equality would miss
    // it. The refusal names the stored entry by its note.
    QTest::newRow("a day inside it") << QDate(2026, 12, 25) << QDate() << false << "(عطلة الشتاء)";
    QTest::newRow("a special day without a timetable") << QDate(2027, 1, 5) << QDate() << true << "اختر الجدول الخاص";
    // Ends exactly one year after it starts, which is taken for a typing mistake in the year and
    // not for a long holiday.
    QTest::newRow("a range of a mistyped year") << QDate(2027, 1, 5) << QDate(2028, 1, 5) << false << "تأكد من السنة";
    QTest::newRow("no first day") << QDate() << QDate(2027, 1, 5) << false << "اكتب تاريخ اليوم الأول";
}

void tst_CalendarStore::badEntriesAreRefusedAndNothingIsWritten()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(bool, special);
    QFETCH(QString, said);
    CalendarFixture fixture;
    fixture.save(dayOff(QDate(2026, 12, 24), QDate(2026, 12, 26), QStringLiteral("عطلة الشتاء")));
    // Taken after the stored entry is written, so that only the refused save could change it.
    const QByteArray before = fixture.fileDigest();

    CalendarStore::Entry entry = dayOff(first, last);
    // The timetable number stays unset, which is what the row about a missing timetable needs.
    if (special)
        entry.kind = CalendarStore::Kind::Special;
    const QString refusal = fixture.store().saveEntry(&entry, Gregorian);
    QVERIFY2(refusal.contains(said), qPrintable(refusal));
    // A refused entry keeps id 0, so the caller can correct it and save it again as a new one.
    QCOMPARE(entry.id, 0);
    QCOMPARE(fixture.store().entries().size(), 1);
    QCOMPARE(fixture.fileDigest(), before);
}

void tst_CalendarStore::changingAnEntryKeepsItAndDoesNotOverlapItself()
{
    CalendarFixture fixture;
    CalendarStore::Entry entry = dayOff(QDate(2026, 12, 24), QDate(2026, 12, 26), QStringLiteral("عطلة"));
    QCOMPARE(fixture.store().saveEntry(&entry, Gregorian), QString());
    const qint64 id = entry.id;
    // saveEntry() writes the new id back through the pointer. Saving again with that id changes
    // the stored entry and does not add a second.
    QVERIFY(id != 0);
    // The new range, 24 to 31 December, covers the entry's own stored days, 24 to 26. The overlap
    // check has to leave out the row with the same id, or no entry could be extended.
    entry.last = QDate(2026, 12, 31);
    entry.note = QStringLiteral("  عطلة الشتاء  ");
    QCOMPARE(fixture.store().saveEntry(&entry, Gregorian), QString());
    QCOMPARE(entry.id, id);
    const QList<CalendarStore::Entry> stored = fixture.store().entries();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().last, QDate(2026, 12, 31));
    // The spaces typed around the note are trimmed before storing.
    QCOMPARE(stored.first().note, QStringLiteral("عطلة الشتاء"));

    QCOMPARE(fixture.store().removeEntry(id), QString());
    QVERIFY(fixture.store().entries().isEmpty());
    // The row is already gone, so removing it again is answered with a refusal and not reported as
    // done.
    QVERIFY(!fixture.store().removeEntry(id).isEmpty());
}

void tst_CalendarStore::overlapsWrittenByAnotherToolRingTheLaterStart_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("note");
    QTest::newRow("inside the long break only") << QDate(2026, 12, 19) << "العطلة";
    // 21 December lies in both ranges. The exams start on the 20th and the break on the 1st, so
    // the later start wins.
    QTest::newRow("the exams inside the break start later and win") << QDate(2026, 12, 21) << "اختبارات";
    QTest::newRow("the break again after the exams") << QDate(2026, 12, 25) << "العطلة";
    // Both entries start on 10 January, so the start cannot decide and the one written last is
    // taken.
    QTest::newRow("two entries starting on one day: the later written wins") << QDate(2027, 1, 10) << "الثاني";
    // The second entry covers only the 10th, which leaves the first, running to the 12th, alone on
    // this day.
    QTest::newRow("and the other covers the days after it") << QDate(2027, 1, 11) << "الأول";
}

void tst_CalendarStore::overlapsWrittenByAnotherToolRingTheLaterStart()
{
    QFETCH(QDate, date);
    QFETCH(QString, note);

    CalendarFixture fixture;
    // Adding a timetable also creates the calendar_entries table, which the direct inserts below
    // need.
    const qint64 exams = fixture.addTimetable(QStringLiteral("اختبارات"));
    // Written past the store, which refuses overlaps; the break is written after the exams
    // inside it, so neither the order of the rows nor their ids can stand in for the start.
    for (const QString& values : { QStringLiteral("'2026-12-20','2026-12-22','special',%1,'اختبارات'").arg(exams),
                                   QStringLiteral("'2026-12-01','2026-12-31','off',NULL,'العطلة'"),
                                   QStringLiteral("'2027-01-10','2027-01-12','off',NULL,'الأول'"),
                                   QStringLiteral("'2027-01-10','2027-01-10','off',NULL,'الثاني'") })
        fixture.machine.execSql(
            QStringLiteral("INSERT INTO calendar_entries (first_day, last_day, kind, timetable, note) VALUES (%1)")
                .arg(values));
    fixture.open();

    // Slot 0 is passed whatever the weekday, because only the note is compared and it comes from
    // the chosen entry.
    QCOMPARE(fixture.store().planFor(date, 0).note, note);
}

void tst_CalendarStore::aTimetableStillUsedCannotBeDeleted()
{
    CalendarFixture fixture;
    const qint64 exams = fixture.addTimetable(QStringLiteral("اختبارات"));
    CalendarStore::Entry entry = special(hijri("1448/06/10"), hijri("1448/06/12"), exams);
    QCOMPARE(fixture.store().saveEntry(&entry, Hijri), QString());

    // The Hijri reckoning passed here is what makes the refusal name the entry's days as Hijri
    // dates.
    const QString refusal = fixture.store().removeTimetable(exams, Hijri);
    QVERIFY2(refusal.contains(QStringLiteral("لا يمكن حذف الجدول الخاص «اختبارات»")), qPrintable(refusal));
    QVERIFY2(refusal.contains(QStringLiteral("من 1448/06/10 هـ الى 1448/06/12 هـ")), qPrintable(refusal));
    QCOMPARE(fixture.store().timetables().size(), 1);
    // The refused deletion has to leave the bells as well as the timetable, since the two are in
    // different tables.
    QCOMPARE(fixture.count(QStringLiteral("SELECT count(*) FROM special_bells")), CalendarStore::TimetableRows);

    // Order matters: once the only entry that uses the timetable is removed, the same deletion
    // goes through and takes the timetable's rows in special_bells with it.
    QCOMPARE(fixture.store().removeEntry(entry.id), QString());
    QCOMPARE(fixture.store().removeTimetable(exams, Hijri), QString());
    QVERIFY(fixture.store().timetables().isEmpty());
    QCOMPARE(fixture.count(QStringLiteral("SELECT count(*) FROM special_bells")), 0);
}

void tst_CalendarStore::timetableNamesAreUniqueAndNotEmpty()
{
    CalendarFixture fixture;
    const qint64 exams = fixture.addTimetable(QStringLiteral("اختبارات"));
    const qint64 ramadan = fixture.addTimetable(QStringLiteral("رمضان"));
    // Names are compared after trimming, so spaces around a used name do not make it a new one.
    QVERIFY(fixture.store().addTimetable(QStringLiteral(" اختبارات ")).contains(QStringLiteral("اختر اسما آخر")));
    QVERIFY(fixture.store().addTimetable(QStringLiteral("   ")).contains(QStringLiteral("اكتب اسم الجدول")));
    // Renaming follows the same rule as adding: a name held by another timetable is refused.
    QVERIFY(fixture.store().renameTimetable(ramadan, QStringLiteral("اختبارات")).contains(QStringLiteral("آخر")));
    QCOMPARE(fixture.store().renameTimetable(exams, QStringLiteral("اختبارات نهائية")), QString());
    // Five and more, as a school needs them.
    for (const char* name : { "يوم قصير", "يوم مفتوح", "حفل التخرج", "الفصل الصيفي" })
        fixture.addTimetable(QString::fromUtf8(name));
    QStringList names;
    for (const CalendarStore::Timetable& timetable : fixture.store().timetables())
        names.append(timetable.name);
    // Timetables are listed in the order they were added. The renamed one keeps its place, and
    // none of the refused names appears.
    QCOMPARE(names,
             (QStringList { "اختبارات نهائية", "رمضان", "يوم قصير", "يوم مفتوح", "حفل التخرج", "الفصل الصيفي" }));
}

void tst_CalendarStore::aFileFromBeforeTheCalendarIsOnlyReadUntilTheFirstChange()
{
    CalendarFixture fixture;
    // Taken before the first read, so a store that creates its tables just to answer a question
    // would be caught.
    const QByteArray before = fixture.fileDigest();
    QVERIFY(fixture.store().entries().isEmpty());
    QVERIFY(fixture.store().timetables().isEmpty());
    QCOMPARE(fixture.store().planFor(QDate(2026, 12, 19), 6).kind, DayPlan::Kind::Weekday);
    // A refused first change makes no table either.
    QVERIFY(!fixture.store().addTimetable(QString()).isEmpty());
    // The date check has to come before any table is created, or this refusal would still change
    // the file.
    CalendarStore::Entry reversed = dayOff(QDate(2027, 1, 5), QDate(2027, 1, 3));
    QVERIFY(!fixture.store().saveEntry(&reversed, Gregorian).isEmpty());
    QCOMPARE(fixture.fileDigest(), before);
    // sqlite_master lists the file's tables, so one that was created and left empty would raise
    // this count.
    QCOMPARE(fixture.count(QStringLiteral("SELECT count(*) FROM sqlite_master")), 7);

    fixture.addTimetable(QStringLiteral("اختبارات"));
    // The three tables are made together on the first change, even though adding a timetable puts
    // nothing into calendar_entries.
    QCOMPARE(fixture.count(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN "
                                          "('special_timetables', 'special_bells', 'calendar_entries')")),
             3);
    // A new timetable starts with its full set of rows, each holding the time 1 and a null label,
    // the state in which a row has no bell.
    QCOMPARE(fixture.count(QStringLiteral("SELECT count(*) FROM special_bells WHERE ta3=1 AND sw2 IS NULL")),
             CalendarStore::TimetableRows);
    // The day tables are not touched.
    QCOMPARE(fixture.count(QStringLiteral("SELECT count(*) FROM sabt WHERE ta3=1")), 20);
}

void tst_CalendarStore::aWriteRefusedHalfWayLeavesNothingBehind()
{
    CalendarFixture fixture;
    // Has to come before the trigger: it creates special_bells, and its 20 rows are the starting
    // count for the limit.
    fixture.addTimetable(QStringLiteral("اختبارات"));
    // The file takes five more rows, then refuses the sixth as a full disk would.
    fixture.machine.execSql(QStringLiteral(
        "CREATE TRIGGER full BEFORE INSERT ON special_bells WHEN (SELECT count(*) FROM special_bells) >= 25 "
        "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    // The trigger checks the count before each insert. The new timetable's first five rows see 20
    // to 24 and pass; the sixth sees 25 and is aborted.
    fixture.open();
    // The trigger is part of the file, so the digest is taken after it.
    const QByteArray before = fixture.fileDigest();
    const QString refusal = fixture.store().addTimetable(QStringLiteral("رمضان"));
    QVERIFY2(refusal.contains(QStringLiteral("لم يتم الحفظ في ملف الجدول، ولم يتغير فيه شيء")), qPrintable(refusal));
    QVERIFY2(refusal.contains(QStringLiteral("database or disk is full")), qPrintable(refusal));
    // The timetable's own row is undone along with its bells, so no name is left without rows.
    QCOMPARE(fixture.store().timetables().size(), 1);
    QCOMPARE(fixture.count(QStringLiteral("SELECT count(*) FROM special_bells")), CalendarStore::TimetableRows);
    QCOMPARE(fixture.fileDigest(), before);
}

void tst_CalendarStore::aTimetablesQueriesReadOnlyItsOwnRows()
{
    CalendarFixture fixture;
    const qint64 exams = fixture.addTimetable(QStringLiteral("اختبارات"));
    const qint64 ramadan = fixture.addTimetable(QStringLiteral("رمضان"));
    // Has no timetable in its condition, so row 1 of both timetables gets a bell. A query that
    // forgets its timetable would then return too many rows.
    fixture.machine.execSql(QStringLiteral("UPDATE special_bells SET ta3='09:00:00', sw2='b' WHERE sw1=1"));
    fixture.machine.execSql(
        QStringLiteral("UPDATE special_bells SET ta3='08:00:00', sw2='a' WHERE sw1=2 AND timetable=%1").arg(exams));

    Recordset rows;
    // The exam timetable has two bells, and counting the other one's would give 3. The 08:00 bell
    // comes first although it is in row 2 and the 09:00 bell in row 1, so the list runs by time.
    rows.Open(CalendarStore::TimetableRunListQuery(), { exams }, *ScheduleStore::ScheduleConnection);
    QCOMPARE(rows.RecordCount(), 2);
    QCOMPARE(rows.Fields(0).Value.toString(), QStringLiteral("08:00:00"));
    rows.Open(CalendarStore::TimetableAllRowsQuery(), { ramadan }, *ScheduleStore::ScheduleConnection);
    // This query returns the rows without a bell too, so the count is the full set and not the
    // single bell.
    QCOMPARE(rows.RecordCount(), CalendarStore::TimetableRows);
    rows.Open(CalendarStore::TimetableGridQuery(), { ramadan }, *ScheduleStore::ScheduleConnection);
    // The grid leaves out rows without a bell: only row 1 of this timetable has a time.
    QCOMPARE(rows.RecordCount(), 1);
    // The grid writes its rows back, as it does a day's.
    QVERIFY(rows.isUpdatable());
    // Field 2 of the grid query is the label, and the change reaches the file only with Update().
    rows.setFieldValue(2, QStringLiteral("الحصة الأولى"));
    rows.Update();
    // Row 1 exists in both timetables with the same number, so a count of 1 shows that the write
    // was matched on the timetable as well as on sw1; otherwise it would be 2.
    QCOMPARE(fixture.count(QStringLiteral("SELECT count(*) FROM special_bells WHERE sw2='الحصة الأولى'")), 1);
}

QTEST_GUILESS_MAIN(tst_CalendarStore)
#include "tst_CalendarStore.moc"
