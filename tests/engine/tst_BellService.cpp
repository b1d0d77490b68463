/*
 * Runs the bell service without a window, on a virtual device and virtual time, and checks it from
 * outside: by its signals, its journal file and the trace of the serial line. A test builds the
 * fixture, adds bells, calls run(), which also passes the link test's wait, and then moves time
 * with runUntil(). Advancing the timeline carries the clock along and fires timers on the way,
 * while setting the clock directly stands for a clock change or sleep. One port serves both the
 * watch and the ring, so much of what is checked is who holds it and in what order it changes
 * hands.
 */
#include "engine/BellService.h"

#include "engine/BellEngine.h"
#include "engine/BellJournal.h"
#include "engine/RingSequencer.h"
#include "engine/SerialLine.h"
#include "engine/VirtualBellDevice.h"
#include "schedule/Clock.h"
#include "schedule/DaySlots.h"
#include "schedule/ScheduleStore.h"
#include "settings/IntervalTimer.h"
#include "settings/Settings.h"
#include "tests/support/ManualTimeline.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestMachine.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <csignal>

namespace {
// Rows put into `sabt` belong to this day and rows in `ahad` to the day after, so the date has to
// stay a Saturday.
const QDate Saturday(2026, 12, 19);

// The bell service on a machine of the test's own, without a window: a timetable file, settings
// with COM1 on the virtual bell device and its trace, the schedule store as a start path leaves
// it, the test clock and every timer on virtual time.
class ServiceFixture
{
public:
    // By default the clock starts three seconds before 07:30:00, and run() spends the link test's
    // wait out of them. The service is already constructed when this body fills in the settings
    // and the schedule, and it first runs after both.
    explicit ServiceFixture(const QDateTime& start = QDateTime(Saturday, QTime(7, 29, 57)),
                            const QString& device = QStringLiteral("virtual"))
        : clock(start)
        , timeline(&clock)
    {
        machine.createDatabase();
        // Uses the machine's folder for the trace path, which works because `machine` is the first
        // member constructed.
        writeSettings(device);
        Settings::Registry = std::make_unique<clsRegistry>();
        Settings::refreshCopies();
        ScheduleStore::CreateDayRecordsets();
        ScheduleStore::ConnectionSuffix = QStringLiteral(";");
        ScheduleStore::FillNoTimesMessages();
        ScheduleStore::OpenScheduleConnection();
        ScheduleStore::SelectToday();
    }

    // The store, the settings and the device's supply switches are static and would carry over
    // into the next test or data row. They are cleared while the members they were set up with
    // still exist.
    ~ServiceFixture()
    {
        ScheduleStore::release();
        Settings::reset();
        VirtualBellDevice::forgetSupplySwitches();
    }

    // COM1 is `device` with the trace added; 3 rings of 20 and 50 ticks; `more` is added to the
    // values of the settings key.
    void writeSettings(const QString& device, const QString& more = {}) const
    {
        // The first option follows a colon and later ones a comma: "virtual" becomes
        // "virtual:trace=...", and "virtual:answer=none" becomes "virtual:answer=none,trace=...".
        const QString com1 = device + (device.contains(QLatin1Char(':')) ? "," : ":") + "trace=" + tracePath();
        // Both values go into one arg() call, which replaces them in a single pass, so a percent
        // sign in the path cannot be taken for a place to fill. Calling this again replaces the
        // whole file.
        machine.writeSettingsFile(QStringLiteral("[Software\\Zorvat]\n\"Test\"=\"ddd\"\n\"star1\"=\"True\"\n"
                                                 "\"comm\"=\"1\"\n\"adad\"=\"3\"\n\"modh\"=\"20\"\n\"ftrh\"=\"50\"\n%2"
                                                 "\n[Software\\Zorvat\\Ports]\n\"COM1\"=\"%1\"\n")
                                      .arg(com1, more)
                                      .toUtf8());
    }

    QString tracePath() const { return machine.machineDir() + QStringLiteral("/trace.log"); }

    // Adds a row instead of changing one, so a test can put bells into several day tables. Each
    // row gets the same sw1, which therefore does not tell these bells apart; the time does.
    void addBell(const QString& time, const QString& message, const QString& table = QStringLiteral("sabt")) const
    {
        machine.execSql(
            QStringLiteral("INSERT INTO %1 (sw1, ta3, sw2) VALUES (30, '%2', '%3')").arg(table, time, message));
    }

    // Run, as the timer window's load asks for it, and the link test's wait.
    void run()
    {
        service.run();
        finishLinkTest();
    }

    void finishLinkTest()
    {
        // The first line event of a run counts as a change and tests the link again.
        QCoreApplication::processEvents();
        // The test's outcome is known only after this wait. Until then a test cannot count on
        // Timer1, which runs after a success and stays off after a failure.
        timeline.advance(BellService::LinkTestWaitMilliseconds);
        QCoreApplication::processEvents();
    }

    // The date is needed by the tests that cross midnight: 00:00:45 on the starting day would lie
    // in the past, and a target in the past moves nothing.
    void runUntil(const QTime& time, const QDate& date = Saturday)
    {
        const qint64 ms = Clock::currentDateTime().msecsTo(QDateTime(date, time));
        if (ms > 0)
            timeline.advance(ms);
        QCoreApplication::processEvents();
    }

