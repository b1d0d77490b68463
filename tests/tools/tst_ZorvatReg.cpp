// The settings tool run as a process against a machine of the test's own: what it writes the
// program reads, what the program writes it shows, and bad arguments change nothing.

#include "settings/AutostartFolder.h"
#include "settings/RegistryValue.h"
#include "settings/clsRegistry.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <memory>

namespace {
constexpr quint32 HKLM = clsRegistry::HKEY_LOCAL_MACHINE;
const QString SettingsKey = QStringLiteral("HKLM\\Software\\Zorvat");
const QString PortsKey = QStringLiteral("HKLM\\Software\\Zorvat\\Ports");
// SOFTWARE in capitals, unlike the keys above: the spelling of a key does not matter to the tool.
// Values under this key are kept as desktop files in the autostart folder.
const QString RunKey = QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
// The starting store of the tests that compare the file byte for byte afterwards. Its layout
// matters: when a section added behind it is deleted through the tool, exactly these bytes must
// remain.
const QByteArray SomeSettings = "; Zorvat machine-wide settings (HKEY_LOCAL_MACHINE)\n\n"
                                "[Software]\n\n[Software\\Zorvat]\n\"Test\"=\"ddd\"\n\"comm\"=\"1\"\n\n"
                                "[Software\\Zorvat\\Ports]\n\"COM1\"=\"/dev/ttyUSB0\"\n";

struct Result
{
    // The tool's codes in these tests: 0 done, 1 refused without /f or not found, 2 bad arguments,
    // 3 a store that could not be read or written. -1 is a crash.
    int exitCode = -1;
    QString out;
    QString err;
};

// The default environment is taken anew at each call, so variables that the test process has set
// since its start reach the tool.
Result runTool(const QStringList& arguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Nobody answers a question: the tool must not wait for one.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(ZORVAT_REG_PATH), arguments);
    // Reached also when the tool could not be started. The whole test program ends here, since
    // each test depends on the tool.
    if (!process.waitForFinished(30000))
        qFatal("zorvat-reg did not finish");
    Result result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString readSetting(const QString& key, const QString& name)
{
    // Reads through the program's own class in the test process, with a new object at each call,
    // so what the tool wrote is judged by the reader that will use it.
    return clsRegistry().GetValue(HKLM, key, name).toText();
}
} // namespace

// Each test runs the tool on a machine made for it, then looks at the exit code, the message and
// what is left on disk. Success is checked through the program's own registry class; a refusal is
// mostly checked by comparing the settings file byte for byte with what it was before.
class tst_ZorvatReg : public QObject
{
    Q_OBJECT

private:
    // Made anew before each test function and each data row, and destroyed after it even when the
    // test fails. No setting can leak from one row into the next.
    std::unique_ptr<TestMachine> machine;

    // The raw bytes, so that a changed blank, comment or order counts as a change too. Valid only
    // between init and cleanup.
    QByteArray settingsFile() const { return machine->readFile(machine->settingsFile()); }

private slots:
    void init() { machine = std::make_unique<TestMachine>(); }
    void cleanup() { machine.reset(); }

    void aTextRoundTripsThroughTheProgramsStore_data()
    {
        // `key` is the key as a user may type it and `storedKey` the path under which the program
        // reads it. The rows where the two differ in more than the root show which spellings lead
        // to the same key.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("storedKey");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("data");
        QTest::newRow("a USB adapter is mapped to COM1") << PortsKey << "Software\\Zorvat\\Ports"
                                                         << "COM1"
                                                         << "/dev/ttyUSB0";
        // The device text holds commas, equals signs, a colon and a blank, which have to pass
        // through the command line and the store unchanged.
        QTest::newRow("the virtual device with its options")
            << PortsKey << "Software\\Zorvat\\Ports"
            << "COM2"
            << "virtual:answer=none,supply=off,trace=/tmp/bell trace.txt";
        QTest::newRow("a key given without the HKLM prefix") << "Software\\Zorvat"
                                                             << "Software\\Zorvat"
                                                             << "star1"
                                                             << "True";
        // Typed as SOFTWARE\zorvat but read back as Software\Zorvat, so this row holds only if
        // keys are compared without regard to case.
        QTest::newRow("the long root name and another spelling of the key") << "HKEY_LOCAL_MACHINE\\SOFTWARE\\zorvat"
                                                                            << "Software\\Zorvat"
                                                                            << "adad"
                                                                            << "5";
        QTest::newRow("forward slashes stand for backslashes") << "HKLM/Software/Zorvat/Ports"
                                                               << "Software\\Zorvat\\Ports"
                                                               << "COM3"
                                                               << "/dev/ttyACM0";
        // The quotes inside the text also delimit values in the settings file, so they must be
        // escaped on writing and restored on reading.
        QTest::newRow("an Arabic text with blanks and quotes") << SettingsKey << "Software\\Zorvat"
                                                               << "note" << QStringLiteral("جرس \"الحصة\" الأولى");
    }

