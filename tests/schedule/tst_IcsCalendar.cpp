/*
 * Takes iCalendar text through the whole import and export path against a real schedule database.
 * IcsCalendar::parse turns the text into events or an error, CalendarImport::plan sorts the events
 * into those to add and those that overlap stored days, and CalendarImport::apply writes the first
 * group. The store is then asked what it holds. Export runs the other way, from the store's
 * entries to text, and is checked by importing that text into a second database. Parsing is given
 * a fixed day as today, so the results do not depend on the clock.
 */
#include "schedule/CalendarImport.h"
#include "schedule/CalendarStore.h"
#include "schedule/IcsCalendar.h"
#include "schedule/ScheduleStore.h"
#include "tests/support/TestMachine.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QTest>

namespace {
// Yearly events are expanded up to a year from this day, 19 December 2027. That takes in 23
// September of 2026 and 2027 but not 2028, so moving this date changes the counts expected below.
const QDate Today(2026, 12, 19);

QByteArray calendar(const QByteArray& events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//District//Holidays//AR\r\n" + events + "END:VCALENDAR\r\n";
}

// A district's file as calendar programs write them: a time zone, a timed event, a yearly
// holiday, Arabic summaries folded over lines, a range given by its duration.
const QByteArray RealWorld = calendar("BEGIN:VTIMEZONE\r\n"
                                      "TZID:Asia/Riyadh\r\n"
                                      "BEGIN:STANDARD\r\n"
                                      "DTSTART:19700101T000000\r\n"
                                      "TZOFFSETFROM:+0300\r\n"
                                      "TZOFFSETTO:+0300\r\n"
                                      "END:STANDARD\r\n"
                                      "END:VTIMEZONE\r\n"
                                      "BEGIN:VEVENT\r\n"
                                      "UID:eid-1448@district.example\r\n"
                                      "DTSTAMP:20260901T080000Z\r\n"
                                      "DTSTART;VALUE=DATE:20270309\r\n"
                                      "DTEND;VALUE=DATE:20270313\r\n"
                                      "SUMMARY:إجازة عيد الفطر المبارك للطلاب والمعلمين في جميع مدارس المنط\r\n"
                                      " قة\r\n"
                                      "END:VEVENT\r\n"
                                      "BEGIN:VEVENT\r\n"
                                      "UID:meeting@district.example\r\n"
                                      "DTSTAMP:20260901T080000Z\r\n"
                                      "DTSTART;TZID=Asia/Riyadh:20270120T090000\r\n"
                                      "DTEND;TZID=Asia/Riyadh:20270120T120000\r\n"
                                      "SUMMARY:يوم تدريب المعلمين\r\n"
                                      "END:VEVENT\r\n"
                                      "BEGIN:VEVENT\r\n"
                                      "UID:national@district.example\r\n"
                                      "DTSTAMP:20260901T080000Z\r\n"
                                      "DTSTART;VALUE=DATE:20260923\r\n"
                                      "DURATION:P1D\r\n"
                                      "RRULE:FREQ=YEARLY\r\n"
                                      "SUMMARY:اليوم الوطني\r\n"
                                      "END:VEVENT\r\n"
                                      "BEGIN:VEVENT\r\n"
                                      "UID:midyear@district.example\r\n"
                                      "DTSTAMP:20260901T080000Z\r\n"
                                      "DTSTART;VALUE=DATE:20270124\r\n"
                                      "DURATION:P7D\r\n"
                                      "SUMMARY:إجازة منتصف العام\\, الفصل الثاني\r\n"
                                      "END:VEVENT\r\n");

struct Day
{
    QDate first;
    QDate last;
    QString summary;
};

// Keeps the parser's order, so a test can address days by index, and drops the other event fields,
// such as the line number.
QList<Day> daysOf(const IcsCalendar::Read& read)
{
    QList<Day> days;
    for (const IcsCalendar::Event& event : read.events)
        days.append({ event.first, event.last, event.summary });
    return days;
}

// A schedule database of its own for one test, opened on construction and released at the end. The
// connection is a static member of ScheduleStore, shared by whoever uses it, so two fixtures must
// not be alive at once.
class ImportFixture
{
public:
    // The order matters: the database is created and the connection suffix set before the
    // connection is opened.
    ImportFixture()
    {
        machine.createDatabase();
        ScheduleStore::CreateDayRecordsets();
        ScheduleStore::ConnectionSuffix = QStringLiteral(";");
        ScheduleStore::OpenScheduleConnection();
    }
    // The destructor body runs before the members are destroyed, so the connection is released
    // while the machine still exists.
    ~ImportFixture() { ScheduleStore::release(); }
    // Each call gives a new CalendarStore on the same connection, so what one saves the next one
    // sees. It dereferences the pointer, so the connection must be open.
    CalendarStore store() const { return CalendarStore(*ScheduleStore::ScheduleConnection); }
    QByteArray digest() const
    {
        // Hashes the whole database file, so even a write that leaves the list of entries
        // unchanged would show.
        return QCryptographicHash::hash(machine.readFile(machine.databaseFile()), QCryptographicHash::Sha256);
    }
    TestMachine machine;
};
} // namespace

