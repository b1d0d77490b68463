/*
 * Runs the program's start, Module1::Main, against a throwaway machine and a fixed clock, and
 * checks the status, the window asked for, the messages and the files left behind. A test prepares
 * the settings file, lock, account or database first, since Main reads them as it runs.
 * RecordingWindows stands in for the real windows in all but one test. Main keeps its results in
 * static members of Module1, ScheduleStore and Settings, so Module1::Reset() has to come between
 * two starts in one test, and cleanup() calls it after the last.
 */
#include "schedule/DaySlots.h"
#include "schedule/ScheduleStore.h"
#include "settings/Account.h"
#include "settings/AutostartFolder.h"
#include "settings/RegistryFile.h"
#include "settings/RegistryStore.h"
#include "settings/Settings.h"
#include "settings_ui/AppWindows.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"
#include "startup/StartWindows.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestMachine.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTabWidget>
#include <QTest>

namespace {
// Records which window a start path asked for, and the day slot it had selected by then.
class RecordingWindows : public StartWindows
{
public:
    void showSettingsWindow() override { shown.append(QStringLiteral("Form1:%1").arg(ScheduleStore::DaySlot)); }
    void showTimerWindow() override { shown.append(QStringLiteral("Form2:%1").arg(ScheduleStore::DaySlot)); }
    QStringList shown;
};

// The day decides the slot a normal start selects, so the clock is pinned; with the real date the
// expected "Form1:6" would hold on one day of the week.
const QDateTime Saturday(QDate(2026, 12, 19), QTime(6, 45));
const int SaturdaySlot = 6;

// Settings of a machine that has had its first run: the marker Test is there, and no ring value is
// missing. A null star1Line leaves the star1 value out, while a line such as "star1"="" stores an
// empty text, and the two are separate cases. modh is a number value (hexadecimal f, so 15) and
// ftrh an empty text, which covers both kinds of reading.
QByteArray settingsFile(const QString& star1Line)
{
    QByteArray content = "[Software\\Zorvat]\n\"Test\"=\"ddd\"\n\"comm\"=\"2\"\n\"adad\"=\"4\"\n"
                         "\"modh\"=dword:0000000f\n\"ftrh\"=\"\"\n";
    if (!star1Line.isNull())
        content += star1Line.toUtf8() + '\n';
    return content;
}

// Hidden top-level widgets, such as the closed popups of combo boxes, are left out, so the list
// holds what a user would see.
QStringList topLevelNames()
{
    QStringList names;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            names.append(widget->objectName());
    }
    return names;
}
} // namespace

class tst_Module1 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstRunWritesTheDefaultsAndOpensTheOptionsTab();
    void firstRunCountsAnEmptyOrZeroMarker_data();
    void firstRunCountsAnEmptyOrZeroMarker();
    void normalStartChoosesTheWindowByStar1_data();
    void normalStartChoosesTheWindowByStar1();
    void normalStartFillsTheSettingsCopies();
    void realWindowsOpenOnTheSelectedTab();
    void dateTextsAreGregorianThenHijri_data();
    void dateTextsAreGregorianThenHijri();
    void secondInstanceIsRefusedWithoutTouchingAnything();
    void staleLockOfACrashedInstanceDoesNotBlock();
    void firstRunStoppedBetweenTwoWritesIsDoneAgainInFull_data();
    void firstRunStoppedBetweenTwoWritesIsDoneAgainInFull();
    void firstRunThatCannotWriteTheAutostartEntryWritesNothing();
    void emptySettingsFileOfASetUpMachineIsReported_data();
    void emptySettingsFileOfASetUpMachineIsReported();
    void aSourceBuildIsToldTheRepairScriptOfItsTree();
    void missingRingValuesAreFilledAndReportedOnce_data();
    void missingRingValuesAreFilledAndReportedOnce();
    void settingsFileWithAnyLineEndsStartsNormally_data();
    void settingsFileWithAnyLineEndsStartsNormally();
    void damagedSettingsFileStopsWithoutAFirstRun();
    void missingSettingsFolderStopsWithTheWriteError();
    void anAccountOutsideTheGroupIsToldWhomToAsk();
    void aMemberWhoCannotWriteGetsTheUsualMessage();
    void unusableDatabaseStopsAfterTheEngineText();

private:
    TestMachine* m_machine = nullptr;
    TestClock* m_clock = nullptr;
};

// QtTest calls this before each row of a data-driven test as well, so no row sees the files, clock
// or messages of the one before it.
void tst_Module1::init()
{
    m_machine = new TestMachine;
    m_machine->createDatabase();
    m_clock = new TestClock(Saturday);
    MessageBox::setAnswerInAdvance(true);
}

