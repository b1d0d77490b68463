/*
 * Puts the school's calendar to the test through the timer window, on virtual time. The bells and
 * calendar entries go into the fixture's database before open(), so that the window finds them as
 * it loads. finishLinkTest() then lets the device test finish, and runUntil() ticks the clock past
 * a bell or past midnight. The outcome is read from the window's labels, the recorded message
 * boxes and the presence of a top-level Form3.
 */
#include "tst_Form2Fixture.h"

#include "runtime/Form3.h"
#include "tests/support/TestCalendar.h"

#include <QLabel>
#include <QListWidget>
#include <QtTest>

namespace {
const QDate Friday(2026, 12, 18);
const QDate Saturday(2026, 12, 19);
const QDate Sunday(2026, 12, 20);

// False both when no ring window exists and when one exists but is hidden.
bool ringWindowShown()
{
    const QWidget* ring = TimerWindowFixture::topLevel("Form3");
    return ring && ring->isVisible();
}
} // namespace

// The timer window on the days of the school's calendar: what a day off and a special day show,
// and the change of day at midnight into a day off and out of it.
class tst_Form2Calendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aDayOffSaysSoAndRingsNothing();
    void aSpecialDayShowsItsTimetableAndRingsIt();
    void aSpecialTimetableWithoutTimesNamesItself();
    void midnightIntoADayOffAndOutOfIt();
};

void tst_Form2Calendar::aDayOffSaysSoAndRingsNothing()
{
    TimerWindowFixture fixture;
    // Three seconds after the fixture's start at 07:29:57, so this bell would ring within the test
    // if the day off did not silence it.
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("الحصة الأولى"));
    TestCalendar(fixture.machine.databaseFile()).addDayOff(Saturday, Saturday.addDays(3), QStringLiteral("عيد الفطر"));
    Form2* window = fixture.open();
    const QString notice = QStringLiteral("اليوم عطلة (عيد الفطر): لا يقرع الجرس اليوم.");
    auto* notes = fixture.child<QLabel>("Labww");
    QCOMPARE(notes->text(), QStringLiteral("ملاحظات :\n") + notice);
    auto* header = fixture.child<QLabel>("LabelTimetable");
    QVERIFY(header->isVisible());
    QCOMPARE(header->text(), QStringLiteral("(عطلة)"));
    // The day off is not a day without times: no such box.
    QVERIFY(MessageBox::shown().isEmpty());

    // The link test rewrites the first line of the notes; the notice has to survive as the last
    // one.
    fixture.finishLinkTest();
    QVERIFY(notes->text().endsWith(QLatin1Char('\n') + notice));
    QVERIFY(notes->text().startsWith(QStringLiteral("تم ارسال البيانات")));
    // The tick still runs, so the silence below comes from the day off and not from a stopped
    // timer.
    QVERIFY(fixture.service.Timer1()->isActive());
    fixture.runUntil(QTime(7, 30, 2));
    QVERIFY(!ringWindowShown());
    QCOMPARE(fixture.child<QListWidget>("List1")->count(), 0);
    QCOMPARE(window->windowTitle(), QStringLiteral("لايوجد اوقات"));
}

void tst_Form2Calendar::aSpecialDayShowsItsTimetableAndRingsIt()
{
    TimerWindowFixture fixture;
    // Same second as the special timetable's bell, so the message alone tells which of the two
    // rang.
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("weekday"));
    TestCalendar calendar(fixture.machine.databaseFile());
    const qint64 exams = calendar.addTimetable(QStringLiteral("اختبارات"),
                                               { { QStringLiteral("07:30:00"), QStringLiteral("بداية الاختبار") } });
    calendar.addSpecialDays(Saturday, Saturday, exams);
    fixture.open();
    QCOMPARE(fixture.child<QLabel>("LabelTimetable")->text(), QStringLiteral("(اختبارات)"));
    QVERIFY(fixture.child<QLabel>("Labww")->text().endsWith(
        QStringLiteral("اليوم يقرع الجدول الخاص «اختبارات» بدلا من جدول يوم السبت.")));
    fixture.finishLinkTest();
    fixture.runUntil(QTime(7, 30, 0, 10));
    auto* ring = qobject_cast<Form3*>(TimerWindowFixture::topLevel("Form3"));
    QVERIFY(ring && ring->isVisible());
    QCOMPARE(ring->bell().message, QStringLiteral("بداية الاختبار"));
}

