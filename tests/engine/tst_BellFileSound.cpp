/*
 * Drives the real bell service through a bell that has a sound file, with scheduling on virtual
 * time and the sound itself on real time. The fixture writes a database and settings, starts the
 * service and moves a test clock; the tests then compare three witnesses: the service's signals,
 * the journal file and what the recorder heard. Bells and files have to be in place before the
 * clock reaches the bell's second. Virtual time moves only when a test advances it, so waits for
 * the sound server can take as long as they need without a bell falling due.
 */
#include "engine/BellService.h"

#include "engine/BellEngine.h"
#include "engine/BellJournal.h"
#include "engine/BellPlayer.h"
#include "engine/BellSound.h"
#include "engine/SchoolSounds.h"
#include "engine/VirtualBellDevice.h"
#include "schedule/BellSoundStore.h"
#include "schedule/Clock.h"
#include "schedule/ScheduleStore.h"
#include "settings/Settings.h"
#include "tests/support/ManualTimeline.h"
#include "tests/support/SoundRecorder.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestMachine.h"
#include "tests/support/TestWave.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace {
// The date has to be a Saturday: bells are written to the table `sabt`, and SelectToday() picks
// the day's table from the test clock.
const QDate Saturday(2026, 12, 19);
constexpr qint16 SaturdaySlot = 6;
// The sound server's answers come from another process.
constexpr int WaitMilliseconds = 10000;
// A fifth of a second counted in samples, the stretch of silence asked for after a file's end.
constexpr qsizetype Fifth = SoundRecorder::SampleRate / 5;
// Three rings of 21 and 51 ticks of 50 ms.
const QTime RingsOver(7, 30, 15);

using Kind = BellSoundStore::Kind;

// The bell service on a machine of the test's own, COM1 on the virtual bell device with its
// trace, the test clock and every timer on virtual time; the school's files played through the
// null sink of the test's sound server, which a recorder listens to.
class FileFixture
{
public:
    // The clock starts three seconds before the 07:30:00 bell, and run() spends the link test's
    // wait out of them. The service is constructed before this body, so the settings and the
    // schedule are set up after it exists but before it runs.
    FileFixture()
        : clock(QDateTime(Saturday, QTime(7, 29, 57)))
        , timeline(&clock)
    {
        // The order matters from here: database and settings file first, then the objects that
        // work from them, and the connection suffix before the connection is opened.
        machine.createDatabase();
        machine.writeSettingsFile(QStringLiteral("[Software\\Zorvat]\n\"Test\"=\"ddd\"\n\"star1\"=\"True\"\n"
                                                 "\"comm\"=\"1\"\n\"adad\"=\"3\"\n\"modh\"=\"20\"\n\"ftrh\"=\"50\"\n"
                                                 "\n[Software\\Zorvat\\Ports]\n\"COM1\"=\"virtual:trace=%1\"\n")
                                      .arg(tracePath())
                                      .toUtf8());
        Settings::Registry = std::make_unique<clsRegistry>();
        Settings::refreshCopies();
        ScheduleStore::CreateDayRecordsets();
        ScheduleStore::ConnectionSuffix = QStringLiteral(";");
        ScheduleStore::FillNoTimesMessages();
        ScheduleStore::OpenScheduleConnection();
        ScheduleStore::SelectToday();
        // The tests write their files straight into this folder, and opening a file for writing
        // does not create its folder.
        QDir().mkpath(SchoolSounds::folder());
    }

    // Settings, schedule store, sound files and supply switches are static state that outlives the
    // fixture, so the next data row would begin with this row's values. The body runs before the
    // members are destroyed, while machine, clock and service still exist.
    ~FileFixture()
    {
        ScheduleStore::release();
        Settings::reset();
        BellSound::forgetFiles();
        VirtualBellDevice::forgetSupplySwitches();
    }

    QString tracePath() const { return machine.machineDir() + QStringLiteral("/trace.log"); }