void tst_Module1::cleanup()
{
    // Popups of combo boxes are top-level widgets too, owned by their windows: delete only
    // the windows, and skip any that an earlier deletion took with it.
    QList<QPointer<QWidget>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->parentWidget())
            windows.append(widget);
    }
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
    // The program's state is dropped after the windows that use it and before the clock and the
    // machine it was started with.
    Module1::Reset();
    delete m_clock;
    delete m_machine;
}

void tst_Module1::firstRunWritesTheDefaultsAndOpensTheOptionsTab()
{
    RecordingWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::Started));
    // Slot 7 is the options tab and no weekday, which is why TodayName stays empty below.
    QCOMPARE(windows.shown, QStringList { QStringLiteral("Form1:7") });
    QVERIFY(ScheduleStore::TodayName.isEmpty());
    QVERIFY(MessageBox::shown().isEmpty());

    RegistryFile file;
    QString problem;
    QVERIFY(RegistryFile::parse(m_machine->readFile(m_machine->settingsFile()), &file, &problem));
    const RegistryFile::Key* key = file.findKey(QStringLiteral("Software\\Zorvat"));
    QVERIFY(key);
    QStringList values;
    for (const auto& value : key->values) {
        QCOMPARE(value.type, RegistryFile::Value::Type::Text);
        values.append(value.name + QLatin1Char('=') + value.text);
    }
    // The marker last: a first run stopped part way is done again in full at the next start.
    QCOMPARE(values, (QStringList { "star1=False", "comm=1", "adad=3", "modh=20", "ftrh=50", "Test=ddd" }));
    QCOMPARE(AutostartFolder::names(), QStringList { QStringLiteral("zorvat") });
    QCOMPARE(AutostartFolder::read(QStringLiteral("zorvat")).value_or(QString()),
             QCoreApplication::applicationFilePath());
    QCOMPARE(Module1::ExePath, QCoreApplication::applicationFilePath());
    // The copies are filled when the settings window loads, not by the first run.
    QVERIFY(Settings::RingCount.isEmpty() && Settings::PortNumber.isEmpty());
    QVERIFY(!Module1::SettingsLoaded);
}

void tst_Module1::firstRunCountsAnEmptyOrZeroMarker_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("no settings file at all is a first run") << QByteArray() << "Form1:7";
    // star1 is True here and would open the timer window on a normal start. The missing marker
    // outweighs it, so the options tab opens instead.
    QTest::newRow("the key without a marker is a first run")
        << QByteArray("[Software\\Zorvat]\n\"star1\"=\"True\"\n") << "Form1:7";
    QTest::newRow("the marker ddd is a normal start")
        << QByteArray("[Software\\Zorvat]\n\"Test\"=\"ddd\"\n") << "Form1:6";
    // A text never equals the number 0, not even the empty text or "0".
    QTest::newRow("an empty marker text is a normal start")
        << QByteArray("[Software\\Zorvat]\n\"Test\"=\"\"\n") << "Form1:6";
    QTest::newRow("a marker text 0 is a normal start")
        << QByteArray("[Software\\Zorvat]\n\"Test\"=\"0\"\n") << "Form1:6";
    // The number 0 is a first run, whose text "ddd" cannot go into the number value: it stops.
    QTest::newRow("a marker holding the number 0 stops the first run")
        << QByteArray("[Software\\Zorvat]\n\"Test\"=dword:00000000\n") << "stops";
}

void tst_Module1::firstRunCountsAnEmptyOrZeroMarker()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, outcome);
    // An empty array means no file at all. A file that exists but is empty is a different case,
    // with tests of its own further down.
    if (!settings.isEmpty())
        m_machine->writeSettingsFile(settings);
    RecordingWindows windows;
    const int status = Module1::Main(windows);
    if (outcome == QLatin1String("stops")) {
        QCOMPARE(status, int(Module1::Failed));
        // value(0) gives an empty request when no message was shown, so the check fails cleanly
        // where first() on an empty list would not be allowed.
        QVERIFY(MessageBox::shown().value(0).text.contains(QStringLiteral("11001")));
        return;
    }
    QCOMPARE(status, int(Module1::Started));
    QCOMPARE(windows.shown, QStringList { outcome });
}