    // The journal's lines as "event|bell|detail".
    static QStringList journal()
    {
        // No journal yet counts as no lines.
        QFile file(BellJournal::filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QByteArray& line : file.readAll().split('\n')) {
            // The time of writing is cut off and the remaining tabs become bars, so a line about
            // no bell reads "stop|-|...". Compared texts then do not depend on the millisecond a
            // line was written.
            if (!line.isEmpty())
                lines.append(QString::fromUtf8(line).section(QLatin1Char('\t'), 1).replace(QLatin1Char('\t'), '|'));
        }
        return lines;
    }

    // The timeline holds the clock's address and so follows it. The service is last, to be
    // destroyed first, before the things its timers and port work on.
    TestMachine machine;
    TestClock clock;
    ManualTimeline timeline;
    BellService service;
};
} // namespace

// The bell service without a window: Run and Stop, the link test and what its outcome does, a
// bell from the tick through its ring sequence to the journal, and the memory of what has rung.
class tst_BellService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aBellFromTheTickToTheJournal();
    void stopEndsTheWatchingUntilRun();
    void whatHasRungIsRememberedOverStopAndRun();
    void aCloseRequestEndsTheBellWithDtrRaised();
    void aFirstRunsRunRingsTodaysTable();
    void aSettingsFileDamagedMidDayKeepsTheLastGoodValues_data();
    void aSettingsFileDamagedMidDayKeepsTheLastGoodValues();
    void bellsPassedWhileTheLinkTestHasFailedAreJournalledOnce();
    void theNewDaysFirstBellsAreRungOrReported_data();
    void theNewDaysFirstBellsAreRungOrReported();
    void theClockSetBackOverMidnightRingsTheEarlierDay();
    void aBellByHandIsNoTimetableBellAfterAStepBack();
    void aSignalToEndEndsTheRingFirst_data();
    void aSignalToEndEndsTheRingFirst();
    void aChangedPortMappingIsTestedBeforeTheNextBell_data();
    void aChangedPortMappingIsTestedBeforeTheNextBell();
    void aPortThatCannotBeOpenedAtTheBellIsSaidAtOnce();
    void bellsFallenWhileTheProgramWasNotRunningAreReportedAtStart_data();
    void bellsFallenWhileTheProgramWasNotRunningAreReportedAtStart();
};

void tst_BellService::aBellFromTheTickToTheJournal()
{
    ServiceFixture fixture;
    fixture.addBell(QStringLiteral("07:30:00"), QStringLiteral("الحصة الأولى"));
    fixture.addBell(QStringLiteral("08:15:00"), QStringLiteral("الحصة الثانية"));
    // The spies are made before run(), or signals sent while it runs would be missed.
    QSignalSpy handedOver(&fixture.service, &BellService::bellHandedOver);
    QSignalSpy ended(&fixture.service, &BellService::bellEnded);
    QSignalSpy takenBack(&fixture.service, &BellService::bellTakenBack);
    fixture.run();
    QVERIFY(fixture.service.isWatching());
    QVERIFY(fixture.service.Timer1()->isActive());
    QVERIFY(fixture.service.MSCom1()->PortOpen());

    fixture.runUntil(QTime(7, 30, 0));
    QCOMPARE(handedOver.size(), 1);
    QCOMPARE(handedOver.first().first().value<Bell>().time, QStringLiteral("073000"));
    // The port changes hands at the bell: the watch's own object closes it and the ring opens it
    // through another.
    QVERIFY(!fixture.service.MSCom1()->PortOpen());
    QVERIFY(fixture.service.comSerial() && fixture.service.comSerial()->PortOpen());
    // No ticks during a ring; watching resumes when the bell is taken back.
    QVERIFY(!fixture.service.Timer1()->isActive());

    // The rings take 8.25 s: three of 21 ticks and two gaps of 51, at 50 ms a tick. Fifteen
    // seconds leave room for the end to be handled.
    fixture.runUntil(QTime(7, 30, 15));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(takenBack.size(), 1);
    const auto outcome = takenBack.first().first().value<RingOutcome>();
    QCOMPARE(int(outcome.ending), int(RingOutcome::Ending::Finished));
    QCOMPARE(outcome.ringsDone, 3);
    // Both objects belong to the one bell and are gone after it, so a caller has to test them for
    // null before use.
    QVERIFY(!fixture.service.comSerial());
    QVERIFY(!fixture.service.sequencer());
    QVERIFY(fixture.service.Timer1()->isActive());
    QVERIFY(fixture.service.MSCom1()->PortOpen());
    // Entry 1 is the next bell due; the one that rang has left the list.
    QCOMPARE(fixture.service.engine()->runList().RunTimes(1), QStringLiteral("081500"));
    // The full list is compared, so an extra line fails too. The outer parentheses keep the commas
    // in the braces from splitting the macro's arguments.
    QCOMPARE(ServiceFixture::journal(),
             (QStringList { "start|-|فتحت نافذة المؤقت", "link-test|-|نجح اختبار الجهاز على COM1",
                            "bell|2026-12-19 07:30:00|الحصة الأولى", "ring|2026-12-19 07:30:00|الرنة 1 من 3",
                            "ring|2026-12-19 07:30:00|الرنة 2 من 3", "ring|2026-12-19 07:30:00|الرنة 3 من 3",
                            "finish|2026-12-19 07:30:00|قرعت 3 من 3" }));
    // The watch lets go of the port before the ring takes it, and has it back after.
    const QStringList events = TestMachine::traceEvents(fixture.tracePath());
    const int firstStart = events.indexOf(QStringLiteral("TX 30"));
    QVERIFY(firstStart > 0);
    // Six events before the first byte sent and one after it: the watch's close, the ring's open
    // and line changes, the byte, then the device's answer CTS 1.
    QCOMPARE(events.mid(firstStart - 6, 8),
             (QStringList { "close", "open", "CD 1", "RTS 1", "DTR 1", "DTR 0", "TX 30", "CTS 1" }));
    // At the end the order is reversed: the ring closes the port, then the watch opens it and
    // raises its lines.
    QCOMPARE(events.mid(events.size() - 5), (QStringList { "close", "open", "CD 1", "DTR 1", "RTS 1" }));
}

