#include "schedule/DaySlots.h"
#include "schedule/ScheduleStore.h"
#include "settings_ui/AppWindows.h"
#include "startup/Account.h"
#include "startup/AutostartFolder.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"
#include "startup/RegistryFile.h"
#include "startup/Settings.h"
#include "startup/StartWindows.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestMachine.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QPointer>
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

const QDateTime Saturday(QDate(2026, 12, 19), QTime(6, 45));
const int SaturdaySlot = 6;

QByteArray settingsFile(const QString& star1Line)
{
    QByteArray content = "[Software\\Zorvat]\n\"Test\"=\"ddd\"\n\"comm\"=\"2\"\n\"adad\"=\"4\"\n"
                         "\"modh\"=dword:0000000f\n\"ftrh\"=\"\"\n";
    if (!star1Line.isNull())
        content += star1Line.toUtf8() + '\n';
    return content;
}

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
    void dateTextsAreGregorianThenHijri();
    void secondInstanceIsRefusedWithoutTouchingAnything();
    void staleLockOfACrashedInstanceDoesNotBlock();
    void damagedSettingsFileStopsWithoutAFirstRun();
    void missingSettingsFolderStopsWithTheWriteError();
    void anAccountOutsideTheGroupIsToldWhomToAsk();
    void aMemberWhoCannotWriteGetsTheUsualMessage();
    void unusableDatabaseStopsAfterTheEngineText();

private:
    TestMachine* m_machine = nullptr;
    TestClock* m_clock = nullptr;
};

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
    Module1::Reset();
    delete m_clock;
    delete m_machine;
}

void tst_Module1::firstRunWritesTheDefaultsAndOpensTheOptionsTab()
{
    RecordingWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::Started));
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
    QCOMPARE(values, (QStringList { "Test=ddd", "star1=False", "comm=1", "adad=3", "modh=20", "ftrh=50" }));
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
    if (!settings.isEmpty())
        m_machine->writeSettingsFile(settings);
    RecordingWindows windows;
    const int status = Module1::Main(windows);
    if (outcome == QLatin1String("stops")) {
        QCOMPARE(status, int(Module1::Failed));
        QVERIFY(MessageBox::shown().value(0).text.contains(QStringLiteral("11001")));
        return;
    }
    QCOMPARE(status, int(Module1::Started));
    QCOMPARE(windows.shown, QStringList { outcome });
}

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
    QCOMPARE(windows.shown, QStringList { QStringLiteral("%1:%2").arg(window).arg(SaturdaySlot) });
    QCOMPARE(ScheduleStore::TodayName, DaySlots::stretchedName(SaturdaySlot));
    QCOMPARE(ScheduleStore::ConnectionSuffix, QStringLiteral(";"));
    QCOMPARE(ScheduleStore::ScheduleConnection->State(), long(Connection::adStateOpen));
    QCOMPARE(ScheduleStore::NoTimesMessages.size(), 7);
    // A normal start reads and never writes.
    QCOMPARE(m_machine->readFile(m_machine->settingsFile()), before);
    QVERIFY(AutostartFolder::names().isEmpty());
}

void tst_Module1::normalStartFillsTheSettingsCopies()
{
    m_machine->writeSettingsFile(settingsFile(QString()));
    RecordingWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::Started));
    QCOMPARE(Settings::RingCount, QStringLiteral("4"));
    QCOMPARE(Settings::RingLength, QStringLiteral("15")); // a number value reads as its digits
    QCOMPARE(Settings::RingGap, QString());
    QCOMPARE(Settings::PortNumber, QStringLiteral("2"));
}

void tst_Module1::realWindowsOpenOnTheSelectedTab()
{
    AppWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::Started));
    QCOMPARE(topLevelNames(), QStringList { QStringLiteral("Form1") });
    QWidget* settings = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        settings = widget->objectName() == QLatin1String("Form1") ? widget : settings;
    QCOMPARE(settings->windowTitle(), QStringLiteral("نافذة الأعدادات"));
    auto* tabs = settings->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    QVERIFY(tabs);
    QCOMPARE(tabs->currentIndex(), 7);
    QCOMPARE(tabs->tabText(7), QStringLiteral("خيارات"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("الجمعة"));
    delete settings;
    Module1::Reset();

    m_machine->writeSettingsFile(settingsFile(QStringLiteral("\"star1\"=\"True\"")));
    QCOMPARE(Module1::Main(windows), int(Module1::Started));
    QCOMPARE(topLevelNames(), QStringList { QStringLiteral("Form2") });
}