    // A bell of Saturday's table at `time`, with its sound.
    void addBell(int sequence, const QString& time, Kind kind = Kind::Bell, const QString& file = {}) const
    {
        // An UPDATE, so a row with this sequence has to be in the table already; with no such row
        // nothing would change and no bell would ring. addBell(1, "07:30:00") sets ta3 to 07:30:00
        // and sw2 to "جرس 1", the name later looked for in the journal.
        machine.execSql(QStringLiteral("UPDATE sabt SET ta3='%2', sw2='جرس %1' WHERE sw1=%1").arg(sequence).arg(time));
        if (kind == Kind::Bell)
            return;
        // setChoice() answers with the reason for a refusal, and an empty text means stored. A
        // refusal ends the test program, since going on would test a bell without its file.
        const QString refusal = BellSoundStore(*ScheduleStore::ScheduleConnection)
                                    .setChoice(BellTable::day(SaturdaySlot), sequence, { kind, file });
        if (!refusal.isEmpty())
            qFatal("cannot store the sound: %s", qPrintable(refusal));
    }

    // Ends with the link test decided: pending events are handled, the wait is passed on virtual
    // time, and what the timers queued is handled too.
    void run()
    {
        service.run();
        QCoreApplication::processEvents();
        timeline.advance(BellService::LinkTestWaitMilliseconds);
        QCoreApplication::processEvents();
    }

    // Moves forward only. A time already reached leaves the clock alone and merely handles pending
    // events, so calls can follow each other without working out what the earlier ones used up.
    void runUntil(const QTime& time)
    {
        const qint64 ms = Clock::currentDateTime().msecsTo(QDateTime(Saturday, time));
        if (ms > 0)
            timeline.advance(ms);
        QCoreApplication::processEvents();
    }

    // The journal's lines as "event|bell|detail".
    static QStringList journal()
    {
        // A journal that does not exist yet reads as an empty list, not as a failure.
        QFile file(BellJournal::filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QByteArray& line : file.readAll().split('\n')) {
            // Section 1 onwards drops the time of writing, which the tests do not compare:
            // "2026-12-19 07:30:00.004, bell, 2026-12-19 07:30:00, x", with tabs between, becomes
            // "bell|2026-12-19 07:30:00|x".
            if (!line.isEmpty())
                lines.append(QString::fromUtf8(line).section(QLatin1Char('\t'), 1).replace(QLatin1Char('\t'), '|'));
        }
        return lines;
    }

    // The rings the device confirmed, as the journal has them.
    static int ringStarts()
    {
        const QStringList lines = journal();
        return int(std::count_if(lines.begin(), lines.end(),
                                 [](const QString& line) { return line.startsWith(QLatin1String("ring|")); }));
    }

    // The order is part of the set-up: the timeline takes the clock's address, and the service
    // comes last so that it is destroyed before the machine, clock and timeline it runs on.
    TestMachine machine;
    TestClock clock;
    ManualTimeline timeline;
    BellService service;
};
} // namespace

// A bell's school file through the bell service: after the rings or in their place, heard from
// the speakers, the bell taken back at its end; the bell in its place when the file cannot play;
// a bell due while it plays passed as one due during a ring.
class tst_BellFileSound : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void aFilePlaysAfterTheRingsOrInTheirPlace_data();
    void aFilePlaysAfterTheRingsOrInTheirPlace();
    void aFileThatCannotPlayRingsTheBell_data();
    void aFileThatCannotPlayRingsTheBell();
    void aBellDueWhileTheFilePlaysIsPassed();
};

void tst_BellFileSound::initTestCase()
{
    // When this fails, QtTest runs none of the test functions, so a missing sound output shows up
    // here and not as a file that failed to play.
    QTRY_VERIFY_WITH_TIMEOUT(BellPlayer::outputPresent(), WaitMilliseconds);
}

void tst_BellFileSound::aFilePlaysAfterTheRingsOrInTheirPlace_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("rings");

    // The last column is both the rings expected in the journal and the outcome's ringsDone; the
    // file alone expects 0.
    QTest::newRow("the rings, then the file") << int(Kind::BellThenFile) << 3;
    QTest::newRow("the file alone") << int(Kind::File) << 0;
}