// The comparison with "True" is exact in case and blanks. Anything else, an absent value included,
// leads to the settings window.
void tst_Module1::normalStartChoosesTheWindowByStar1_data()
{
    QTest::addColumn<QString>("star1Line");
    QTest::addColumn<QString>("window");
    QTest::newRow("exactly True opens the timer window") << "\"star1\"=\"True\""
                                                         << "Form2";
    QTest::newRow("lower-case true opens the settings window") << "\"star1\"=\"true\""
                                                               << "Form1";
    QTest::newRow("a leading blank opens the settings window") << "\"star1\"=\" True\""
                                                               << "Form1";
    QTest::newRow("False opens the settings window") << "\"star1\"=\"False\""
                                                     << "Form1";
    QTest::newRow("an empty text opens the settings window") << "\"star1\"=\"\""
                                                             << "Form1";
    QTest::newRow("an absent value opens the settings window") << QString() << "Form1";
}

void tst_Module1::normalStartChoosesTheWindowByStar1()
{
    QFETCH(QString, star1Line);
    QFETCH(QString, window);
    m_machine->writeSettingsFile(settingsFile(star1Line));
    const QByteArray before = m_machine->readFile(m_machine->settingsFile());
    RecordingWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::Started));
    // The window changes with star1 but the slot does not: both windows are asked for with today's
    // slot already selected.
    QCOMPARE(windows.shown, QStringList { QStringLiteral("%1:%2").arg(window).arg(SaturdaySlot) });
    QCOMPARE(ScheduleStore::TodayName, DaySlots::stretchedName(SaturdaySlot));
    QCOMPARE(ScheduleStore::ConnectionSuffix, QStringLiteral(";"));
    QCOMPARE(ScheduleStore::ScheduleConnection->State(), long(Connection::adStateOpen));
    QCOMPARE(ScheduleStore::NoTimesMessages.size(), 7);
    // A normal start reads and never writes.
    QCOMPARE(m_machine->readFile(m_machine->settingsFile()), before);
    // The autostart entry belongs to the first run. A normal start that finds it missing does not
    // put it back.
    QVERIFY(AutostartFolder::names().isEmpty());
}

void tst_Module1::normalStartFillsTheSettingsCopies()
{
    m_machine->writeSettingsFile(settingsFile(QString()));
    RecordingWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::Started));
    // The stored names map to the copies as adad to RingCount, modh to RingLength, ftrh to RingGap
    // and comm to PortNumber. The file's dword:0000000f therefore arrives as "15".
    QCOMPARE(Settings::RingCount, QStringLiteral("4"));
    QCOMPARE(Settings::RingLength, QStringLiteral("15")); // a number value reads as its digits
    QCOMPARE(Settings::RingGap, QString());
    QCOMPARE(Settings::PortNumber, QStringLiteral("2"));
}

// The one test that builds the real windows. It makes two starts: the first finds no settings file
// and is a first run, the second reads a file with the marker and star1 set to True.
void tst_Module1::realWindowsOpenOnTheSelectedTab()
{
    AppWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::Started));
    QCOMPARE(topLevelNames(), QStringList { QStringLiteral("Form1") });
    QWidget* settings = nullptr;
    // Keeps the match while the loop goes on over the other top-level widgets. The name check
    // before it has made sure that a visible Form1 exists, so settings is not null afterwards.
    for (QWidget* widget : QApplication::topLevelWidgets())
        settings = widget->objectName() == QLatin1String("Form1") ? widget : settings;
    QCOMPARE(settings->windowTitle(), QStringLiteral("نافذة الأعدادات"));
    auto* tabs = settings->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    QVERIFY(tabs);
    QCOMPARE(tabs->currentIndex(), 7);
    QCOMPARE(tabs->tabText(7), QStringLiteral("خيارات"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("الجمعة"));
    // The settings window must be gone before the second start, or its name would turn up beside
    // Form2 in the last comparison.
    delete settings;
    Module1::Reset();

    m_machine->writeSettingsFile(settingsFile(QStringLiteral("\"star1\"=\"True\"")));
    QCOMPARE(Module1::Main(windows), int(Module1::Started));
    QCOMPARE(topLevelNames(), QStringList { QStringLiteral("Form2") });
}