void tst_BellService::stopEndsTheWatchingUntilRun()
{
    ServiceFixture fixture;
    fixture.addBell(QStringLiteral("07:31:00"), QStringLiteral("الحصة الأولى"));
    fixture.run();
    // Made after run(), as only what happens after Stop is of interest.
    QSignalSpy handedOver(&fixture.service, &BellService::bellHandedOver);
    fixture.service.stop();
    QVERIFY(!fixture.service.isWatching());
    QVERIFY(!fixture.service.Timer1()->isActive());
    QVERIFY(!fixture.service.MSCom1()->PortOpen());
    QVERIFY(fixture.service.engine()->runList().entries().isEmpty());
    // ringNow() answers with the reason for a refusal; an empty text would mean the bell was
    // accepted.
    const QString refusal = fixture.service.ringNow(QString());
    QVERIFY2(!refusal.isEmpty(), "no bell by hand while nothing is watched");
    // Goes a minute past the bell of 07:31, so a timer left running would have handed it over.
    fixture.runUntil(QTime(7, 32, 0));
    QCOMPARE(handedOver.size(), 0);
    QCOMPARE(ServiceFixture::journal().last(), QStringLiteral("stop|-|أغلقت نافذة المؤقت"));
}

void tst_BellService::whatHasRungIsRememberedOverStopAndRun()
{
    ServiceFixture fixture;
    fixture.addBell(QStringLiteral("07:30:00"), QStringLiteral("الحصة الأولى"));
    fixture.addBell(QStringLiteral("07:45:00"), QStringLiteral("الحصة الثانية"));
    QSignalSpy handedOver(&fixture.service, &BellService::bellHandedOver);
    fixture.run();
    // The first bell has rung and been taken back before Stop, so what is remembered is a finished
    // bell.
    fixture.runUntil(QTime(7, 30, 15));
    QCOMPARE(handedOver.size(), 1);
    fixture.service.stop();

    // The clock is set back before the next Run: the bell rung is not rung again.
    fixture.clock.set(QDateTime(Saturday, QTime(7, 29, 50)));
    fixture.run();
    // The memory is one time per day, the last bell rung on that date. Bells up to it stay out of
    // the new list, which therefore begins with 07:45.
    QCOMPARE(fixture.service.engine()->rungThrough(Saturday), QStringLiteral("073000"));
    QCOMPARE(fixture.service.engine()->runList().RunTimes(1), QStringLiteral("074500"));
    fixture.runUntil(QTime(7, 30, 30));
    // Half a minute past 07:30 the count is still 1: passing the time again has not rung the bell.
    QCOMPARE(handedOver.size(), 1);
    fixture.runUntil(QTime(7, 45, 0));
    QCOMPARE(handedOver.size(), 2);
}

void tst_BellService::aCloseRequestEndsTheBellWithDtrRaised()
{
    ServiceFixture fixture;
    fixture.addBell(QStringLiteral("07:30:00"), QStringLiteral("الحصة الأولى"));
    QSignalSpy takenBack(&fixture.service, &BellService::bellTakenBack);
    fixture.run();
    // 300 ms after the bell's second the first ring, 1.05 s long, is still sounding.
    fixture.runUntil(QTime(7, 30, 0, 300));
    QVERIFY(fixture.service.sequencer());
    fixture.service.closeRing();
    // Nothing is advanced in between, so the bell is taken back within the call to closeRing().
    QCOMPARE(takenBack.size(), 1);
    const auto outcome = takenBack.first().first().value<RingOutcome>();
    QCOMPARE(int(outcome.ending), int(RingOutcome::Ending::Closed));
    // A ring counts once it has begun: the one cut short makes 1 of 3.
    QCOMPARE(outcome.ringsDone, 1);
    QCOMPARE(ServiceFixture::journal().last(),
             QStringLiteral("closed|2026-12-19 07:30:00|أغلقت نافذة الجرس قبل نهايته، قرعت 1 من 3"));
    const QStringList events = TestMachine::traceEvents(fixture.tracePath());
    // The last close is the ring's own, because the watch has since only opened the port. DTR has
    // to go up before it, and the device's CTS 0 shows that the ring had stopped by then.
    const int closed = events.lastIndexOf(QStringLiteral("close"));
    QCOMPARE(events.mid(closed - 2, 3), (QStringList { "DTR 1", "CTS 0", "close" }));
    QVERIFY(fixture.service.Timer1()->isActive());
}