    void aTextRoundTripsThroughTheProgramsStore()
    {
        QFETCH(QString, key);
        QFETCH(QString, storedKey);
        QFETCH(QString, name);
        QFETCH(QString, data);

        const Result added = runTool({ "add", key, "/v", name, "/d", data });
        // No /f is needed, as the new machine has no value of this name yet.
        QCOMPARE(added.exitCode, 0);
        QCOMPARE(readSetting(storedKey, name), data);

        const Result shown = runTool({ "query", key, "/v", name });
        QCOMPARE(shown.exitCode, 0);
        // Four blanks part the name, the type and the data in a listing.
        QVERIFY2(shown.out.contains(name + "    REG_SZ    " + data), qPrintable(shown.out));

        const Result deleted = runTool({ "delete", key, "/v", name, "/f" });
        QCOMPARE(deleted.exitCode, 0);
        // Deletion is checked through the program's reader as well, under the stored spelling of
        // the key.
        QVERIFY(clsRegistry().GetValue(HKLM, storedKey, name).isEmpty());
    }

    void showsWhatTheProgramWrote()
    {
        // The opposite direction of the round trip: the program writes here, and the tool, another
        // process, reads.
        const clsRegistry registry;
        registry.CreateKey(HKLM, "Software\\Zorvat");
        registry.SetValue(HKLM, "Software\\Zorvat", "Test", "ddd");
        registry.SetValue(HKLM, "Software\\Zorvat", "comm", "2");
        registry.CreateKey(HKLM, "Software\\Zorvat\\Ports");

        const Result shown = runTool({ "query", SettingsKey });
        QCOMPARE(shown.exitCode, 0);
        // The whole output is compared, which fixes the order too: Test before comm, as they were
        // written and not by alphabet, then the subkey under a heading of its own.
        QCOMPARE(shown.out,
                 QString("\nHKEY_LOCAL_MACHINE\\Software\\Zorvat\n"
                         "    Test    REG_SZ    ddd\n"
                         "    comm    REG_SZ    2\n"
                         "\nHKEY_LOCAL_MACHINE\\Software\\Zorvat\\Ports\n"));
    }

    void anAutostartEntryRoundTrips()
    {
        // The blank in the path checks that the command is not cut at it when it goes into the
        // desktop file and comes back.
        const QString command = "/opt/zorvat dir/zorvat";
        QCOMPARE(runTool({ "add", RunKey, "/v", "zorvat", "/d", command }).exitCode, 0);
        // read gives an optional; an absent entry becomes an empty text, which fails the
        // comparison with a readable message.
        QCOMPARE(AutostartFolder::read("zorvat").value_or(QString()), command);
        QVERIFY(QFile::exists(machine->autostartDir() + "/zorvat.desktop"));
        // The same entry has to be found through the program's registry class, here with a
        // backslash in front of the path.
        QCOMPARE(readSetting("\\" + clsRegistry::RunKeyPath, "zorvat"), command);

        const Result shown = runTool({ "query", RunKey });
        QCOMPARE(shown.exitCode, 0);
        QVERIFY2(shown.out.contains("zorvat    REG_SZ    " + command), qPrintable(shown.out));

        QCOMPARE(runTool({ "delete", RunKey, "/v", "zorvat", "/f" }).exitCode, 0);
        QVERIFY(!QFile::exists(machine->autostartDir() + "/zorvat.desktop"));
    }