void tst_Module1::dateTextsAreGregorianThenHijri_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("shortDate");
    QTest::addColumn<QString>("longDate");
    // Written out by hand, in Umm al-Qura (the reckoning of a store that names none): expected
    // texts made with the program's own calls would pass whatever those calls did.
    QTest::newRow("a Saturday in Rajab") << QDate(2026, 12, 19) << QStringLiteral("١٩\u200f/١٢\u200f/٢٠٢٦")
                                         << QStringLiteral("السبت، ١٠ رجب ١٤٤٨");
    QTest::newRow("a one-digit day and month")
        << QDate(2027, 1, 5) << QStringLiteral("٥\u200f/١\u200f/٢٠٢٧") << QStringLiteral("الثلاثاء، ٢٧ رجب ١٤٤٨");
    QTest::newRow("the first of Shawwal")
        << QDate(2027, 3, 9) << QStringLiteral("٩\u200f/٣\u200f/٢٠٢٧") << QStringLiteral("الثلاثاء، ١ شوال ١٤٤٨");
    QTest::newRow("the second of Shawwal")
        << QDate(2027, 3, 10) << QStringLiteral("١٠\u200f/٣\u200f/٢٠٢٧") << QStringLiteral("الأربعاء، ٢ شوال ١٤٤٨");
}

void tst_Module1::dateTextsAreGregorianThenHijri()
{
    QFETCH(QDate, date);
    // The clock is set before Main, which makes both date texts during the start. The time of day
    // stays at 6:45.
    m_clock->set(QDateTime(date, Saturday.time()));
    RecordingWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::Started));
    QCOMPARE(Module1::locale(), QLocale(QLocale::Arabic, QLocale::SaudiArabia)); // the tests run in the C locale
    // QTEST compares with the named column of the current row, so these columns need no QFETCH.
    QTEST(Module1::TodayDate, "shortDate");
    QTEST(Module1::TodayLongDate, "longDate");
}

void tst_Module1::secondInstanceIsRefusedWithoutTouchingAnything()
{
    // The lock is held by this very process, which is alive, so Main's attempt finds a valid lock.
    // It is released when the test returns, before cleanup() deletes the machine.
    QLockFile running(QDir(m_machine->machineDir()).filePath(QStringLiteral("zorvat.lock")));
    QVERIFY(running.tryLock(0));
    const QByteArray database = m_machine->readFile(m_machine->databaseFile());
    RecordingWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::AlreadyRunning));
    QVERIFY(windows.shown.isEmpty());
    QCOMPARE(MessageBox::shown().size(), 1);
    const MessageBox::Request box = MessageBox::shown().first();
    QCOMPARE(box.text, QStringLiteral("لا يمكن تشغيل اكثر من نسخة للبرنامج, يوجد نسخة اخرى تعمل"));
    QCOMPARE(box.title, Module1::AppTitle);
    QCOMPARE(box.icon, MessageBox::Icon::None);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.reading, MessageBox::Reading::RightToLeft);
    // Nothing of the start may have happened: no settings file was made, the database is byte for
    // byte the same, and the settings were not even opened, as the unset Registry shows. The lock
    // therefore has to be tried before any of these.
    QVERIFY(!QFile::exists(m_machine->settingsFile()));
    QCOMPARE(m_machine->readFile(m_machine->databaseFile()), database);
    QVERIFY(!Settings::Registry);
}