// Holiday calendars from and to iCalendar files: what a file's events become, the files refused
// with their line, and the import into the school's calendar.
class tst_IcsCalendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aDistrictsFileBecomesDays();
    void badFilesAreRefusedWithTheirLine_data();
    void badFilesAreRefusedWithTheirLine();
    void importShowsOverlapsAndAddsTheRestAtOnce();
    void aRefusedFileAddsNothing();
    void exportReadsBackToTheSameFile();
};

void tst_IcsCalendar::aDistrictsFileBecomesDays()
{
    const IcsCalendar::Read read = IcsCalendar::parse(RealWorld, Today);
    QCOMPARE(read.error, QString());
    const QList<Day> days = daysOf(read);
    // Four events give five days, because the yearly holiday falls twice in the span. Its two days
    // stand next to each other, at 2 and 3.
    QCOMPARE(days.size(), 5);
    // The end of an all-day event is the day after its last.
    QCOMPARE(days.at(0).first, QDate(2027, 3, 9));
    QCOMPARE(days.at(0).last, QDate(2027, 3, 12));
    // The summary is folded in the middle of its last word. The line break and the one space after
    // it are dropped, with no space left in the word.
    QCOMPARE(days.at(0).summary, QStringLiteral("إجازة عيد الفطر المبارك للطلاب والمعلمين في جميع مدارس المنطقة"));
    // A timed event is the day it happens in its own zone.
    QCOMPARE(days.at(1).first, QDate(2027, 1, 20));
    // The exclusive end applies to all-day events. This one ends at 12:00 on the day it starts, so
    // its last day is that same day.
    QCOMPARE(days.at(1).last, QDate(2027, 1, 20));
    // A yearly holiday: its days until a year from today.
    QCOMPARE(days.at(2).first, QDate(2026, 9, 23));
    QCOMPARE(days.at(2).last, QDate(2026, 9, 23));
    QCOMPARE(days.at(3).first, QDate(2027, 9, 23));
    QCOMPARE(days.at(3).summary, QStringLiteral("اليوم الوطني"));
    // A range given by its length.
    QCOMPARE(days.at(4).first, QDate(2027, 1, 24));
    // P7D counts the first day: 24 + 7 - 1 = 30 January.
    QCOMPARE(days.at(4).last, QDate(2027, 1, 30));
    // The file writes the comma as "\,", and the backslash is gone once read.
    QCOMPARE(days.at(4).summary, QStringLiteral("إجازة منتصف العام, الفصل الثاني"));
}

void tst_IcsCalendar::badFilesAreRefusedWithTheirLine_data()
{
    // The text in "said" is looked for inside the error, so a row may give only the part that
    // matters to it, such as the line number.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("said");
    QTest::newRow("not a calendar") << QByteArray("Eid,2027-03-09\n") << "السطر 1: الملف ليس ملف تقويم iCalendar";
    QTest::newRow("an empty file") << QByteArray() << "ليس ملف تقويم iCalendar";
    QTest::newRow("an event without a date") << calendar("BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:عطلة\r\nEND:VEVENT\r\n")
                                             << "السطر 4: الحدث «عطلة» بلا تاريخ بداية";
    QTest::newRow("a date that is no date")
        << calendar("BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:2027XX09\r\nEND:VEVENT\r\n") << "السطر 4:";
    QTest::newRow("a range over 180 days")
        << calendar("BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20270101\r\nSUMMARY:x\r\nEND:VEVENT\r\n"
                    "BEGIN:VEVENT\r\nUID:b\r\nDTSTART;VALUE=DATE:20270101\r\nDTEND;VALUE=DATE:20271001\r\n"
                    "SUMMARY:العام كله\r\nEND:VEVENT\r\n")
        << "السطر 9: الحدث «العام كله» من 2027/01/01 الى 2027/09/30 أطول من 180 يوما";
}