void tst_BellService::aFirstRunsRunRingsTodaysTable()
{
    ServiceFixture fixture;
    fixture.addBell(QStringLiteral("07:30:00"), QStringLiteral("الحصة الأولى"));
    // A first run leaves the day slot on the settings window's options tab.
    ScheduleStore::DaySlot = DaySlots::OptionsTab;
    ScheduleStore::TodayName.clear();
    fixture.run();
    // Before run() the slot names no day, so the service has to find today itself. Without that
    // step it would have no table to ring from.
    QCOMPARE(ScheduleStore::DaySlot, qint16(6));
    QCOMPARE(ScheduleStore::TodayName, DaySlots::stretchedName(6));
    fixture.runUntil(QTime(7, 30, 15));
    QVERIFY(ServiceFixture::journal().contains(QStringLiteral("bell|2026-12-19 07:30:00|الحصة الأولى")));
    QVERIFY(ServiceFixture::journal().contains(QStringLiteral("finish|2026-12-19 07:30:00|قرعت 3 من 3")));
}

void tst_BellService::aSettingsFileDamagedMidDayKeepsTheLastGoodValues_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    // The closing quote is missing, so the value runs into the end of its line.
    QTest::newRow("a quote left open") << QByteArray("\"ftrh\"=\"50\"\n") << QByteArray("\"ftrh\"=\"50\n");
    // The bytes go in front of the COM1 key, in the section for ports. 0xff and 0xfe do not occur
    // in valid UTF-8, so the file no longer decodes as text.
    QTest::newRow("binary bytes appended") << QByteArray("\"COM1\"") << QByteArray("\x01\xff\xfe\x80\"COM1\"");
}

void tst_BellService::aSettingsFileDamagedMidDayKeepsTheLastGoodValues()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    ServiceFixture fixture;
    fixture.addBell(QStringLiteral("07:30:00"), QStringLiteral("الحصة الأولى"));
    fixture.addBell(QStringLiteral("07:31:00"), QStringLiteral("الحصة الثانية"));
    // The speakers are switched on before run(), a value the fixture's first file does not hold.
    // Seeing it at the bell shows that the values kept are those last read and not a fallback.
    fixture.writeSettings(QStringLiteral("virtual"), QStringLiteral("\"SpeakersToo\"=\"True\"\n"));
    QSignalSpy takenBack(&fixture.service, &BellService::bellTakenBack);
    fixture.run();
    QVERIFY(fixture.service.Timer1()->isActive());

    // One line of the file is broken while the bell is waited for.
    const QByteArray good = fixture.machine.readFile(fixture.machine.settingsFile());
    QByteArray damaged = good;
    damaged.replace(from, to);
    // Guards the data rows: if `from` no longer matched what writeSettings() writes, nothing would
    // be replaced and the test would pass on a good file.
    QVERIFY(damaged != good);
    fixture.machine.writeSettingsFile(damaged);
    // Up to the bell's second only, while the sequencer still exists and can be asked about the
    // speakers.
    fixture.runUntil(QTime(7, 30, 0));
    QVERIFY(fixture.service.sequencer());
    // The speakers ring too, as the last good settings said.
    QVERIFY(fixture.service.sequencer()->speakers());
    fixture.runUntil(QTime(7, 30, 15));
    QCOMPARE(takenBack.size(), 1);
    const auto outcome = takenBack.first().first().value<RingOutcome>();
    QCOMPARE(int(outcome.ending), int(RingOutcome::Ending::Finished));
    QCOMPARE(outcome.ringsDone, 3);
    QVERIFY(fixture.service.isWatching());
    QVERIFY(fixture.service.Timer1()->isActive());
    const QStringList settingsLines = ServiceFixture::journal().filter(QRegularExpression(QStringLiteral("^settings")));
    // One line for the whole damage, through the wait and the ring. It also spells out the values
    // being rung with, so the journal shows what was kept.
    QCOMPARE(settingsLines.size(), 1);
    QVERIFY2(settingsLines.first().contains(QStringLiteral("عدد الرنات 3، مدة الرنة 20، الفترة 50، المنفذ COM1، "
                                                           "الرنين عبر السماعات ايضا: نعم")),
             qPrintable(settingsLines.first()));
    // From the third field on is the detail, and the engine holds the same text as its current
    // problem.
    QCOMPARE(fixture.service.engine()->settingsProblem(), settingsLines.first().section(QLatin1Char('|'), 2));

    // Mended: the next reload says so, and the next bell rings as before.
    fixture.machine.writeSettingsFile(good);
    fixture.runUntil(QTime(7, 31, 15));
    QCOMPARE(takenBack.size(), 2);
    QCOMPARE(takenBack.last().first().value<RingOutcome>().ringsDone, 3);
    QVERIFY(ServiceFixture::journal().contains(QStringLiteral("settings|-|عادت قراءة الإعدادات سليمة")));
    // The problem's text is empty exactly when the last reading was good, as it is after the mend.
    QVERIFY(fixture.service.engine()->settingsProblem().isEmpty());
}