void tst_Module1::staleLockOfACrashedInstanceDoesNotBlock()
{
    // What a crashed instance leaves: a lock naming a process that no longer runs.
    QFile lock(QDir(m_machine->machineDir()).filePath(QStringLiteral("zorvat.lock")));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // The lines are those QLockFile writes: process number, program name, host name. The host must
    // be this one, because a process number says nothing about another machine. 2147483000 is far
    // above the numbers Linux hands out, so no running process can have it by chance.
    lock.write("2147483000\nzorvat\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    RecordingWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::Started));
    QCOMPARE(windows.shown.size(), 1);
}

namespace {
// What a killed process leaves off: nothing after the write where it stopped.
struct Killed
{
};

// The values under the settings key as "name=text", in the file's order.
QStringList storedValues(const TestMachine& machine)
{
    RegistryFile file;
    QString problem;
    if (!RegistryFile::parse(machine.readFile(machine.settingsFile()), &file, &problem))
        return { problem };
    const RegistryFile::Key* key = file.findKey(Settings::Key);
    QStringList values;
    for (const RegistryFile::Value& value : key ? key->values : QVector<RegistryFile::Value>())
        values.append(value.name + QLatin1Char('=') + value.text);
    return values;
}

// In the order of writing, marker last, so that mid(0, n) is exactly what the file holds after the
// first n values.
const QStringList FirstRunValues = { "star1=False", "comm=1", "adad=3", "modh=20", "ftrh=50", "Test=ddd" };
} // namespace

void tst_Module1::firstRunStoppedBetweenTwoWritesIsDoneAgainInFull_data()
{
    QTest::addColumn<int>("writes");
    QTest::addColumn<QStringList>("left");
    // The first run's files, one replaced per write: the settings file for the key and for each
    // value, the autostart entry between comm and adad.
    QTest::newRow("stopped after the key was made") << 1 << QStringList();
    QTest::newRow("stopped after star1") << 2 << FirstRunValues.mid(0, 1);
    QTest::newRow("stopped after comm") << 3 << FirstRunValues.mid(0, 2);
    QTest::newRow("stopped after the autostart entry") << 4 << FirstRunValues.mid(0, 2);
    QTest::newRow("stopped after adad") << 5 << FirstRunValues.mid(0, 3);
    QTest::newRow("stopped after modh") << 6 << FirstRunValues.mid(0, 4);
    QTest::newRow("stopped after ftrh, just before the marker") << 7 << FirstRunValues.mid(0, 5);
}

void tst_Module1::firstRunStoppedBetweenTwoWritesIsDoneAgainInFull()
{
    QFETCH(int, writes);
    QFETCH(QStringList, left);

    int written = 0;
    // The hook runs after a write has reached its file, so the write it counts is kept and the
    // next one is not begun. With writes at 3, the key, star1 and comm are stored when the
    // exception leaves Main.
    RegistryStore::setAfterWrite([&] {
        if (++written == writes)
            throw Killed();
    });
    RecordingWindows stopped;
    QVERIFY_THROWS_EXCEPTION(Killed, Module1::Main(stopped));
    // The hook refers to the locals of this test and must not outlive them. It also has to be out
    // of the way for the two complete starts below.
    RegistryStore::setAfterWrite({});
    QVERIFY(stopped.shown.isEmpty());
    QCOMPARE(storedValues(*m_machine), left);
    Module1::Reset();

    // Without its marker the store is no store a normal start may read: the next start is a first run.
    RecordingWindows next;
    QCOMPARE(Module1::Main(next), int(Module1::Started));
    QCOMPARE(next.shown, QStringList { QStringLiteral("Form1:7") });
    // The repeated run leaves the same list as an undisturbed one: values that were already there
    // are not doubled, and the order stays.
    QCOMPARE(storedValues(*m_machine), FirstRunValues);
    QCOMPARE(AutostartFolder::read(Settings::AutostartValue).value_or(QString()),
             QCoreApplication::applicationFilePath());
    QVERIFY(MessageBox::shown().isEmpty());
    Module1::Reset();

    // Now the marker is stored, so this start is a normal one and opens on the day's tab instead
    // of the options.
    RecordingWindows third;
    QCOMPARE(Module1::Main(third), int(Module1::Started));
    QCOMPARE(third.shown, QStringList { QStringLiteral("Form1:%1").arg(SaturdaySlot) });
}

void tst_Module1::firstRunThatCannotWriteTheAutostartEntryWritesNothing()
{
    // A file where the autostart folder should be: no account could make or change the folder.
    QFile blocker(m_machine->autostartDir());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RecordingWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::Failed));
    QVERIFY(windows.shown.isEmpty());
    QCOMPARE(MessageBox::shown().size(), 1);
    const QString text = MessageBox::shown().first().text;
    QVERIFY2(text.contains(QStringLiteral("11001")) && text.contains(QStringLiteral("zorvat-setup"))
                 && text.contains(m_machine->autostartDir()),
             qPrintable(text));
    // An undisturbed first run stores the key, star1 and comm before it comes to the autostart
    // entry. Finding no settings file here means that the bad folder must not leave such a
    // half-written store behind.
    QVERIFY(!QFileInfo::exists(m_machine->settingsFile()));
}

// An empty settings file alone does not tell a new machine from one that lost its settings. The
// autostart entry does: with it the start stops and reports, without it the file counts as a first
// run. A byte order mark or a bare line end is no content either.
void tst_Module1::emptySettingsFileOfASetUpMachineIsReported_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("autostartEntry");
    QTest::addColumn<QString>("outcome");
    const QByteArray mark = "\xEF\xBB\xBF";
    QTest::newRow("an empty file where the program starts at logon is reported") << QByteArray() << true << "stops";
    QTest::newRow("an empty file and nothing else of the program is a first run") << QByteArray() << false << "Form1:7";
    // What an editor leaves of an emptied file.
    QTest::newRow("a byte order mark alone where the program starts at logon is reported") << mark << true << "stops";
    QTest::newRow("a byte order mark and a line end where the program starts at logon are reported") << mark + "\r\n"
                                                                                                     << true << "stops";
    QTest::newRow("a byte order mark and nothing else of the program is a first run") << mark << false << "Form1:7";
}