void tst_Form2Calendar::aSpecialTimetableWithoutTimesNamesItself()
{
    TimerWindowFixture fixture;
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("weekday"));
    TestCalendar calendar(fixture.machine.databaseFile());
    // The timetable gets no times while sabt keeps one, so a fall back to the weekday would show
    // up as a ring at 07:30:00.
    calendar.addSpecialDays(Saturday, Saturday, calendar.addTimetable(QStringLiteral("اختبارات")));
    fixture.open();
    QTRY_COMPARE(MessageBox::shown().size(), 1);
    // The school is told which timetable is empty, not that Saturday's is.
    QCOMPARE(MessageBox::shown().first().text, QStringLiteral("لا يوجد اوقات في الجدول الخاص «اختبارات»"));
    fixture.finishLinkTest();
    fixture.runUntil(QTime(7, 30, 2));
    QVERIFY(!ringWindowShown());
    // Bells rung by hand reload the empty day; it has been said, and is not said again.
    for (const QTime end : { QTime(7, 31), QTime(7, 32) }) {
        // The run to the next full minute leaves a bell of three rings time to end before the
        // following one is asked for.
        QCOMPARE(fixture.service.ringNow(QStringLiteral("تجمع")), QString());
        fixture.runUntil(end);
        QVERIFY(!ringWindowShown());
    }
    QCOMPARE(MessageBox::shown().size(), 1);
}

void tst_Form2Calendar::midnightIntoADayOffAndOutOfIt()
{
    // The link test must end within these two seconds, as the first checks still expect Friday.
    TimerWindowFixture fixture(QDateTime(Friday, QTime(23, 59, 58)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("00:00:03"), QStringLiteral("saturday"));
    fixture.addBell(QStringLiteral("ahad"), QStringLiteral("00:00:03"), QStringLiteral("sunday"));
    TestCalendar(fixture.machine.databaseFile()).addDayOff(Saturday, Saturday, QStringLiteral("اليوم الوطني"));
    Form2* window = fixture.open();
    fixture.finishLinkTest();
    auto* notes = fixture.child<QLabel>("Labww");
    auto* header = fixture.child<QLabel>("LabelTimetable");
    QVERIFY(!header->isVisible());
    QVERIFY(!notes->text().contains(QStringLiteral("عطلة")));

    // The date is needed: 00:00:05 on the clock's own Friday is already past, and runUntil() would
    // advance nothing.
    fixture.runUntil(QTime(0, 0, 5), Saturday);
    QVERIFY(notes->text().endsWith(QStringLiteral("اليوم عطلة (اليوم الوطني): لا يقرع الجرس اليوم.")));
    QCOMPARE(header->text(), QStringLiteral("(عطلة)"));
    QVERIFY(!ringWindowShown());

    // Jumps over the rest of Saturday; only the last second before midnight is ticked through.
    fixture.clock.set(QDateTime(Saturday, QTime(23, 59, 59)));
    // Stops before the bell at 00:00:03, because the ring hides the timer window and a label in a
    // hidden window is never visible.
    fixture.runUntil(QTime(0, 0, 1), Sunday);
    QVERIFY(!header->isVisible());
    QVERIFY(!notes->text().contains(QStringLiteral("عطلة")));
    fixture.runUntil(QTime(0, 0, 3, 10), Sunday);
    auto* ring = qobject_cast<Form3*>(TimerWindowFixture::topLevel("Form3"));
    QVERIFY(ring && ring->isVisible());
    QCOMPARE(ring->bell().message, QStringLiteral("sunday"));
    QVERIFY(window->isHidden());
}

QTEST_MAIN(tst_Form2Calendar)
#include "tst_Form2Calendar.moc"