void tst_BellFileSound::aFilePlaysAfterTheRingsOrInTheirPlace()
{
    QFETCH(int, kind);
    QFETCH(int, rings);
    FileFixture fixture;
    QVERIFY(writeTestWave(SchoolSounds::pathOf(QStringLiteral("النشيد.wav")), 1.0));
    fixture.addBell(1, QStringLiteral("07:30:00"), Kind(kind), QStringLiteral("النشيد.wav"));
    QSignalSpy playing(&fixture.service, &BellServiceView::filePlaying);
    QSignalSpy fileEnded(&fixture.service, &BellServiceView::fileEnded);
    QSignalSpy ended(&fixture.service, &BellServiceView::bellEnded);
    SoundRecorder recorder;
    QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
    // The recorder has to be receiving before virtual time moves, or the start of the file could
    // be over before anything listens.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.samples() > 0, WaitMilliseconds);
    fixture.run();

    // The file starts once the rings are over (at once when it plays alone).
    fixture.runUntil(QTime(7, 30, 0));
    // Steps of one tick stop the clock within 50 ms of the file's start, so that the later advance
    // by 1000 ms lands on its end. The bound at RingsOver makes a file that never starts fail the
    // checks below instead of looping for ever.
    while (playing.isEmpty() && Clock::currentTime() < RingsOver)
        fixture.timeline.advance(50);
    QCOMPARE(fixture.ringStarts(), rings);
    QCOMPARE(playing.size(), 1);
    QCOMPARE(playing.first().at(0).toString(), QStringLiteral("النشيد.wav"));
    // The signal's second argument is the length in milliseconds; the wave was written one second
    // long.
    QVERIFY(qAbs(playing.first().at(1).toLongLong() - 1000) < 50);
    // The rings are over, yet the bell is not: it lasts until the file has ended.
    QVERIFY(ended.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(recorder.soundFrom(0), WaitMilliseconds);

    // The bell is over at the file's end, and the speakers are quiet.
    fixture.timeline.advance(1000);
    QCOMPARE(fileEnded.size(), 1);
    QCOMPARE(ended.size(), 1);
    const auto outcome = ended.first().first().value<RingOutcome>();
    QCOMPARE(int(outcome.ending), int(RingOutcome::Ending::Finished));
    QCOMPARE(outcome.ringsDone, rings);
    QVERIFY(outcome.soundProblem.isEmpty());
    QVERIFY(fixture.service.Timer1()->isActive());
    const qsizetype afterEnd = recorder.samples();
    // Two fifths of fresh samples are awaited and only the last fifth is judged, which leaves room
    // for sound still on its way when the file ended.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.samples() > afterEnd + 2 * Fifth, WaitMilliseconds);
    QVERIFY(recorder.silentAtEnd(Fifth));

    // The journal names the file, after the rings.
    const QStringList journal = FileFixture::journal();
    const qsizetype played
        = journal.indexOf(QStringLiteral("sound|2026-12-19 07:30:00|يشغَّل الملف «النشيد.wav» (0:01)"));
    // A missing line gives -1. Asking for more than 0 also makes `played - 1` a valid index below.
    QVERIFY2(played > 0, qPrintable(journal.join(QLatin1Char('\n'))));
    // One arg() fills both places: "قرعت 3 من 3" after the rings, "قرعت 0 من 0" for the file
    // alone.
    QCOMPARE(journal.at(played + 1), QStringLiteral("finish|2026-12-19 07:30:00|قرعت %1 من %1").arg(rings));
    if (rings > 0)
        QVERIFY(journal.at(played - 1).startsWith(QStringLiteral("ring|2026-12-19 07:30:00|الرنة 3 من 3")));
}

void tst_BellFileSound::aFileThatCannotPlayRingsTheBell_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("why");

    QTest::newRow("missing") << QByteArray() << QStringLiteral("الملف غير موجود في مجلد أصوات المدرسة");
    // QByteArrayLiteral keeps the zero bytes inside the text, where a plain C string would end at
    // the first. The start looks like a wave file, so the failure comes from the contents and not
    // from an absent file.
    QTest::newRow("damaged") << QByteArrayLiteral("RIFF\x10\0\0\0WAVEnot a sound at all")
                             << QStringLiteral("تعذر فتح الملف أو قراءة صوته");
}