void tst_Module1::emptySettingsFileOfASetUpMachineIsReported()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, autostartEntry);
    QFETCH(QString, outcome);
    m_machine->writeSettingsFile(content);
    QString problem;
    // The path differs from the one a first run would write, which is the test program's own. The
    // comparison at the end can thus tell an untouched entry from a rewritten one.
    if (autostartEntry)
        QVERIFY(AutostartFolder::write(Settings::AutostartValue, QStringLiteral("/usr/lib/zorvat/zorvat"), &problem));

    RecordingWindows windows;
    const int status = Module1::Main(windows);
    if (outcome != QLatin1String("stops")) {
        QCOMPARE(status, int(Module1::Started));
        QCOMPARE(windows.shown, QStringList { outcome });
        QCOMPARE(storedValues(*m_machine), FirstRunValues);
        return;
    }
    QCOMPARE(status, int(Module1::Failed));
    QCOMPARE(MessageBox::shown().size(), 1);
    const QString text = MessageBox::shown().first().text;
    QVERIFY2(text.contains(QStringLiteral("11002")) && text.contains(m_machine->settingsFile())
                 && text.contains(QStringLiteral("فارغ")),
             qPrintable(text));
    // The file is left exactly as found, and the next start would report it again instead of
    // taking defaults for the user's settings.
    QCOMPARE(m_machine->readFile(m_machine->settingsFile()), content);
    QCOMPARE(AutostartFolder::read(Settings::AutostartValue).value_or(QString()),
             QStringLiteral("/usr/lib/zorvat/zorvat"));
}

void tst_Module1::aSourceBuildIsToldTheRepairScriptOfItsTree()
{
    // The tests run from the build tree, as a program built from source does: no zorvat-setup
    // stands beside them.
    QVERIFY(!QFileInfo::exists(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zorvat-setup"))));
    m_machine->writeSettingsFile(QByteArray());
    QString problem;
    QVERIFY(AutostartFolder::write(Settings::AutostartValue, QStringLiteral("/usr/lib/zorvat/zorvat"), &problem));

    RecordingWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::Failed));
    const QString text = MessageBox::shown().value(0).text;
    // Takes the word after "sudo " out of the message, up to the next blank, so that the test
    // checks the very command a user would copy.
    const QRegularExpressionMatch command = QRegularExpression(QStringLiteral("sudo (\\S+)")).match(text);
    QVERIFY2(command.hasMatch(), qPrintable(text));
    const QFileInfo script(command.captured(1));
    // The path must be absolute because the reader may be in any folder, and it must lead to an
    // existing script that can be run.
    QVERIFY2(script.isAbsolute() && script.isFile() && script.isExecutable(), qPrintable(text));
    QVERIFY2(script.filePath().endsWith(QStringLiteral("/packaging/zorvat-setup")), qPrintable(text));
}

// Covers stores that have the marker but lack ring values. The start adds each missing one with
// its default and leaves those present alone, so a filled value stands at the end of the stored
// list: with only modh missing, "modh=20" follows "ftrh=9".
void tst_Module1::missingRingValuesAreFilledAndReportedOnce_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("filled");
    QTest::addColumn<QStringList>("stored");
    const QByteArray key = "[Software\\Zorvat]\n\"Test\"=\"ddd\"\n\"star1\"=\"False\"\n";
    QTest::newRow("an older first run stopped after its marker and star1")
        << key << QStringList { "adad", "modh", "ftrh", "comm" }
        << QStringList { "Test=ddd", "star1=False", "adad=3", "modh=20", "ftrh=50", "comm=1" };
    QTest::newRow("one ring value missing")
        << key + "\"comm\"=\"2\"\n\"adad\"=\"4\"\n\"ftrh\"=\"9\"\n"
        << QStringList { "modh" } << QStringList { "Test=ddd", "star1=False", "comm=2", "adad=4", "ftrh=9", "modh=20" };
    // The 300 digits count as unreadable, and the value gets the same default as a missing one.
    // The row therefore ends with the same stored list as the row before it.
    QTest::newRow("a value too long to read is replaced")
        << key + "\"comm\"=\"2\"\n\"adad\"=\"4\"\n\"ftrh\"=\"9\"\n\"modh\"=\"" + QByteArray(300, '7') + "\"\n"
        << QStringList { "modh" } << QStringList { "Test=ddd", "star1=False", "comm=2", "adad=4", "ftrh=9", "modh=20" };
    // The options panel stores what its boxes hold: an empty value is the user's own.
    QTest::newRow("empty values are kept as they are")
        << key + "\"comm\"=\"\"\n\"adad\"=\"\"\n\"modh\"=\"\"\n\"ftrh\"=\"\"\n"
        << QStringList() << QStringList { "Test=ddd", "star1=False", "comm=", "adad=", "modh=", "ftrh=" };
}