void tst_BellService::bellsPassedWhileTheLinkTestHasFailedAreJournalledOnce()
{
    // The device is there but never answers, so the port opens and the link test fails by waiting.
    ServiceFixture fixture(QDateTime(Saturday, QTime(7, 29, 57)), QStringLiteral("virtual:answer=none"));
    fixture.addBell(QStringLiteral("07:30:00"), QStringLiteral("الحصة الأولى"));
    fixture.addBell(QStringLiteral("07:31:00"), QStringLiteral("الحصة الثانية"));
    fixture.addBell(QStringLiteral("07:45:00"), QStringLiteral("الحصة الثالثة"));
    // The place for the time is filled for each comparison, as in passed.arg("07:30:00").
    const QString passed = QStringLiteral("passed|2026-12-19 %1|كان المؤقت متوقفا لفشل اختبار الجهاز");
    fixture.run();
    QVERIFY(!fixture.service.Timer1()->isActive());

    // Each bell is reported as its second goes by, though nothing ticks.
    fixture.runUntil(QTime(7, 30, 2));
    // Timer1 is off after the failed test, so the report has to come from something other than the
    // ticks.
    QCOMPARE(ServiceFixture::journal().filter(QStringLiteral("passed|")), QStringList { passed.arg("07:30:00") });
    // Stop within the second bell's own second: it will not ring either.
    fixture.runUntil(QTime(7, 31, 0, 500));
    fixture.service.stop();
    QCOMPARE(ServiceFixture::journal().filter(QStringLiteral("passed|")),
             (QStringList { passed.arg("07:30:00"), passed.arg("07:31:00") }));
    QCOMPARE(ServiceFixture::journal().last(), QStringLiteral("stop|-|أغلقت نافذة المؤقت"));
    // Nothing is watched after Stop, so nothing more is said.
    fixture.runUntil(QTime(7, 50, 0));
    QCOMPARE(ServiceFixture::journal().last(), QStringLiteral("stop|-|أغلقت نافذة المؤقت"));
}

using Bells = QList<QPair<QString, QString>>;

void tst_BellService::theNewDaysFirstBellsAreRungOrReported_data()
{
    const QDate friday = Saturday.addDays(-1);
    const QDate sunday = Saturday.addDays(1);
    // The two reasons tell apart a bell that the clock jumped over and one that fell due while
    // another held the port.
    const QString clockStep = QStringLiteral("تجاوزت ساعة الجهاز وقته (تغيير الساعة أو سبات الجهاز)");
    const QString anotherBell = QStringLiteral("كان جرس آخر يقرع أو ينتظر تأكيد الجهاز");
    QTest::addColumn<QDateTime>("start");
    // The table and time of each bell.
    QTest::addColumn<Bells>("bells");
    // Where the clock jumps to at `start` + 5 s (invalid: it does not).
    QTest::addColumn<QDateTime>("jumpTo");
    QTest::addColumn<QDateTime>("until");
    // "event|bell|detail" of each passed or handed over bell, in order.
    QTest::addColumn<QStringList>("expected");

    // At 23:59:55 the clock jumps to 00:00:20 on Sunday. The bells at 23:59:58 and 00:00:05 lie in
    // between and are reported under their own dates; the one at 00:00:30 is still ahead and
    // rings.
    QTest::newRow("the clock moved on over midnight, or the program was held over it")
        << QDateTime(Saturday, QTime(23, 59, 50))
        << Bells { { "sabt", "23:59:58" }, { "ahad", "00:00:05" }, { "ahad", "00:00:30" } }
        << QDateTime(sunday, QTime(0, 0, 20)) << QDateTime(sunday, QTime(0, 0, 45))
        << QStringList { "passed|2026-12-19 23:59:58|" + clockStep, "passed|2026-12-20 00:00:05|" + clockStep,
                         "bell|2026-12-20 00:00:30|x" };
    // No jump: the bell of 23:59:58 rings for 8.25 s, until about 00:00:06, so the one at 00:00:05
    // comes due inside it.
    QTest::newRow("a bell still ringing at midnight")
        << QDateTime(Saturday, QTime(23, 59, 50))
        << Bells { { "sabt", "23:59:58" }, { "ahad", "00:00:05" }, { "ahad", "00:00:30" } } << QDateTime()
        << QDateTime(sunday, QTime(0, 0, 45))
        << QStringList { "bell|2026-12-19 23:59:58|x", "passed|2026-12-20 00:00:05|" + anotherBell,
                         "bell|2026-12-20 00:00:30|x" };
    // The jump runs from Friday 23:00:05 to Sunday 08:00, so a whole day's table lies between and
    // its bell has to be named too, ahead of Sunday's.
    QTest::newRow("asleep through a whole day")
        << QDateTime(friday, QTime(23, 0, 0))
        << Bells { { "sabt", "07:30:00" }, { "ahad", "07:30:00" }, { "ahad", "08:15:00" } }
        << QDateTime(sunday, QTime(8, 0, 0)) << QDateTime(sunday, QTime(8, 15, 15))
        << QStringList { "passed|2026-12-19 07:30:00|" + clockStep, "passed|2026-12-20 07:30:00|" + clockStep,
                         "bell|2026-12-20 08:15:00|x" };
}