void tst_Module1::dateTextsAreGregorianThenHijri()
{
    RecordingWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::Started));
    QLocale arabic(QLocale::Arabic, QLocale::SaudiArabia);
    QCOMPARE(Module1::locale(), arabic); // the tests run in the C locale
    arabic.setNumberOptions(QLocale::OmitGroupSeparator);
    QCOMPARE(Module1::TodayDate, arabic.toString(Saturday.date(), QLocale::ShortFormat));
    QVERIFY(Module1::TodayDate.contains(arabic.toString(2026)));
    const QCalendar hijri(QCalendar::System::IslamicCivil);
    QCOMPARE(Module1::TodayLongDate, arabic.toString(Saturday.date(), QLocale::LongFormat, hijri));
    QCOMPARE(hijri.partsFromDate(Saturday.date()).year, 1448);
    QVERIFY(Module1::TodayLongDate.contains(arabic.toString(1448)));
}

void tst_Module1::secondInstanceIsRefusedWithoutTouchingAnything()
{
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
    QVERIFY(!QFile::exists(m_machine->settingsFile()));
    QCOMPARE(m_machine->readFile(m_machine->databaseFile()), database);
    QVERIFY(!Settings::Registry);
}

void tst_Module1::staleLockOfACrashedInstanceDoesNotBlock()
{
    // What a crashed instance leaves: a lock naming a process that no longer runs.
    QFile lock(QDir(m_machine->machineDir()).filePath(QStringLiteral("zorvat.lock")));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write("2147483000\nzorvat\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    RecordingWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::Started));
    QCOMPARE(windows.shown.size(), 1);
}

void tst_Module1::damagedSettingsFileStopsWithoutAFirstRun()
{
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
    QCOMPARE(m_machine->readFile(m_machine->settingsFile()), damaged);
    QVERIFY(AutostartFolder::names().isEmpty());
}

void tst_Module1::missingSettingsFolderStopsWithTheWriteError()
{
    QVERIFY(QDir(m_machine->machineDir()).removeRecursively());
    RecordingWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::Failed));
    QVERIFY(windows.shown.isEmpty());
    QCOMPARE(MessageBox::shown().size(), 1);
    const QString text = MessageBox::shown().first().text;
    QVERIFY2(text.contains(QStringLiteral("11001")) && text.contains(QStringLiteral("SetValue")), qPrintable(text));
    QVERIFY2(text.contains(m_machine->machineDir()), qPrintable(text));
    QVERIFY(!QFileInfo::exists(m_machine->machineDir()));
}

void tst_Module1::anAccountOutsideTheGroupIsToldWhomToAsk()
{
    // An installed machine: the settings exist, shared with the group zorvat; this account is
    // in no group and may write neither folder.
    m_machine->writeSettingsFile(settingsFile(QStringLiteral("\"star1\"=\"False\"")));
    const QByteArray before = m_machine->readFile(m_machine->settingsFile());
    Account::pretend(Account::Pretended { QStringLiteral("student"),
                                          {},
                                          { m_machine->machineDir(), m_machine->autostartDir() },
                                          QStringLiteral("zorvat") });
    RecordingWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::Failed));
    Account::pretend(std::nullopt);
    QVERIFY(windows.shown.isEmpty());
    QCOMPARE(MessageBox::shown().size(), 1);
    const QString text = MessageBox::shown().first().text;
    QVERIFY2(text.startsWith(QStringLiteral("لا يُسمح لهذا الحساب (student) بتشغيل جرس المدرسة")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("sudo adduser student zorvat")), qPrintable(text));
    // The number and the operation stay beside it.
    QVERIFY2(text.contains(QStringLiteral("11001")) && text.contains(QStringLiteral("SetValue")), qPrintable(text));
    QCOMPARE(m_machine->readFile(m_machine->settingsFile()), before);
}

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
    QVERIFY(QFile::remove(m_machine->databaseFile()));
    RecordingWindows windows;
    QCOMPARE(Module1::Main(windows), int(Module1::Failed));
    QVERIFY(windows.shown.isEmpty());
    QCOMPARE(MessageBox::shown().size(), 1);
    QVERIFY2(MessageBox::shown().first().text.contains(QStringLiteral("unable to open database file")),
             qPrintable(MessageBox::shown().first().text));
    QVERIFY(QDir(m_machine->programDir()).isEmpty());
}

QTEST_MAIN(tst_Module1)
#include "tst_Module1.moc"