void tst_Module1::missingRingValuesAreFilledAndReportedOnce()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, filled);
    QFETCH(QStringList, stored);
    m_machine->writeSettingsFile(settings);

    RecordingWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::Started));
    QCOMPARE(windows.shown, QStringList { QStringLiteral("Form1:%1").arg(SaturdaySlot) });
    QCOMPARE(storedValues(*m_machine), stored);
    // No notice may appear when nothing was filled; otherwise one box names all the filled values
    // together.
    if (filled.isEmpty()) {
        QVERIFY(MessageBox::shown().isEmpty());
    } else {
        QCOMPARE(MessageBox::shown().size(), 1);
        const MessageBox::Request box = MessageBox::shown().first();
        QCOMPARE(box.icon, MessageBox::Icon::Information);
        for (const QString& name : filled)
            QVERIFY2(box.text.contains(QStringLiteral("(%1) = ").arg(name)), qPrintable(box.text));
        QVERIFY2(box.text.contains(m_machine->settingsFile()), qPrintable(box.text));
        // Applies to the row in which adad was filled. It checks that the label, the stored name
        // and the default of 3 stand together in the notice.
        QVERIFY2(box.text.contains(QStringLiteral("عدد مرات التشغيل (adad) = 3")) || !filled.contains("adad"),
                 qPrintable(box.text));
    }
    // The copies hold what is stored now.
    QCOMPARE(Settings::RingLength, stored.filter(QStringLiteral("modh=")).first().mid(5));
    Module1::Reset();
    // The list of shown messages outlasts a start, so the first notice has to be removed before
    // the second start can be checked for silence. By then the values are stored and nothing is
    // left to fill.
    MessageBox::clearShown();

    RecordingWindows again;
    QCOMPARE(Module1::Main(again), int(Module1::Started));
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_Module1::settingsFileWithAnyLineEndsStartsNormally_data()
{
    QTest::addColumn<QByteArray>("settings");
    // The bar stands for the line end and is swapped for the one each row tests. It occurs nowhere
    // else in the text, so the replacement touches line ends alone.
    const QByteArray lines = "; Zorvat|[Software\\Zorvat]|\"Test\"=\"ddd\"|\"star1\"=\"True\"|\"comm\"=\"2\"|"
                             "\"adad\"=\"4\"|\"modh\"=\"15\"|\"ftrh\"=\"9\"|";
    QTest::newRow("lines ending in CR alone") << QByteArray(lines).replace('|', '\r');
    QTest::newRow("lines ending in CRLF") << QByteArray(lines).replace('|', "\r\n");
    // The replacement is done before the +, so the mark is put in front of the finished text.
    QTest::newRow("a byte order mark and LF") << "\xEF\xBB\xBF" + QByteArray(lines).replace('|', '\n');
}

void tst_Module1::settingsFileWithAnyLineEndsStartsNormally()
{
    QFETCH(QByteArray, settings);
    m_machine->writeSettingsFile(settings);

    RecordingWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::Started));
    QCOMPARE(windows.shown, QStringList { QStringLiteral("Form2:%1").arg(SaturdaySlot) });
    // The four copies joined: 4 rings, length 15, gap 9, port 2. One comparison shows that no
    // value kept a stray line end or was lost.
    QCOMPARE(Settings::RingCount + Settings::RingLength + Settings::RingGap + Settings::PortNumber,
             QStringLiteral("41592"));
    QCOMPARE(m_machine->readFile(m_machine->settingsFile()), settings);
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_Module1::damagedSettingsFileStopsWithoutAFirstRun()
{
    // The marker stands before the bad line and adad after it. The file is refused as a whole, so
    // the start neither goes on with the part that could be read nor takes the unread rest for
    // missing.
    const QByteArray damaged = "[Software\\Zorvat]\n\"Test\"=\"ddd\"\nthis line is not a value\n\"adad\"=\"7\"\n";
    m_machine->writeSettingsFile(damaged);
    RecordingWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::Failed));
    QVERIFY(windows.shown.isEmpty());
    QCOMPARE(MessageBox::shown().size(), 1);
    const MessageBox::Request box = MessageBox::shown().first();
    QCOMPARE(box.icon, MessageBox::Icon::Critical);
    QVERIFY2(box.text.contains(QStringLiteral("11002")) && box.text.contains(QStringLiteral("GetValue")),
             qPrintable(box.text));
    QVERIFY2(box.text.contains(m_machine->settingsFile()) && box.text.contains(QStringLiteral("تالف")),
             qPrintable(box.text));
    // The damaged file stays as it is, so what it still holds can be recovered by hand. With no
    // autostart entry made either, it is clear that no first run took place.
    QCOMPARE(m_machine->readFile(m_machine->settingsFile()), damaged);
    QVERIFY(AutostartFolder::names().isEmpty());
}