void tst_BellService::theNewDaysFirstBellsAreRungOrReported()
{
    QFETCH(QDateTime, start);
    // The alias lets the type pass as one macro argument; written out, the comma inside the pair
    // would split it.
    QFETCH(Bells, bells);
    QFETCH(QDateTime, jumpTo);
    QFETCH(QDateTime, until);
    QFETCH(QStringList, expected);
    ServiceFixture fixture(start);
    for (const auto& [table, time] : bells)
        fixture.addBell(time, QStringLiteral("x"), table);
    fixture.run();
    QVERIFY(fixture.service.Timer1()->isActive());
    // Five seconds of ordinary watching come first, so that the jump meets a service already
    // running. Then the clock alone is moved, and the next tick finds the difference.
    if (jumpTo.isValid()) {
        fixture.runUntil(start.addSecs(5).time(), start.date());
        fixture.clock.set(jumpTo);
    }
    fixture.runUntil(until.time(), until.date());
    // Passed and handed over bells are kept together in the journal's order, so a report written
    // too late, after the next bell, fails as well.
    QCOMPARE(ServiceFixture::journal().filter(QRegularExpression(QStringLiteral("^(passed|bell)\\|"))), expected);
}

void tst_BellService::theClockSetBackOverMidnightRingsTheEarlierDay()
{
    const QDate sunday = Saturday.addDays(1);
    // Ten seconds into Sunday, so the first list is Sunday's, and stepping back twenty seconds
    // returns to the day before.
    ServiceFixture fixture(QDateTime(sunday, QTime(0, 0, 10)));
    fixture.addBell(QStringLiteral("23:59:55"), QStringLiteral("saturday"), QStringLiteral("sabt"));
    fixture.addBell(QStringLiteral("07:30:00"), QStringLiteral("sunday"), QStringLiteral("ahad"));
    QSignalSpy handedOver(&fixture.service, &BellService::bellHandedOver);
    fixture.run();
    QCOMPARE(fixture.service.engine()->runList().RunMessages(1), QStringLiteral("sunday"));
    fixture.clock.set(QDateTime(Saturday, QTime(23, 59, 50)));
    // One second past Saturday's bell, which came from a table that was not loaded when the
    // service started.
    fixture.runUntil(QTime(23, 59, 56), Saturday);
    QCOMPARE(handedOver.size(), 1);
    QCOMPARE(handedOver.first().first().value<Bell>().date, Saturday);
    QCOMPARE(handedOver.first().first().value<Bell>().message, QStringLiteral("saturday"));
    // Sunday comes again and its bells with it.
    fixture.runUntil(QTime(7, 30, 1), sunday);
    QCOMPARE(handedOver.size(), 2);
    QCOMPARE(handedOver.last().first().value<Bell>().message, QStringLiteral("sunday"));
    // Stepping back skips nothing, so no bell may be called passed.
    QVERIFY(ServiceFixture::journal().filter(QStringLiteral("passed|")).isEmpty());
}

void tst_BellService::aBellByHandIsNoTimetableBellAfterAStepBack()
{
    ServiceFixture fixture(QDateTime(Saturday, QTime(7, 39, 57)));
    fixture.addBell(QStringLiteral("07:30:00"), QStringLiteral("الحصة الأولى"));
    fixture.addBell(QStringLiteral("07:45:00"), QStringLiteral("الحصة الثانية"));
    QSignalSpy handedOver(&fixture.service, &BellService::bellHandedOver);
    fixture.run();
    // An empty answer means the bell by hand was accepted.
    QCOMPARE(fixture.service.ringNow(QStringLiteral("تدريب")), QString());
    fixture.runUntil(QTime(7, 40, 15));
    QCOMPARE(handedOver.size(), 1);
    // The ring at 07:40 leaves the day's memory empty. Had it been noted there, the 07:30 bell
    // would count as rung after the step back below.
    QVERIFY(fixture.service.engine()->rungThrough(Saturday).isEmpty());
    // The clock is set back before the timetable's first bell: it rings.
    fixture.clock.set(QDateTime(Saturday, QTime(7, 29, 50)));
    fixture.runUntil(QTime(7, 30, 1));
    QCOMPARE(handedOver.size(), 2);
    QCOMPARE(handedOver.last().first().value<Bell>().time, QStringLiteral("073000"));
}

void tst_BellService::aSignalToEndEndsTheRingFirst_data()
{
    QTest::addColumn<int>("signal");
    // Milliseconds after the bell's second; -1: between bells.
    QTest::addColumn<int>("after");
    QTest::addColumn<QStringList>("lastLines");
    const QString stop = QStringLiteral("stop|-|انتهى البرنامج بالإشارة %1 (إيقاف الجهاز أو الخروج من الجلسة)");
    const QString closed
        = QStringLiteral("closed|2026-12-19 07:30:00|انتهى البرنامج بالإشارة %1 قبل نهاية الجرس، قرعت %2 من 3");
    // Rings begin at 0, 3.6 and 7.2 s and last 1.05 s each, so 300 ms falls in the first; that
    // ring has begun and counts as 1.
    QTest::newRow("SIGTERM during the first ring (shutdown)")
        << int(SIGTERM) << 300 << QStringList { closed.arg("SIGTERM").arg(1), stop.arg("SIGTERM") };
    // Two seconds lie between the first ring's end at 1.05 s and the second's start at 3.6 s, so
    // the count is still 1.
    QTest::newRow("SIGHUP in the gap after the first ring (logoff)")
        << int(SIGHUP) << 2000 << QStringList { closed.arg("SIGHUP").arg(1), stop.arg("SIGHUP") };
    // 7.7 s falls in the third ring, from 7.2 to 8.25 s: all three have begun, yet the bell is
    // closed and not finished.
    QTest::newRow("SIGINT during the last ring")
        << int(SIGINT) << 7700 << QStringList { closed.arg("SIGINT").arg(3), stop.arg("SIGINT") };
    QTest::newRow("SIGTERM between bells")
        << int(SIGTERM) << -1 << QStringList { "finish|2026-12-19 07:30:00|قرعت 3 من 3", stop.arg("SIGTERM") };
}