    void numbersAreWrittenAndTypesChangeOnRequest()
    {
        const QString key = "Software\\Zorvat";
        // 30 is given in decimal and listed in hexadecimal, as 0x1e.
        QCOMPARE(runTool({ "add", SettingsKey, "/v", "modh", "/t", "REG_DWORD", "/d", "30" }).exitCode, 0);
        QCOMPARE(clsRegistry().GetValue(HKLM, key, "modh"), RegistryValue::number(30));
        QVERIFY(runTool({ "query", SettingsKey, "/v", "modh" }).out.contains("modh    REG_DWORD    0x1e"));

        // The type is accepted in small letters and the data in hexadecimal: 0x2A is 42. From here
        // on /f is needed, because modh exists.
        QCOMPARE(runTool({ "add", SettingsKey, "/v", "modh", "/t", "reg_dword", "/d", "0x2A", "/f" }).exitCode, 0);
        QCOMPARE(clsRegistry().GetValue(HKLM, key, "modh"), RegistryValue::number(42));

        // The largest number of 32 bits, 2^32 - 1, is accepted and read by the program as signed:
        // all bits set is -1.
        QCOMPARE(runTool({ "add", SettingsKey, "/v", "modh", "/t", "REG_DWORD", "/d", "4294967295", "/f" }).exitCode,
                 0);
        QCOMPARE(clsRegistry().GetValue(HKLM, key, "modh"), RegistryValue::number(-1));

        // The default type is text, and it replaces the number.
        QCOMPARE(runTool({ "add", SettingsKey, "/v", "modh", "/d", "20", "/f" }).exitCode, 0);
        QCOMPARE(clsRegistry().GetValue(HKLM, key, "modh"), RegistryValue::text("20"));
    }

    void anExistingValueIsReplacedOnlyWithF()
    {
        QCOMPARE(runTool({ "add", PortsKey, "/v", "COM1", "/d", "/dev/ttyUSB0" }).exitCode, 0);
        // The file as it is once COM1 exists; the refused command below must leave exactly these
        // bytes.
        const QByteArray before = settingsFile();

        const Result refused = runTool({ "add", PortsKey, "/v", "COM1", "/d", "virtual" });
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains("add /f to confirm"), qPrintable(refused.err));
        QCOMPARE(settingsFile(), before);