void tst_IcsCalendar::badFilesAreRefusedWithTheirLine()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, said);
    const IcsCalendar::Read read = IcsCalendar::parse(text, Today);
    QVERIFY2(read.error.contains(said), qPrintable(read.error));
    QVERIFY(read.events.isEmpty() || !read.error.isEmpty());
}

void tst_IcsCalendar::importShowsOverlapsAndAddsTheRestAtOnce()
{
    ImportFixture fixture;
    CalendarStore::Entry stored;
    // 27 January lies inside the file's mid-year break of 24 to 30 January, so that event is the
    // one that overlaps.
    stored.first = QDate(2027, 1, 27);
    stored.last = QDate(2027, 1, 27);
    stored.note = QStringLiteral("يوم مفتوح");
    // Calls that save or apply return their error text, so an empty string means success.
    QCOMPARE(fixture.store().saveEntry(&stored, CalendarDate::Reckoning::Gregorian), QString());

    const CalendarImport::Plan plan = CalendarImport::plan(IcsCalendar::parse(RealWorld, Today), fixture.store());
    // An overlapping event is left out whole. It is not cut to the free days around 27 January, so
    // five days split into four and one.
    QCOMPARE(plan.added.size(), 4);
    QCOMPARE(plan.left.size(), 1);
    QCOMPARE(plan.left.first().line, 35);
    const QString described = CalendarImport::describe(plan, CalendarDate::Reckoning::Hijri);
    QVERIFY2(described.contains(QStringLiteral("سيضاف 4 من الأيام")), qPrintable(described));
    // 9 to 12 March 2027 in the Hijri reckoning asked for. The stored day checked next still
    // appears as a Gregorian date, the reckoning it was saved with.
    QVERIFY2(described.contains(QStringLiteral("+ من 1448/10/01 هـ الى 1448/10/04 هـ")), qPrintable(described));
    QVERIFY2(described.contains(QStringLiteral("يتداخل مع أيام مسجلة: 2027/01/27 م (يوم مفتوح)")),
             qPrintable(described));

    CalendarStore store = fixture.store();
    QCOMPARE(CalendarImport::apply(plan, store, CalendarDate::Reckoning::Hijri), QString());
    // The day stored beforehand and the four added. The event that was left is not written.
    QCOMPARE(store.entries().size(), 5);
    QCOMPARE(store.planFor(QDate(2027, 3, 9), 3).kind, DayPlan::Kind::DayOff);
    // 13 March is the end date in the file, which is exclusive, so it is an ordinary weekday
    // again.
    QCOMPARE(store.planFor(QDate(2027, 3, 13), 6).kind, DayPlan::Kind::Weekday);
    QCOMPARE(store.planFor(QDate(2027, 9, 23), 1).note, QStringLiteral("اليوم الوطني"));

    // The same file again adds nothing: every day is taken now.
    const CalendarImport::Plan again = CalendarImport::plan(IcsCalendar::parse(RealWorld, Today), store);
    QVERIFY(again.added.isEmpty());
    // Four events now overlap the entries they made themselves, and the mid-year break still
    // overlaps the open day.
    QCOMPARE(again.left.size(), 5);
}