void tst_BellService::aSignalToEndEndsTheRingFirst()
{
    QFETCH(int, signal);
    QFETCH(int, after);
    QFETCH(QStringList, lastLines);
    ServiceFixture fixture;
    fixture.addBell(QStringLiteral("07:30:00"), QStringLiteral("الحصة الأولى"));
    // The handlers have to be installed before the signal is raised; the default action would end
    // the test program.
    QVERIFY(fixture.service.endOnTerminationSignals());
    QSignalSpy terminated(&fixture.service, &BellService::terminated);
    fixture.run();
    // Between bells means 20 seconds past the bell, when its rings are over.
    fixture.runUntil(after < 0 ? QTime(7, 30, 20) : QTime(7, 30, 0).addMSecs(after));
    QCOMPARE(bool(fixture.service.sequencer()), after >= 0);

    // raise() returns only after the handler has run, so the pipe already holds the signal when
    // events are handled next.
    QCOMPARE(::raise(signal), 0);
    // The handler has written into the pipe; the event loop reads it at once.
    QCoreApplication::processEvents();
    QCOMPARE(terminated.size(), 1);
    QCOMPARE(terminated.first().first().toInt(), signal);
    QVERIFY(!fixture.service.isWatching());
    QVERIFY(!fixture.service.sequencer());
    QVERIFY(!fixture.service.MSCom1()->PortOpen());
    // The order is the rule: first how the bell ended, then that the program stops.
    QCOMPARE(ServiceFixture::journal().mid(ServiceFixture::journal().size() - 2), lastLines);
    // The ring line is back up before the port closes, and the port is not opened again.
    const QStringList events = TestMachine::traceEvents(fixture.tracePath());
    QCOMPARE(events.last(), QStringLiteral("close"));
    // The later of the last DTR 1 and the last DTR 0 is the state the line was left in. Left at 0,
    // it would not be the raised line a bell ends with.
    const int dtr = std::max(events.lastIndexOf(QStringLiteral("DTR 1")), events.lastIndexOf(QStringLiteral("DTR 0")));
    QCOMPARE(events.at(dtr), QStringLiteral("DTR 1"));
    // Nothing rings after it.
    fixture.runUntil(QTime(7, 31, 0));
    // The trace has not grown in the meantime, so the port was neither opened nor touched after
    // the signal.
    QCOMPARE(TestMachine::traceEvents(fixture.tracePath()).size(), events.size());
}

void tst_BellService::aChangedPortMappingIsTestedBeforeTheNextBell_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("why");
    // Two kinds of port that cannot be opened: a device path that is absent and a virtual device
    // refused its trace file. In both the journal has to carry the reason.
    QTest::newRow("a serial device that is not there") << "/dev/ttyUSB9"
                                                       << "/dev/ttyUSB9";
    QTest::newRow("a virtual device whose trace cannot be written")
        << "virtual:trace=/nonexistent/zorvat/trace.log"
        << "تعذر فتح ملف التتبع /nonexistent/zorvat/trace.log";
}

void tst_BellService::aChangedPortMappingIsTestedBeforeTheNextBell()
{
    QFETCH(QString, device);
    QFETCH(QString, why);
    ServiceFixture fixture(QDateTime(Saturday, QTime(7, 29, 50)));
    fixture.addBell(QStringLiteral("07:30:00"), QStringLiteral("الحصة الأولى"));
    QSignalSpy handedOver(&fixture.service, &BellService::bellHandedOver);
    fixture.run();
    QVERIFY(fixture.service.Timer1()->isActive());
    // The mapping of COM1 is changed while watching.
    TestMachine::mapPort(1, device);
    // Five seconds before the bell, time enough for the change to be seen and the new port tried.
    fixture.runUntil(QTime(7, 29, 55));
    const QStringList journal = ServiceFixture::journal();
    // Exactly one such line: the changed mapping starts one new test and not one per tick.
    QVERIFY2(journal.filter(QStringLiteral("link-test|-|تغير جهاز المنفذ COM1 في الإعدادات")).size() == 1,
             qPrintable(journal.join('\n')));
    QVERIFY2(journal.last().startsWith(QStringLiteral("link-test|-|لم يرد الجهاز على COM1"))
                 && journal.last().contains(why),
             qPrintable(journal.last()));
    QVERIFY(!fixture.service.Timer1()->isActive());
    // Nothing rings on a port that cannot be opened; the bell is named as it passes.
    fixture.runUntil(QTime(7, 30, 2));
    QCOMPARE(handedOver.size(), 0);
    QCOMPARE(ServiceFixture::journal().last(),
             QStringLiteral("passed|2026-12-19 07:30:00|كان المؤقت متوقفا لفشل اختبار الجهاز"));
}