void tst_BellFileSound::aFileThatCannotPlayRingsTheBell()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, why);
    FileFixture fixture;
    if (!contents.isEmpty()) {
        // The QFile lives in this block only; leaving it flushes and closes the file before the
        // service looks at it.
        QFile file(SchoolSounds::pathOf(QStringLiteral("announcement.wav")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    // The bell asks for the file alone, so the three rings counted below can only be the
    // replacement.
    fixture.addBell(1, QStringLiteral("07:30:00"), Kind::File, QStringLiteral("announcement.wav"));
    QSignalSpy playing(&fixture.service, &BellServiceView::filePlaying);
    QSignalSpy ended(&fixture.service, &BellServiceView::bellEnded);
    fixture.run();

    fixture.runUntil(RingsOver);
    QVERIFY(playing.isEmpty());
    QCOMPARE(fixture.ringStarts(), 3);
    QCOMPARE(ended.size(), 1);
    const QString said
        = QStringLiteral("لم يشغَّل ملف الصوت «announcement.wav» لجرس 07:30:00 (%1)، فقُرع الجرس بدلًا منه.").arg(why);
    QCOMPARE(ended.first().first().value<RingOutcome>().soundProblem, said);
    const QStringList journal = FileFixture::journal();
    const qsizetype bell = journal.indexOf(QStringLiteral("bell|2026-12-19 07:30:00|جرس 1"));
    QVERIFY2(bell > 0, qPrintable(journal.join(QLatin1Char('\n'))));
    // The reason stands directly after the bell's line, ahead of the first ring.
    QCOMPARE(journal.at(bell + 1), QStringLiteral("sound|2026-12-19 07:30:00|") + said);
    QCOMPARE(journal.last(), QStringLiteral("finish|2026-12-19 07:30:00|قرعت 3 من 3"));
}

void tst_BellFileSound::aBellDueWhileTheFilePlaysIsPassed()
{
    FileFixture fixture;
    // Three seconds of sound from 07:30:00 last until 07:30:03, so the bell of 07:30:02 falls
    // inside them and that of 07:31:00 well after.
    QVERIFY(writeTestWave(SchoolSounds::pathOf(QStringLiteral("long.wav")), 3.0));
    fixture.addBell(1, QStringLiteral("07:30:00"), Kind::File, QStringLiteral("long.wav"));
    fixture.addBell(2, QStringLiteral("07:30:02"));
    fixture.addBell(3, QStringLiteral("07:31:00"));
    QSignalSpy passed(&fixture.service, &BellServiceView::bellPassed);
    QSignalSpy ended(&fixture.service, &BellServiceView::bellEnded);
    fixture.run();

    fixture.runUntil(QTime(7, 30, 2, 500));
    QVERIFY(ended.isEmpty());
    // Half a second past its time the second bell is still unreported; it is passed only once the
    // first has ended.
    QVERIFY(passed.isEmpty());
    fixture.runUntil(QTime(7, 30, 4));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(passed.size(), 1);
    QCOMPARE(passed.first().at(0).value<Bell>().time, QStringLiteral("073002"));
    QCOMPARE(passed.first().at(1).value<BellEngine::PassReason>(), BellEngine::PassReason::BellInProgress);
    // Entry 1 is the next bell to ring: the passed one has left the list and the third is
    // untouched.
    QCOMPARE(fixture.service.engine()->runList().RunTimes(1), QStringLiteral("073100"));
}

QTEST_GUILESS_MAIN(tst_BellFileSound)
#include "tst_BellFileSound.moc"