        // A capital /F confirms as well as a small one.
        QCOMPARE(runTool({ "add", PortsKey, "/v", "COM1", "/d", "virtual", "/F" }).exitCode, 0);
        QCOMPARE(readSetting("Software\\Zorvat\\Ports", "COM1"), QString("virtual"));
    }

    void deletingAKeyRemovesEverythingUnderIt()
    {
        QCOMPARE(runTool({ "add", SettingsKey, "/v", "Test", "/d", "ddd" }).exitCode, 0);
        QCOMPARE(runTool({ "add", PortsKey, "/v", "COM1", "/d", "virtual" }).exitCode, 0);
        // Only Older is named with a value, yet the key Old between it and Ports must go as well;
        // this is checked below.
        QCOMPARE(runTool({ "add", PortsKey + "\\Old\\Older", "/v", "COM9", "/d", "x" }).exitCode, 0);
        const QByteArray before = settingsFile();

        // Without /f a key is not deleted either, and the refusal leaves the file untouched.
        QCOMPARE(runTool({ "delete", PortsKey }).exitCode, 1);
        QCOMPARE(settingsFile(), before);

        QCOMPARE(runTool({ "delete", PortsKey, "/f" }).exitCode, 0);
        // Made after the tool has finished. Ports and the nested Old are both asked for, because a
        // key could vanish while sections below it stayed in the file.
        const clsRegistry registry;
        QVERIFY(!registry.KeyExists(HKLM, "Software\\Zorvat\\Ports"));
        QVERIFY(!registry.KeyExists(HKLM, "Software\\Zorvat\\Ports\\Old"));
        // The value of the parent key has to survive the deletion of its subkey.
        QCOMPARE(readSetting("Software\\Zorvat", "Test"), QString("ddd"));
    }

    void whatIsNotThereIsReported_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("a key that does not exist")
            << QStringList { "query", "HKLM\\Software\\Other" } << "the key HKEY_LOCAL_MACHINE\\Software\\Other";
        // The store of this test holds COM1 under the same key, so it is the value that is missing
        // and not the key.
        QTest::newRow("a value that does not exist")
            << QStringList { "query", PortsKey, "/v", "COM2" } << "the value COM2 does not exist";
        QTest::newRow("deleting a value that does not exist")
            << QStringList { "delete", PortsKey, "/v", "COM2", "/f" } << "the value COM2 does not exist";
        // /f confirms a deletion but does not turn a missing key into a success.
        QTest::newRow("deleting a key that does not exist")
            << QStringList { "delete", "HKLM\\Software\\Other", "/f" } << "does not exist";
        QTest::newRow("deleting an autostart entry that does not exist")
            << QStringList { "delete", RunKey, "/v", "zorvat", "/f" } << "the value zorvat does not exist";
    }

    void whatIsNotThereIsReported()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        machine->writeSettingsFile(SomeSettings);

        const Result result = runTool(arguments);
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        // A command that found nothing must not rewrite the file, not even with the same settings
        // in another layout.
        QCOMPARE(settingsFile(), SomeSettings);
    }

    void badArgumentsChangeNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // 300 letters, clearly above the limit of 254 bytes that the message names.
        const QString tooLong(300, QLatin1Char('x'));
        // The usage comes on the error stream with code 2 here; asked for with /?, it comes on the
        // normal output with 0.
        QTest::newRow("no arguments at all") << QStringList {} << "usage";
        QTest::newRow("an unknown operation") << QStringList { "list", SettingsKey } << "unknown operation: list";
        QTest::newRow("the key left out") << QStringList { "add", "/v", "COM1", "/d", "x" } << "the key is missing";
        QTest::newRow("add without a value name")
            << QStringList { "add", PortsKey, "/d", "x" } << "add needs the value's name";
        QTest::newRow("add without data") << QStringList { "add", PortsKey, "/v", "COM1" } << "add needs the data";
        QTest::newRow("a switch without its value") << QStringList { "add", PortsKey, "/v" } << "/v needs a value";
        QTest::newRow("a switch given twice")
            << QStringList { "add", PortsKey, "/v", "a", "/v", "b", "/d", "x" } << "/v is given twice";
        QTest::newRow("an unknown switch") << QStringList { "query", PortsKey, "/s" } << "unknown argument: /s";
        QTest::newRow("a stray word") << QStringList { "query", PortsKey, "COM1" } << "unknown argument: COM1";
        QTest::newRow("a type that is not supported")
            << QStringList { "add", PortsKey, "/v", "a", "/d", "01", "/t", "REG_BINARY" } << "not supported";
        QTest::newRow("a number that is no number")
            << QStringList { "add", PortsKey, "/v", "a", "/t", "REG_DWORD", "/d", "ten" } << "is not a number";
        // 4294967296 is 2^32, one more than the largest number accepted.
        QTest::newRow("a number too large for 32 bits")
            << QStringList { "add", PortsKey, "/v", "a", "/t", "REG_DWORD", "/d", "4294967296" } << "is not a number";
        // -1 is refused as input, although 4294967295 is read by the program as that very number.
        QTest::newRow("a negative number")
            << QStringList { "add", PortsKey, "/v", "a", "/t", "REG_DWORD", "/d", "-1" } << "is not a number";
        QTest::newRow("data given to a query")
            << QStringList { "query", PortsKey, "/v", "a", "/d", "x" } << "belong to add only";
        QTest::newRow("another root than HKLM")
            << QStringList { "add", "HKCU\\Software\\Zorvat", "/v", "a", "/d", "x" } << "only under HKLM";
        // After the C++ escapes the key is HKLM\Software\\Zorvat, with an empty name between its
        // two neighbouring backslashes.
        QTest::newRow("an empty name between backslashes")
            << QStringList { "add", "HKLM\\Software\\\\Zorvat", "/v", "a", "/d", "x" } << "not a valid key name";
        QTest::newRow("an empty value name") << QStringList { "add", PortsKey, "/v", "", "/d", "x" } << "is empty";
        // The settings file keeps one value to a line, so a line break in a name would split the
        // entry in two.
        QTest::newRow("a value name of two lines")
            << QStringList { "add", PortsKey, "/v", "a\nb", "/d", "x" } << "control character";
        QTest::newRow("a text too long for the program to read back")
            << QStringList { "add", PortsKey, "/v", "a", "/d", tooLong } << "longer than 254 bytes";
        // An autostart entry is a command, so the Run key takes text only.
        QTest::newRow("a number in the Run key")
            << QStringList { "add", RunKey, "/v", "zorvat", "/t", "REG_DWORD", "/d", "1" } << "are commands";
        // The name becomes a file name in the autostart folder, and ../ would put the file in the
        // folder above.
        QTest::newRow("an autostart name that leaves its folder")
            << QStringList { "add", RunKey, "/v", "../zorvat", "/d", "x" } << "cannot name an autostart entry";
        QTest::newRow("a key below the Run key")
            << QStringList { "add", RunKey + "\\Sub", "/v", "a", "/d", "x" } << "has no subkeys";
        QTest::newRow("deleting the whole settings root") << QStringList { "delete", "HKLM", "/f" } << "name a key";
        // /f is given here and in the row before, so the refusal comes from the key and not from a
        // missing confirmation.
        QTest::newRow("deleting the Run key itself")
            << QStringList { "delete", RunKey, "/f" } << "the Run key itself is not deleted";
    }

    void badArgumentsChangeNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        machine->writeSettingsFile(SomeSettings);

        const Result result = runTool(arguments);
        // 2 tells a command that could never be right from one that failed on this store, which
        // gives 1 or 3.
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QCOMPARE(settingsFile(), SomeSettings);
        // The rows for the Run key would leave their trace here and not in the settings file, so
        // both places are checked.
        QVERIFY(QDir(machine->autostartDir()).isEmpty());
    }

    void aMangledRootIsABadArgument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // An unquoted HKLM\Software\Zorvat\Ports arrives like this, because the shell removes the
        // backslashes. Taken as a key name it would be stored where the program never looks.
        QTest::newRow("the backslashes eaten by the shell")
            << QStringList { "add", "HKLMSoftwareZorvatPorts", "/v", "COM1", "/d", "virtual", "/f" };
        QTest::newRow("the long root name with its backslashes eaten")
            << QStringList { "add", "HKEY_LOCAL_MACHINESoftwareZorvat", "/v", "star1", "/d", "True", "/f" };
        QTest::newRow("a key without root whose backslashes were eaten")
            << QStringList { "add", "SoftwareZorvat", "/v", "star1", "/d", "True", "/f" };
        QTest::newRow("a mistyped root") << QStringList { "add", "HKML\\Software\\Zorvat", "/v", "a", "/d", "x" };
        QTest::newRow("the root as PowerShell writes it")
            << QStringList { "add", "HKLM:\\Software\\Zorvat", "/v", "a", "/d", "x" };
        // Nothing is mangled here, but a new key directly under the root is refused in the same
        // way.
        QTest::newRow("a key that is not under SOFTWARE or another key of the root")
            << QStringList { "add", "HKLM\\Zorvat", "/v", "a", "/d", "x" };
        QTest::newRow("listing a mangled key") << QStringList { "query", "HKLMSoftwareZorvat" };
        QTest::newRow("reading a value of a mangled key")
            << QStringList { "query", "HKML\\Software\\Zorvat", "/v", "Test" };
        // /f is given, so this must fail on the name of the key and not for want of a
        // confirmation.
        QTest::newRow("deleting a mangled key") << QStringList { "delete", "HKLMSoftwareZorvat", "/f" };
    }

    void aMangledRootIsABadArgument()
    {
        QFETCH(QStringList, arguments);
        machine->writeSettingsFile(SomeSettings);

        const Result result = runTool(arguments);
        QCOMPARE(result.exitCode, 2);
        // The message has to give the remedy and repeat the key as it arrived. at(1) is the key,
        // so each row must put it right behind the operation.
        QVERIFY2(result.err.contains("put the key in single quotes") && result.err.contains(arguments.at(1)),
                 qPrintable(result.err));
        QCOMPARE(settingsFile(), SomeSettings);
    }

    void aKeyMadeByMistakeCanBeListedAndDeleted()
    {
        // A section of the kind that the test above keeps from being made, written straight into
        // the file.
        const QByteArray mistaken = "[HKLMSoftwareZorvatPorts]\n\"COM1\"=\"virtual\"\n";
        machine->writeSettingsFile(SomeSettings + mistaken);

        // A name refused as mangled when there is no such key is accepted here because the key
        // exists. It is given once with the root in front and once, for the deletion, without it.
        const Result shown = runTool({ "query", "HKLM\\HKLMSoftwareZorvatPorts" });
        QCOMPARE(shown.exitCode, 0);
        QVERIFY2(shown.out.contains("COM1    REG_SZ    virtual"), qPrintable(shown.out));
        QCOMPARE(runTool({ "delete", "HKLMSoftwareZorvatPorts", "/f" }).exitCode, 0);
        // The deletion takes out just the added section and leaves the header comment, blank lines
        // and other keys as they were.
        QCOMPARE(settingsFile(), SomeSettings);
    }

    void everyValueIsListed()
    {
        // Names and values the program itself reads as absent must not hide the values after them.
        const QString longName(300, QLatin1Char('n'));
        // One value of each awkward kind: the unnamed default, a name and a text of 300 bytes,
        // types the program does not read, and five bytes where it reads at most four. Plain
        // values stand between and after them; adad comes last, so a listing that stopped early
        // would miss it.
        machine->writeSettingsFile("[Software\\Zorvat]\n@=\"default\"\n\"Test\"=\"ddd\"\n\"" + longName.toLatin1()
                                   + "\"=\"x\"\n\"note\"=\"" + QByteArray(300, 't')
                                   + "\"\n\"list\"=hex(7):61,00,00,00\n\"big\"=hex(b):01,00,00,00,00,00,00,00\n"
                                     "\"five\"=hex:01,02,03,04,05\n\"b\"=hex:2a\n\"modh\"=dword:0000001e\n"
                                     "\"odd\"=hex(2f):ff\n\"adad\"=\"3\"\n[Software\\Zorvat\\Ports]\n");

        const Result shown = runTool({ "query", SettingsKey });
        QCOMPARE(shown.exitCode, 0);
        // Each value the program cannot use is still shown, with a note of why in brackets. `b`,
        // with one byte, has none, as it is within the four. hex(2f) has no type name and is shown
        // as it stands in the file.
        QCOMPARE(shown.out,
                 QString("\nHKEY_LOCAL_MACHINE\\Software\\Zorvat\n"
                         "    (Default)    REG_SZ    default\n"
                         "    Test    REG_SZ    ddd\n"
                         "    "
                         + longName
                         + "    REG_SZ    x    (name longer than 254 bytes: the program does not list it)\n"
                           "    note    REG_SZ    "
                         + QString(300, QLatin1Char('t'))
                         + "    (longer than 254 bytes: the program reads it as absent)\n"
                           "    list    REG_MULTI_SZ    61000000    (a type the program does not read)\n"
                           "    big    REG_QWORD    0100000000000000    (a type the program does not read)\n"
                           "    five    REG_BINARY    0102030405    (more than 4 bytes: the program reads 0)\n"
                           "    b    REG_BINARY    2a\n"
                           "    modh    REG_DWORD    0x1e\n"
                           "    odd    hex(2f)    ff    (a type the program does not read)\n"
                           "    adad    REG_SZ    3\n"
                           "\nHKEY_LOCAL_MACHINE\\Software\\Zorvat\\Ports\n"));

        // A value of a type the program does not read can be asked for by name as well.
        const Result one = runTool({ "query", SettingsKey, "/v", "list" });
        QCOMPARE(one.exitCode, 0);
        QVERIFY2(one.out.contains("    list    REG_MULTI_SZ    61000000"), qPrintable(one.out));
    }

    void aKeyTreeIsDeletedWholeOrNotAtAll()
    {
        // A tree of many keys, in a file whose every new version is larger than the tool may now write.
        QByteArray store = "; " + QByteArray(1000, 'c') + "\n" + SomeSettings;
        // Fifty subkeys, Old0 to Old49. A tool that deleted them one by one and saved in between
        // could stop halfway and leave some of them.
        for (int i = 0; i < 50; ++i)
            store += "[Software\\Zorvat\\Ports\\Old" + QByteArray::number(i) + "]\n\"COM1\"=\"x\"\n";
        machine->writeSettingsFile(store);
        Result result;
        {
            // The comment at the top of the file alone is over 1000 bytes, so a new version that
            // keeps it passes the 512 however much is deleted. The limit ends with this block,
            // before the second attempt.
            const FileSizeLimit limit(512);
            result = runTool({ "delete", PortsKey, "/f" });
        }
        // 3 with the old bytes intact: the new version must be written completely before it takes
        // the place of the old one.
        QCOMPARE(result.exitCode, 3);
        QVERIFY2(result.err.contains("The file was left as it was"), qPrintable(result.err));
        QCOMPARE(settingsFile(), store);

        // The same command without the limit succeeds, which shows that the failed attempt left
        // nothing in its way.
        QCOMPARE(runTool({ "delete", PortsKey, "/f" }).exitCode, 0);
        QVERIFY(!clsRegistry().KeyExists(HKLM, "Software\\Zorvat\\Ports"));
        QVERIFY(!clsRegistry().KeyExists(HKLM, "Software\\Zorvat\\Ports\\Old49"));
        QCOMPARE(readSetting("Software\\Zorvat", "Test"), QString("ddd"));
    }

    void aFolderInPlaceOfTheFileIsReportedAsOne()
    {
        // Makes a folder, with its parents, at the very path where the settings file is expected.
        QVERIFY(QDir().mkpath(machine->settingsFile()));
        const Result result = runTool({ "query", SettingsKey });
        QCOMPARE(result.exitCode, 3);
        QVERIFY2(result.err.contains("is not a file"), qPrintable(result.err));
        // The folder must still be there: the tool may not remove it to make room for a file.
        QVERIFY(QFileInfo(machine->settingsFile()).isDir());
    }

    void aDamagedStoreIsReportedAndLeftAsItIs_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("reading it") << QStringList { "query", SettingsKey };
        QTest::newRow("adding a value") << QStringList { "add", PortsKey, "/v", "COM1", "/d", "virtual", "/f" };
        // Number values are tried as well as text, so that neither way of adding can get past the
        // check for damage.
        QTest::newRow("adding a number") << QStringList { "add", SettingsKey, "/v", "n", "/t", "REG_DWORD", "/d", "1" };
        QTest::newRow("deleting a key") << QStringList { "delete", PortsKey, "/f" };
    }

    void aDamagedStoreIsReportedAndLeftAsItIs()
    {
        QFETCH(QStringList, arguments);
        // Two good lines and one that is neither section, value nor comment. Saving only what
        // could be read would lose that third line, so the tool has to refuse before it writes.
        const QByteArray damaged = "[Software\\Zorvat]\n\"Test\"=\"ddd\"\nthis line is no value\n";
        machine->writeSettingsFile(damaged);

        const Result result = runTool(arguments);
        // Adding and deleting fail here even with /f, which confirms a change but does not
        // override damage.
        QCOMPARE(result.exitCode, 3);
        QVERIFY2(result.err.contains("is damaged"), qPrintable(result.err));
        QVERIFY2(result.err.contains(machine->settingsFile()), qPrintable(result.err));
        QCOMPARE(settingsFile(), damaged);
    }

    void aMissingSettingsFolderIsReported()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString absent = machine->machineDir() + "/absent";
        // Set only in the copy handed to the tool; the test process keeps its own machine folder.
        environment.insert("ZORVAT_MACHINE_DIR", absent);

        const Result result = runTool({ "add", PortsKey, "/v", "COM1", "/d", "virtual" }, environment);
        QCOMPARE(result.exitCode, 3);
        QVERIFY2(result.err.contains(absent + " does not exist"), qPrintable(result.err));
        // The missing folder is not created on the way, as that would hide a wrong path behind a
        // new, empty store.
        QVERIFY(!QFileInfo::exists(absent));
    }

    void helpIsShownOnRequest()
    {
        // Help that was asked for is a success, so it goes to the normal output with code 0.
        const Result result = runTool({ "/?" });
        QCOMPARE(result.exitCode, 0);
        QVERIFY(result.out.contains("zorvat-reg add    KEY /v NAME /d DATA"));
    }
};

QTEST_GUILESS_MAIN(tst_ZorvatReg)
#include "tst_ZorvatReg.moc"