void tst_Module1::missingSettingsFolderStopsWithTheWriteError()
{
    // The lock file's folder goes too, so the lock cannot be made. That must not be mistaken for a
    // second instance: the status is Failed, with the write error as the one message.
    QVERIFY(QDir(m_machine->machineDir()).removeRecursively());
    RecordingWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::Failed));
    QVERIFY(windows.shown.isEmpty());
    QCOMPARE(MessageBox::shown().size(), 1);
    const QString text = MessageBox::shown().first().text;
    QVERIFY2(text.contains(QStringLiteral("11001")) && text.contains(QStringLiteral("SetValue")), qPrintable(text));
    QVERIFY2(text.contains(m_machine->machineDir()), qPrintable(text));
    // The start reports the missing folder and does not create it.
    QVERIFY(!QFileInfo::exists(m_machine->machineDir()));
}

void tst_Module1::anAccountOutsideTheGroupIsToldWhomToAsk()
{
    // An installed machine: the settings exist, shared with the group zorvat; this account is
    // in no group and may write neither folder.
    m_machine->writeSettingsFile(settingsFile(QStringLiteral("\"star1\"=\"False\"")));
    const QByteArray before = m_machine->readFile(m_machine->settingsFile());
    // The pretended account has a name, its groups (none here), the folders it may not write, and
    // the group the settings are shared with. This gives the same result whichever account runs
    // the tests.
    Account::pretend(Account::Pretended { QStringLiteral("student"),
                                          {},
                                          { m_machine->machineDir(), m_machine->autostartDir() },
                                          QStringLiteral("zorvat") });
    RecordingWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::Failed));
    // Ended right after the start and before the checks, because a failed check returns from the
    // function and would leave the pretence in force for later tests.
    Account::pretend(std::nullopt);
    QVERIFY(windows.shown.isEmpty());
    QCOMPARE(MessageBox::shown().size(), 1);
    const QString text = MessageBox::shown().first().text;
    // The account's name appears both in the sentence and in the command, so the text can be
    // passed on to an administrator as it stands.
    QVERIFY2(text.startsWith(QStringLiteral("لا يُسمح لهذا الحساب (student) بتشغيل جرس المدرسة")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("sudo adduser student zorvat")), qPrintable(text));
    // The number and the operation stay beside it.
    QVERIFY2(text.contains(QStringLiteral("11001")) && text.contains(QStringLiteral("SetValue")), qPrintable(text));
    QCOMPARE(m_machine->readFile(m_machine->settingsFile()), before);
}

// The counterpart of the test above: this account is already in the group and still may not write
// the settings folder. Advice to join the group would not help, so the message opens with the
// error number instead.
void tst_Module1::aMemberWhoCannotWriteGetsTheUsualMessage()
{
    m_machine->writeSettingsFile(settingsFile(QStringLiteral("\"star1\"=\"False\"")));
    Account::pretend(Account::Pretended { QStringLiteral("teacher"),
                                          { QStringLiteral("zorvat") },
                                          { m_machine->machineDir() },
                                          QStringLiteral("zorvat") });
    RecordingWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::Failed));
    Account::pretend(std::nullopt);
    const QString text = MessageBox::shown().value(0).text;
    QVERIFY2(text.startsWith(QStringLiteral("خطأ رقم 11001")), qPrintable(text));
}

void tst_Module1::unusableDatabaseStopsAfterTheEngineText()
{
    m_machine->writeSettingsFile(settingsFile(QStringLiteral("\"star1\"=\"True\"")));
    // The settings are complete and readable, so the start gets past them and fails at the
    // database alone.
    QVERIFY(QFile::remove(m_machine->databaseFile()));
    RecordingWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::Failed));
    QVERIFY(windows.shown.isEmpty());
    QCOMPARE(MessageBox::shown().size(), 1);
    // This is SQLite's own wording, passed through to the user in the message.
    QVERIFY2(MessageBox::shown().first().text.contains(QStringLiteral("unable to open database file")),
             qPrintable(MessageBox::shown().first().text));
    // A failed attempt to open the database must not leave a new, empty file in the program's
    // folder.
    QVERIFY(QDir(m_machine->programDir()).isEmpty());
}

QTEST_MAIN(tst_Module1)
#include "tst_Module1.moc"