void tst_IcsCalendar::aRefusedFileAddsNothing()
{
    ImportFixture fixture;
    // Taken once the fixture has finished its own setup, so the comparison at the end covers only
    // planning, applying and reading.
    const QByteArray before = fixture.digest();
    // Swaps the last event for one without a start date. The three good events stay in front of
    // it, so an import that wrote as it read would leave them behind. The cut also takes off the
    // closing line, which is put back.
    const QByteArray broken = RealWorld.left(RealWorld.indexOf("BEGIN:VEVENT\r\nUID:midyear"))
        + "BEGIN:VEVENT\r\nUID:x\r\nSUMMARY:بلا تاريخ\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const CalendarImport::Plan plan = CalendarImport::plan(IcsCalendar::parse(broken, Today), fixture.store());
    QVERIFY(plan.error.contains(QStringLiteral("بلا تاريخ بداية")));
    CalendarStore store = fixture.store();
    // A plan carries the parser's error, and apply hands it back without writing.
    QCOMPARE(CalendarImport::apply(plan, store, CalendarDate::Reckoning::Hijri), plan.error);
    QVERIFY(store.entries().isEmpty());
    QCOMPARE(fixture.digest(), before);
}

void tst_IcsCalendar::exportReadsBackToTheSameFile()
{
    // Declared outside the block, because the text must outlive the first fixture. The block ends
    // that fixture and releases the shared connection before the second one opens it.
    QByteArray written;
    {
        ImportFixture fixture;
        CalendarStore store = fixture.store();
        qint64 exams = 0;
        // Gives back the id of the new timetable through the pointer; the special entry below
        // refers to its timetable by that id.
        QCOMPARE(store.addTimetable(QStringLiteral("اختبارات"), &exams), QString());
        CalendarStore::Entry eid;
        eid.first = QDate(2027, 3, 9);
        eid.last = QDate(2027, 3, 12);
        // Semicolons and commas are special in iCalendar text and must be escaped on writing. The
        // note is compared again after the import.
        eid.note = QStringLiteral("عيد الفطر; والأيام بعده, كلها");
        CalendarStore::Entry teacher;
        teacher.first = teacher.last = QDate(2026, 12, 24);
        teacher.note = QStringLiteral("يوم المعلم");
        CalendarStore::Entry examDays;
        examDays.first = QDate(2026, 12, 20);
        examDays.last = QDate(2026, 12, 22);
        examDays.kind = CalendarStore::Kind::Special;
        examDays.timetable = exams;
        for (CalendarStore::Entry* entry : { &eid, &teacher, &examDays })
            QCOMPARE(store.saveEntry(entry, CalendarDate::Reckoning::Gregorian), QString());
        // The timetables are passed along because an entry holds only an id, while the file
        // carries the timetable's name.
        written = IcsCalendar::write(store.entries(), store.timetables());
    }
    // The last day, 12 March, is written as an exclusive end of 13 March, the reverse of what the
    // parser does.
    QVERIFY(written.contains("DTSTART;VALUE=DATE:20270309\r\nDTEND;VALUE=DATE:20270313\r\n"));
    QVERIFY(written.contains("X-ZORVAT-TIMETABLE:اختبارات"));
    // iCalendar limits a line to 75 bytes. Splitting at the line feed leaves the carriage return
    // on each piece, hence 76. The size is in bytes, and an Arabic letter takes two.
    for (const QByteArray& line : written.split('\n'))
        QVERIFY2(line.size() <= 76, line.constData());

    // Into another school's file with the same special timetable, and out again.
    ImportFixture other;
    CalendarStore second = other.store();
    // Set up before planning, so that the name in the file has a timetable to match in this
    // database.
    QCOMPARE(second.addTimetable(QStringLiteral("اختبارات")), QString());
    const CalendarImport::Plan plan = CalendarImport::plan(IcsCalendar::parse(written, Today), second);
    QCOMPARE(plan.left.size(), 0);
    QCOMPARE(CalendarImport::apply(plan, second, CalendarDate::Reckoning::Gregorian), QString());
    // The middle of the exam days, 20 to 22 December, so the whole range came across and not just
    // its ends.
    QCOMPARE(second.planFor(QDate(2026, 12, 21), 4).timetableName, QStringLiteral("اختبارات"));
    QCOMPARE(second.planFor(QDate(2027, 3, 10), 2).note, QStringLiteral("عيد الفطر; والأيام بعده, كلها"));
    // The texts must match byte for byte, so nothing that differs between two databases or two
    // moments of writing may reach the file.
    QCOMPARE(IcsCalendar::write(second.entries(), second.timetables()), written);
}

QTEST_GUILESS_MAIN(tst_IcsCalendar)
#include "tst_IcsCalendar.moc"