void tst_BellService::aPortThatCannotBeOpenedAtTheBellIsSaidAtOnce()
{
    ServiceFixture fixture;
    fixture.addBell(QStringLiteral("07:30:00"), QStringLiteral("الحصة الأولى"));
    // Ten seconds after the first, so that it comes due after the failed bell has been given back.
    fixture.addBell(QStringLiteral("07:30:10"), QStringLiteral("الحصة الثانية"));
    QSignalSpy takenBack(&fixture.service, &BellService::bellTakenBack);
    fixture.run();
    // The mapping changes in the last moment before the bell.
    fixture.runUntil(QTime(7, 29, 59, 999));
    TestMachine::mapPort(1, QStringLiteral("virtual:trace=/nonexistent/zorvat/trace.log"));
    // This single millisecond reaches the bell's second, and the checks that follow hold with no
    // further time passed.
    fixture.timeline.advance(1);
    // Said at once, with why; not after the wait for a confirmation that cannot come.
    QCOMPARE(takenBack.size(), 1);
    const auto outcome = takenBack.first().first().value<RingOutcome>();
    QCOMPARE(int(outcome.ending), int(RingOutcome::Ending::PortNotOpened));
    QVERIFY2(outcome.problem.contains(QStringLiteral("/nonexistent/zorvat/trace.log")), qPrintable(outcome.problem));
    QVERIFY(ServiceFixture::journal().contains(
        QStringLiteral("not-confirmed|2026-12-19 07:30:00|تعذر فتح منفذ الجرس فلم يقرع: ") + outcome.problem));
    // The text for the user and the journal's line carry the same reason, so either is enough to
    // find the cause.
    QVERIFY(BellService::portNotOpenedText(QStringLiteral("073000"), outcome.problem).contains(outcome.problem));
    // The link is tested again before the next bell, which is named as it passes.
    fixture.runUntil(QTime(7, 30, 12));
    // Still 1: the second bell was not handed over, since the repeated link test had failed and
    // stopped the ticks.
    QCOMPARE(takenBack.size(), 1);
    QVERIFY(!fixture.service.Timer1()->isActive());
    QCOMPARE(ServiceFixture::journal().last(),
             QStringLiteral("passed|2026-12-19 07:30:10|كان المؤقت متوقفا لفشل اختبار الجهاز"));
}

void tst_BellService::bellsFallenWhileTheProgramWasNotRunningAreReportedAtStart_data()
{
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<QStringList>("reported");
    const QByteArray friday = "2026-12-18 15:00:00.120\tstop\t-\tأغلقت نافذة المؤقت\n";
    // The last sign of life is the bell at 07:00:00 on Saturday. It rang and is not reported, nor
    // is the earlier 06:30; those of 07:30 and 08:15 fell afterwards.
    QTest::newRow("a crash in the morning") << QByteArray(friday
                                                          + "2026-12-19 06:55:00.010\tstart\t-\tفتحت نافذة المؤقت\n"
                                                            "2026-12-19 07:00:00.004\tbell\t07:00:00\tx\n")
                                            << QStringList { "07:30:00", "08:15:00" };
    // The last line is from Friday afternoon, so Saturday's four bells before the start are all
    // reported.
    QTest::newRow("a power cut the day before")
        << friday << QStringList { "06:30:00", "07:00:00", "07:30:00", "08:15:00" };
    // With no journal there is no moment to count from, so nothing is called missed.
    QTest::newRow("never run before") << QByteArray() << QStringList {};
}

void tst_BellService::bellsFallenWhileTheProgramWasNotRunningAreReportedAtStart()
{
    QFETCH(QByteArray, journal);
    QFETCH(QStringList, reported);
    // The program starts 0.4 s into the second of the 09:00 bell. That bell is not reported in any
    // row, and 09:30 is still ahead.
    ServiceFixture fixture(QDateTime(Saturday, QTime(9, 0, 0, 400)));
    for (const char* time : { "06:30:00", "07:00:00", "07:30:00", "08:15:00", "09:00:00", "09:30:00" })
        fixture.addBell(QLatin1String(time), QStringLiteral("x"));
    if (!journal.isEmpty()) {
        // The file is closed at the end of this block, so the service reads the lines complete.
        QFile file(BellJournal::filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(journal);
    }
    // Called without run(): the search needs the journal and the timetable, not a watch.
    fixture.service.reportDowntime();
    QStringList expected;
    for (const QString& time : reported)
        expected.append(QStringLiteral("passed|2026-12-19 %1|لم يكن البرنامج يعمل").arg(time));
    QCOMPARE(ServiceFixture::journal().filter(QStringLiteral("passed|")), expected);
    const QString note = fixture.service.takeDowntimeNote();
    // The note for the user is empty exactly when no bell was reported.
    QCOMPARE(note.isEmpty(), reported.isEmpty());
    for (const QString& time : reported)
        QVERIFY2(note.contains(time), qPrintable(note));
    // Taking the note also clears it, so the same bells are not shown twice.
    QVERIFY(fixture.service.takeDowntimeNote().isEmpty());
    // Looked for once only.
    fixture.service.reportDowntime();
    QCOMPARE(ServiceFixture::journal().filter(QStringLiteral("passed|")), expected);
}

QTEST_GUILESS_MAIN(tst_BellService)
#include "tst_BellService.moc"
