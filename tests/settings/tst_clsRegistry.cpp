/*
 * Checks the registry class against a settings file on disk: a test writes the file as raw bytes
 * through TestMachine, calls one or more registry operations, then compares the result, the raised
 * AppError and the bytes left in the file. Table-driven tests take their rows from the matching
 * _data slot, and shared helpers build store text, turn raised errors into values and run code in
 * forked processes. The later tests cover refused permissions, concurrent writers, stale locks and
 * the cache of the parsed file. That cache and its counters belong to the process and not to a
 * registry object, so those tests compare counter differences and put the timestamp setting back
 * when they end.
 */
#include "schedule/AppError.h"
#include "settings/FileLock.h"
#include "settings/RegistryFile.h"
#include "settings/RegistryStore.h"
#include "settings/RegistryValue.h"
#include "settings/clsRegistry.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <csignal>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Lets QVariant carry a RegistryValue, which addColumn, newRow and QFETCH need for the "expected"
// and "value" columns below.
Q_DECLARE_METATYPE(RegistryValue)

char* toString(const RegistryValue& value)
{
    // Indexed by the numeric value of kind(), so the order here has to follow the kind
    // enumeration. A kind added there without a text here would read past the end of the table.
    static const char* const kinds[] = { "empty", "text", "byte", "32-bit number", "16-bit 0" };
    const QByteArray text = QByteArray(kinds[static_cast<int>(value.kind())]) + " \"" + value.toText().toUtf8() + '"';
    // QCOMPARE finds this overload through its argument type and frees the text with delete[].
    // That is why the result is a qstrdup copy and not a pointer into the local QByteArray, which
    // is gone on return.
    return qstrdup(text.constData());
}

namespace {
constexpr quint32 HKLM = clsRegistry::HKEY_LOCAL_MACHINE;
const QString SettingsKey = QStringLiteral("Software\\Zorvat");

// The eight operations in the order of the class's interface; each raises 11001 + its position.
enum Operation
{
    // The values must run from 0 without gaps. They index OperationNames, they are added to 11001
    // to get the expected error number, and two data functions loop from SetValueOp to
    // KeyExistsOp. DeleteValueOp, for example, is 3, so its error is 11004.
    SetValueOp,
    GetValueOp,
    ListSubKeyOp,
    DeleteValueOp,
    CreateKeyOp,
    DeleteKeyOp,
    ListSubValueOp,
    KeyExistsOp
};
// Indexed by Operation, so both lists have to change together. The texts are compared with the
// description of the raised error and also serve as parts of row names.
const char* const OperationNames[]
    = { "SetValue", "GetValue", "ListSubKey", "DeleteValue", "CreateKey", "DeleteKey", "ListSubValue", "KeyExists" };

// Runs one operation picked by number, so that a table can repeat the same fault for the whole
// interface. Results are dropped because the callers look at raised errors. The value name is
// fixed to "Test" and the list index to 0, so a caller that needs the operation to find something
// has to provide a store with that value.
void call(Operation operation, quint32 root, const QString& keyPath, const QString& computerName = {})
{
    const clsRegistry registry;
    switch (operation) {
    case SetValueOp:
        registry.SetValue(root, keyPath, QStringLiteral("Test"), QStringLiteral("ddd"), computerName);
        break;
    case GetValueOp:
        registry.GetValue(root, keyPath, QStringLiteral("Test"), computerName);
        break;
    case ListSubKeyOp:
        registry.ListSubKey(root, keyPath, 0, computerName);
        break;
    case DeleteValueOp:
        registry.DeleteValue(root, keyPath, QStringLiteral("Test"), computerName);
        break;
    case CreateKeyOp:
        // Asks for a subkey and not for keyPath itself, because creating a key that exists merely
        // opens it and writes nothing. With SettingsKey the path becomes Software\Zorvat\New,
        // which the stores used here do not hold, so a write has to be attempted.
        registry.CreateKey(root, keyPath + QStringLiteral("\\New"), computerName);
        break;
    case DeleteKeyOp:
        registry.DeleteKey(root, keyPath, computerName);
        break;
    case ListSubValueOp:
        registry.ListSubValue(root, keyPath, 0, computerName);
        break;
    case KeyExistsOp:
        registry.KeyExists(root, keyPath, computerName);
        break;
    }
}

// Turns a raised AppError into a value, so that a test can check its number, source, description
// and detail after the call. An action that ends normally gives nullopt. An exception of another
// type passes through to the caller, where it fails the test run or, in a child process, becomes
// an exit code.
std::optional<AppError> errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const AppError& error) {
        return error;
    }
    return std::nullopt;
}

// Empty when `action` raised the operation's own error; otherwise what went wrong.
QString mismatchOfRaised(const std::function<void()>& action, long number, const QString& operation)
{
    // The action runs exactly once here, so it is fit for operations that change the store. The
    // result is a text and not a failed QVERIFY, because a QVERIFY inside a helper would return
    // from the helper alone and let the calling test go on.
    const std::optional<AppError> error = errorOf(action);
    if (!error)
        return QStringLiteral("%1 raised nothing, expected %2").arg(operation).arg(number);
    // All three parts have to match. The description is expected to be the bare operation name;
    // the readable explanation is in detail(), which the tests that care about it check
    // separately.
    if (error->number() != number || error->source() != QLatin1String("clsRegistry")
        || error->description() != operation)
        return QStringLiteral("raised %1 / %2 / %3, expected %4 / clsRegistry / %5")
            .arg(error->number())
            .arg(error->source(), error->description())
            .arg(number)
            .arg(operation);
    return QString();
}

// True as soon as one character lies between U+0621 and U+064A, the range of the Arabic letters.
// Paths, digits and Latin words do not count, so a message made of nothing but a file name and a
// system error text in English gives false.
bool hasArabic(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x0621 && c.unicode() <= 0x064a)
            return true;
    }
    return false;
}

// Builds one line of the store, for example "Test"="ddd" with its line end. Nothing is escaped: a
// caller whose text holds quotes or backslashes passes them already escaped, as the row with say
// \"hi\" does.
QByteArray textValueLine(const QByteArray& name, const QByteArray& text)
{
    return '"' + name + "\"=\"" + text + "\"\n";
}

// The common starting store: six text values in one key, with no line for the parent key Software,
// which has to follow from the path. The key is the last section, so value lines appended to this
// text belong to it. Tests also compare the file with these exact bytes to prove that nothing was
// written.
const QByteArray Settings = R"([Software\Zorvat]
"Test"="ddd"
"star1"="False"
"comm"="1"
"adad"="3"
"modh"="20"
"ftrh"="50"
)";

// What a folder holds, but for the writers' lock file, which stays once made (the lock itself
// comes and goes with its holders).
QStringList entriesOf(const QString& folder)
{
    // Hidden and system entries are included so that a temporary file left by a failed write shows
    // up even when its name starts with a dot. Sorting by name makes the list comparable with a
    // fixed QStringList.
    QStringList entries
        = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    entries.removeAll(QStringLiteral("hklm.reg.lock"));
    return entries;
}

// Runs `check` in a child process and gives its exit code (-1 when it did not exit normally).
int exitCodeOfChild(const std::function<int()>& check)
{
    // Buffered output would be copied into the child by fork and could then appear twice. Both
    // streams are emptied first, so parent and child start with nothing pending.
    fflush(stdout);
    fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        // Codes 98 and 99 are kept apart from the small enum values the checks return: 98 stands
        // for an exception that escaped from the check, and 99 is the value before the check has
        // returned. Neither is in the tables of meanings, so both end in the general failure text.
        int code = 99;
        try {
            code = check();
        } catch (...) {
            code = 98;
        }
        // Ends the child without running destructors or exit handlers. A normal return would carry
        // on with the rest of the test run in a second process and destroy the copied TestMachine
        // and other objects that the parent still uses.
        _exit(code);
    }
    if (child < 0)
        return -1;
    int status = 0;
    // A child ended by a signal has no exit code, so it gives -1 like a failed fork or wait. Since
    // WEXITSTATUS yields 0 to 255, -1 cannot be mistaken for a result of the check.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Serves both as user id and as group id for the children that give up root. The tests rely on it
// owning none of the files they create, so that the permission bits for others decide.
constexpr uid_t Nobody = 65534;

// Gives the time with its nanoseconds, which the cache tests need in order to put back exactly the
// same value. A file that cannot be examined gives a zero time and raises nothing.
timespec modificationTime(const QString& path)
{
    // The word struct is required, because a function named stat hides the type of the same name.
    // The empty braces set the fields to zero.
    struct stat status
    {
    };
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return status.st_mtim;
}

// Gives the file a modification time of its own, to the nanosecond.
bool setModificationTime(const QString& path, const timespec& time)
{
    // The first entry is the access time and UTIME_OMIT leaves it as it is; the second is the
    // modification time to set. The inode's own change time cannot be chosen this way: the system
    // sets it to the present when this call succeeds.
    const timespec times[2] = { { 0, UTIME_OMIT }, time };
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// A file last written an hour ago, as the settings are when a school day starts.
bool ageFile(const QString& path)
{
    // Reads the time, goes back 3600 seconds and keeps the nanoseconds. The age matters to the
    // cache tests: a file written just now could change again within the same clock tick, while
    // one an hour old is past that doubt. For a missing file the second call fails too and the
    // result is false.
    timespec time = modificationTime(path);
    time.tv_sec -= 3600;
    return setModificationTime(path, time);
}
} // namespace

// Qt Test runs the private slots as tests in the order of their declaration. A slot whose name
// ends in _data is not a test: it runs before its partner and fills the rows, and the partner then
// runs once for each row. Both names therefore have to stay in step. The tests share no members,
// and each one that touches the store makes its own TestMachine.
class tst_clsRegistry : public QObject
{
    Q_OBJECT

private slots:
    void getValue_data();
    void getValue();
    void binaryAbove255RaisesGetValueError();

    void setValue_data();
    void setValue();
    void setValueFaults_data();
    void setValueFaults();
    void setValueOnMissingKeySucceedsAfterCreateKey();

    void listSubKey_data();
    void listSubKey();
    void listSubValue_data();
    void listSubValue();
    void deleteValue_data();
    void deleteValue();
    void deleteKey_data();
    void deleteKey();
    void createKey_data();
    void createKey();
    void keyExists_data();
    void keyExists();

    void otherRootsAndComputersAreRefused_data();
    void otherRootsAndComputersAreRefused();

    void valueToText_data();
    void valueToText();
    void valueEqualsZero_data();
    void valueEqualsZero();

    void damagedStoreRaisesAndStaysUnchanged_data();
    void damagedStoreRaisesAndStaysUnchanged();
    void writeThatCannotCompleteKeepsOldFile_data();
    void writeThatCannotCompleteKeepsOldFile();
    void writesKeepWhatAHandEditedFileHolds();
    void writeThatWouldPassTheSizeLimitIsRefused();
    void storeThatIsAFolderIsNeverReplaced_data();
    void storeThatIsAFolderIsNeverReplaced();

    // The first two tests of this group need root and skip themselves otherwise. The next two fork
    // or start processes of their own, so they depend on the platform's process and file lock
    // behaviour.
    void keyTheUserMayOnlyReadCannotBeOpened();
    void aFileTheUserMayNotReadIsNamedAsSuch();
    void writersInSeveralProcessesLoseNothing();
    void lockLeftByCrashedWriterDoesNotBlock_data();
    void lockLeftByCrashedWriterDoesNotBlock();
    void aLockHeldByAnotherWriterMakesTheWriteWait();

    // These tests look at the cache of the parsed file from both sides: it must spare repeated
    // reads, and it must still notice a change that the size and the modification time do not
    // show.
    void readsOfAnUnchangedFileReadItOnce();
    void aChangeByAnotherProcessIsSeen_data();
    void aChangeByAnotherProcessIsSeen();
};

// The store column has three cases to keep apart: a null QByteArray means that no file is written,
// a text is written as it stands, and the expected value tells what the read has to make of it.
void tst_clsRegistry::getValue_data()
{
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<RegistryValue>("expected");

    const QByteArray key = "[Software\\Zorvat]\n";
    QTest::newRow("a text value holding ddd reads as that text")
        << Settings << SettingsKey << "Test" << RegistryValue::text("ddd");
    QTest::newRow("a text of nothing but its terminating zero reads as the empty text")
        << key + textValueLine("Test", "") << SettingsKey << "Test" << RegistryValue::text(QString());
    QTest::newRow("a 32-bit number 20 reads as the number 20") << key + "\"modh\"=dword:00000014\n"
                                                               << SettingsKey << "modh" << RegistryValue::number(20);
    // The eight hex digits are the bits of a signed 32-bit number, so ffffffff is -1 and not
    // 4294967295.
    QTest::newRow("a 32-bit number with the top bit set reads as a negative number") << key
            + "\"modh\"=dword:ffffffff\n" << SettingsKey << "modh" << RegistryValue::number(-1);
    QTest::newRow("an absent value reads as empty") << Settings << SettingsKey << "absent" << RegistryValue();
    QTest::newRow("a value under an absent key reads as empty") << Settings << "Software\\Absent"
                                                                << "Test" << RegistryValue();
    QTest::newRow("with no store file at all everything reads as empty")
        << QByteArray() << SettingsKey << "Test" << RegistryValue();
    QTest::newRow("value names match without regard to case")
        << Settings << SettingsKey << "TEST" << RegistryValue::text("ddd");
    QTest::newRow("key paths match without regard to case") << Settings << "SOFTWARE\\zorvat"
                                                            << "Test" << RegistryValue::text("ddd");
    QTest::newRow("one leading backslash is dropped") << Settings << "\\Software\\Zorvat"
                                                      << "Test" << RegistryValue::text("ddd");
    // One backslash is dropped and one remains, so the path looked up still starts with a
    // backslash. No key has such a name, and the result is an empty value and not an error.
    QTest::newRow("of two leading backslashes one stays and the key is not found") << Settings << "\\\\Software\\Zorvat"
                                                                                   << "Test" << RegistryValue();
    QTest::newRow("the unnamed value is written as @") << key + "@=\"default\"\n"
                                                       << SettingsKey << "" << RegistryValue::text("default");
    QTest::newRow("quotes, backslashes and a line break come back unescaped")
        << key + textValueLine("x", R"(say \"hi\"\\there\nnext)") << SettingsKey << "x"
        << RegistryValue::text("say \"hi\"\\there\nnext");
    // The limit counts the terminating zero: 254 bytes and the zero take 255, while 255 bytes and
    // the zero would take 256. The two rows stand directly on either side of that limit.
    QTest::newRow("a text of 254 bytes fits the buffer with its zero")
        << key + textValueLine("x", QByteArray(254, 'a')) << SettingsKey << "x"
        << RegistryValue::text(QString(254, QLatin1Char('a')));
    QTest::newRow("a text of 255 bytes does not fit and reads as empty")
        << key + textValueLine("x", QByteArray(255, 'a')) << SettingsKey << "x" << RegistryValue();
    // The limit is in bytes and not in characters. U+0628 takes two bytes in UTF-8, so 127 letters
    // make 254 bytes, which fit, and 128 make 256, which do not.
    const QString arabic127 = QString(127, QChar(0x0628));
    QTest::newRow("127 Arabic letters are 254 bytes and read as the text")
        << key + textValueLine("x", arabic127.toUtf8()) << SettingsKey << "x" << RegistryValue::text(arabic127);
    QTest::newRow("128 Arabic letters are 256 bytes and read as empty")
        << key + textValueLine("x", QString(128, QChar(0x0628)).toUtf8()) << SettingsKey << "x" << RegistryValue();
    QTest::newRow("a one-byte binary reads as that byte") << key + "\"b\"=hex:2a\n"
                                                          << SettingsKey << "b" << RegistryValue::byte(42);
    // The lowest byte comes first: ff,00,00,00 is 255 + 0 + 0 + 0. The result is of the byte kind
    // although four bytes are stored, because the number is within 0 to 255.
    QTest::newRow("a four-byte binary is one little-endian number") << key + "\"b\"=hex:ff,00,00,00\n"
                                                                    << SettingsKey << "b" << RegistryValue::byte(255);
    QTest::newRow("an empty binary reads as the byte 0") << key + "\"b\"=hex:\n"
                                                         << SettingsKey << "b" << RegistryValue::byte(0);
    QTest::newRow("a binary of five bytes fails its second read and gives the 16-bit 0") << key
            + "\"b\"=hex:01,00,00,00,00\n" << SettingsKey << "b" << RegistryValue::integerZero();
    // 255 times "00," and a last "00" make 256 bytes. This row and the one of five bytes give
    // different results: the longer binary reads as an empty value, the shorter as the 16-bit 0.
    QTest::newRow("a binary longer than the buffer reads as empty")
        << key + "\"b\"=hex:" + QByteArray("00,").repeated(255) + "00\n"
        << SettingsKey << "b" << RegistryValue();
    QTest::newRow("a value of another type reads as empty") << key + "\"m\"=hex(7):61,00,00,00\n"
                                                            << SettingsKey << "m" << RegistryValue();
    // An empty pair of brackets is the section of the root itself, and an empty key path reads
    // from it.
    QTest::newRow("a value of the root itself") << "[]\n\"top\"=\"level\"\n" + Settings << ""
                                                << "top" << RegistryValue::text("level");
}

void tst_clsRegistry::getValue()
{
    QFETCH(QByteArray, store);
    QFETCH(QString, keyPath);
    QFETCH(QString, valueName);
    QFETCH(RegistryValue, expected);

    // Set up before the first registry call, because the operations find the store through the
    // paths this object provides.
    TestMachine machine;
    if (!store.isNull())
        machine.writeSettingsFile(store);
    const RegistryValue value = clsRegistry().GetValue(HKLM, keyPath, valueName);
    QCOMPARE(value, expected);
    // The kind is compared on its own as well, so that the row proves the kind of the result
    // whatever the equality of two values takes into account.
    QCOMPARE(value.kind(), expected.kind());
    // Reading must leave the store byte for byte as it was, and without a store it must not create
    // one.
    if (!store.isNull())
        QCOMPARE(machine.readFile(machine.settingsFile()), store);
    else
        QVERIFY(!QFile::exists(machine.settingsFile()));
}

void tst_clsRegistry::binaryAbove255RaisesGetValueError()
{
    TestMachine machine;
    // With the lowest byte first, 00,01 is 0 + 1 * 256 = 256, the smallest number that no longer
    // fits a byte. Unlike the five-byte binary, which gives a 0, this one raises.
    machine.writeSettingsFile("[Software\\Zorvat]\n\"b\"=hex:00,01\n");
    const QString mismatch = mismatchOfRaised([] { clsRegistry().GetValue(HKLM, SettingsKey, QStringLiteral("b")); },
                                              11002, QStringLiteral("GetValue"));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // The message names the file and the value, so that the school can find the line to mend.
    const std::optional<AppError> error
        = errorOf([] { clsRegistry().GetValue(HKLM, SettingsKey, QStringLiteral("b")); });
    QVERIFY(error);
    QVERIFY2(error->detail().contains(machine.settingsFile()), qPrintable(error->detail()));
    // The expected Arabic text says "the value b under the key [Software\Zorvat]", so the wording
    // of the message is part of what is tested here.
    QVERIFY2(error->detail().contains(QStringLiteral("القيمة b تحت المفتاح [Software\\Zorvat]")),
             qPrintable(error->detail()));
    QVERIFY2(error->detail().contains(QStringLiteral("hex:")), qPrintable(error->detail()));
}

// The column storedLine holds the bytes that must appear in the file, and expected holds what a
// read gives afterwards. They are separate because the two can differ: a text of 255 bytes is
// stored in full but reads back as empty. In these rows SetValue has to return true, also where it
// leaves the value alone.
void tst_clsRegistry::setValue_data()
{
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<RegistryValue>("expected");
    QTest::addColumn<QByteArray>("storedLine");

    const QByteArray key = "[Software\\Zorvat]\n";
    QTest::newRow("a text on an absent value is stored as text")
        << key << SettingsKey << "Test" << QVariant(QStringLiteral("ddd")) << RegistryValue::text("ddd")
        << QByteArray("\"Test\"=\"ddd\"\n");
    // The number is passed as qint16, a type that QVariant keeps apart from int. With no earlier
    // value to set the type, a number is stored as its digits in a text.
    QTest::newRow("the 16-bit number 2 on an absent value is stored as the text 2")
        << key << SettingsKey << "comm" << QVariant::fromValue<qint16>(2) << RegistryValue::text("2")
        << QByteArray("\"comm\"=\"2\"\n");
    QTest::newRow("a number over an existing text is stored as text")
        << Settings << SettingsKey << "comm" << QVariant::fromValue<qint16>(2) << RegistryValue::text("2")
        << QByteArray("\"comm\"=\"2\"\n");
    QTest::newRow("a text over an existing text replaces it")
        << Settings << SettingsKey << "star1" << QVariant(QStringLiteral("True")) << RegistryValue::text("True")
        << QByteArray("\"star1\"=\"True\"\n");
    // The type already stored decides the new one. The text 50 is turned into a number because a
    // 32-bit number stands there, and 50 is 32 in hex. The old 14 in hex is 20.
    QTest::newRow("the text 50 over an existing 32-bit number stores the number 50")
        << key + "\"ftrh\"=dword:00000014\n"
        << SettingsKey << "ftrh" << QVariant(QStringLiteral("50")) << RegistryValue::number(50)
        << QByteArray("\"ftrh\"=dword:00000032\n");
    // -2 as 32 bits is fffffffe, which the read turns back into -2.
    QTest::newRow("a negative number over an existing 32-bit number keeps the type")
        << key + "\"ftrh\"=dword:00000014\n"
        << SettingsKey << "ftrh" << QVariant(-2) << RegistryValue::number(-2)
        << QByteArray("\"ftrh\"=dword:fffffffe\n");
    // The name in the file keeps its first spelling: the write asks for FTRH and the line still
    // begins with "ftrh". A second line with the other spelling would leave two values of one
    // name.
    QTest::newRow("a value named in other letter case is the same value and keeps its type")
        << key + "\"ftrh\"=dword:00000014\n"
        << SettingsKey << "FTRH" << QVariant(QStringLiteral("7")) << RegistryValue::number(7)
        << QByteArray("\"ftrh\"=dword:00000007\n");
    // The expected text stops after "hex:", so this row does not fix how many bytes are written.
    // The value itself is checked by reading it back.
    QTest::newRow("a number into an existing binary reads back as that byte")
        << key + "\"b\"=hex:01\n"
        << SettingsKey << "b" << QVariant(200) << RegistryValue::byte(200) << QByteArray("\"b\"=hex:");
    QTest::newRow("an empty text is stored as an empty text")
        << Settings << SettingsKey << "adad" << QVariant(QString()) << RegistryValue::text(QString())
        << QByteArray("\"adad\"=\"\"\n");
    QTest::newRow("an Arabic text round-trips")
        << key << SettingsKey << "msg" << QVariant(QStringLiteral("جرس الحصة الأولى"))
        << RegistryValue::text(QStringLiteral("جرس الحصة الأولى"))
        << QStringLiteral("\"msg\"=\"جرس الحصة الأولى\"\n").toUtf8();
    // The text holds a line break followed by something that looks like a key. Written as the
    // escape \n it stays inside the quotes; written raw it would start a section named Evil, which
    // the check of the subkeys in the test would find.
    QTest::newRow("quotes, backslashes and line breaks stay inside one line")
        << key << SettingsKey << "x" << QVariant(QStringLiteral("a\"b\\c\nd\re]\n[Evil]"))
        << RegistryValue::text(QStringLiteral("a\"b\\c\nd\re]\n[Evil]"))
        << QByteArray(R"("x"="a\"b\\c\nd\re]\n[Evil]")"
                      "\n");
    QTest::newRow("a value name with a quote and a line break stays one value")
        << key << SettingsKey << "n\"]\n[Evil" << QVariant(QStringLiteral("v")) << RegistryValue::text("v")
        << QByteArray(R"("n\"]\n[Evil"="v")"
                      "\n");
    QTest::newRow("a text longer than the buffer is stored although it reads back as empty")
        << key << SettingsKey << "x" << QVariant(QString(255, QLatin1Char('a'))) << RegistryValue()
        << textValueLine("x", QByteArray(255, 'a'));
    QTest::newRow("a binary longer than the buffer is replaced by a text")
        << key + "\"b\"=hex:" + QByteArray("00,").repeated(255) + "00\n"
        << SettingsKey << "b" << QVariant(QStringLiteral("t")) << RegistryValue::text("t")
        << QByteArray("\"b\"=\"t\"\n");
    // The call still reports success, although the line in the file is the same before and after.
    // A caller cannot tell from the return value that this type was skipped.
    QTest::newRow("a value of another type is left as it is")
        << key + "\"m\"=hex(7):61,00\n"
        << SettingsKey << "m" << QVariant(QStringLiteral("t")) << RegistryValue() << QByteArray("\"m\"=hex(7):61,00\n");
    QTest::newRow("the path with a leading backslash writes the same key")
        << key << "\\Software\\Zorvat"
        << "adad" << QVariant(QStringLiteral("4")) << RegistryValue::text("4") << QByteArray("\"adad\"=\"4\"\n");
}

void tst_clsRegistry::setValue()
{
    QFETCH(QByteArray, store);
    QFETCH(QString, keyPath);
    QFETCH(QString, valueName);
    QFETCH(QVariant, value);
    QFETCH(RegistryValue, expected);
    QFETCH(QByteArray, storedLine);

    TestMachine machine;
    machine.writeSettingsFile(store);
    QVERIFY(clsRegistry().SetValue(HKLM, keyPath, valueName, value));

    // Reads through SettingsKey and not through keyPath. The row with the leading backslash
    // therefore proves that both spellings reach one key.
    QCOMPARE(clsRegistry().GetValue(HKLM, SettingsKey, valueName), expected);
    const QByteArray written = machine.readFile(machine.settingsFile());
    QVERIFY2(written.contains(storedLine), written.constData());
    // The written bytes are parsed once more by a fresh RegistryFile, independent of what the
    // registry class keeps in memory. This shows that the file is well formed and lets the test
    // list its keys.
    RegistryFile parsed;
    QString problem;
    QVERIFY2(RegistryFile::parse(written, &parsed, &problem), qPrintable(problem));
    // Only the one key the test wrote to (and its parent) is in the store.
    QCOMPARE(parsed.subKeys(QString()), QStringList { QStringLiteral("Software") });
    QCOMPARE(parsed.subKeys(QStringLiteral("Software")), QStringList { QStringLiteral("Zorvat") });
    // The other values are untouched.
    if (store == Settings && valueName != QLatin1String("adad"))
        QCOMPARE(clsRegistry().GetValue(HKLM, SettingsKey, QStringLiteral("adad")), RegistryValue::text("3"));
}

// Each row must raise 11001 and leave the store as it was. They fall into three groups: a key that
// cannot be found, a value that the stored type cannot hold, and a root or computer other than the
// local machine root.
void tst_clsRegistry::setValueFaults_data()
{
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<quint32>("root");
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("computerName");

    const QByteArray withNumber = "[Software\\Zorvat]\n\"ftrh\"=dword:00000014\n\"b\"=hex:01\n";
    QTest::newRow("a key that does not exist is not created") << Settings << quint32(HKLM) << "Software\\Zorvat\\Ports"
                                                              << "COM1" << QVariant(QStringLiteral("x")) << QString();
    QTest::newRow("a key that does not exist in a store that does not exist")
        << QByteArray() << quint32(HKLM) << SettingsKey << "Test" << QVariant(QStringLiteral("ddd")) << QString();
    QTest::newRow("a text that is not a number over a 32-bit number")
        << withNumber << quint32(HKLM) << SettingsKey << "ftrh" << QVariant(QStringLiteral("abc")) << QString();
    // The limit is that of a signed number, 2147483647. 3000000000 would fit 32 bits without a
    // sign, but it would read back as a negative number, so it is refused.
    QTest::newRow("a number beyond 32 bits over a 32-bit number")
        << withNumber << quint32(HKLM) << SettingsKey << "ftrh" << QVariant(QStringLiteral("3000000000")) << QString();
    QTest::newRow("a number above 255 into a binary")
        << withNumber << quint32(HKLM) << SettingsKey << "b" << QVariant(256) << QString();
    QTest::newRow("a key path with two leading backslashes") << Settings << quint32(HKLM) << "\\\\Software\\Zorvat"
                                                             << "Test" << QVariant(QStringLiteral("x")) << QString();
    QTest::newRow("another root") << Settings << quint32(clsRegistry::HKEY_CURRENT_USER) << SettingsKey << "Test"
                                  << QVariant(QStringLiteral("x")) << QString();
    QTest::newRow("a computer name") << Settings << quint32(HKLM) << SettingsKey << "Test"
                                     << QVariant(QStringLiteral("x")) << QStringLiteral("SCHOOL-PC");
}

void tst_clsRegistry::setValueFaults()
{
    QFETCH(QByteArray, store);
    QFETCH(quint32, root);
    QFETCH(QString, keyPath);
    QFETCH(QString, valueName);
    QFETCH(QVariant, value);
    QFETCH(QString, computerName);

    TestMachine machine;
    if (!store.isNull())
        machine.writeSettingsFile(store);
    const QString mismatch
        = mismatchOfRaised([&] { clsRegistry().SetValue(root, keyPath, valueName, value, computerName); }, 11001,
                           QStringLiteral("SetValue"));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // Where no store existed, the failed write must not leave one behind, nor a temporary file.
    // The lock file is allowed, because entriesOf drops it from the list.
    if (store.isNull())
        QCOMPARE(entriesOf(machine.machineDir()), QStringList());
    else
        QCOMPARE(machine.readFile(machine.settingsFile()), store);
    QVERIFY(!clsRegistry().KeyExists(HKLM, QStringLiteral("Software\\Zorvat\\Ports")));
}

// Shows the order a caller has to keep: SetValue does not create the key, so CreateKey comes
// first. The same registry object is used before and after, so the earlier failure must not be
// remembered once the key exists.
void tst_clsRegistry::setValueOnMissingKeySucceedsAfterCreateKey()
{
    TestMachine machine;
    const clsRegistry registry;
    const QString mismatch
        = mismatchOfRaised([&] { registry.SetValue(HKLM, SettingsKey, QStringLiteral("Test"), QStringLiteral("ddd")); },
                           11001, QStringLiteral("SetValue"));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QVERIFY(!registry.KeyExists(HKLM, SettingsKey));

    QVERIFY(registry.CreateKey(HKLM, SettingsKey));
    QVERIFY(registry.SetValue(HKLM, SettingsKey, QStringLiteral("Test"), QStringLiteral("ddd")));
    QCOMPARE(clsRegistry().GetValue(HKLM, SettingsKey, QStringLiteral("Test")), RegistryValue::text("ddd"));
    // The key above was never asked for by name. CreateKey has to make the missing parents too.
    QVERIFY(clsRegistry().KeyExists(HKLM, QStringLiteral("Software")));
}

void tst_clsRegistry::listSubKey_data()
{
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<qint32>("index");
    QTest::addColumn<QString>("expected");

    const QByteArray name254(254, 'k');
    const QByteArray name255(255, 'l');
    // The direct subkeys of Software are Zorvat, Other, the name of 254 bytes and the name of 255
    // bytes, at index 0 to 3 in file order. Ports stands between the first two but belongs to
    // Zorvat, so it takes no index here.
    const QByteArray store = "[Software]\n[Software\\Zorvat]\n[Software\\Zorvat\\Ports]\n[Software\\Other]\n"
                             "[Software\\"
        + name254 + "]\n[Software\\" + name255 + "]\n";
    QTest::newRow("index 0 is the first subkey") << store << "Software" << 0 << "Zorvat";
    QTest::newRow("index 1 is the second subkey") << store << "Software" << 1 << "Other";
    QTest::newRow("a name of 254 bytes fits the buffer") << store << "Software" << 2 << QString::fromLatin1(name254);
    // A name that is too long keeps its place at index 3 and gives the same empty text as index 4,
    // which is past the end. The two cases look alike to a caller.
    QTest::newRow("a name of 255 bytes lists as the empty text") << store << "Software" << 3 << QString();
    QTest::newRow("an index past the last subkey gives the empty text") << store << "Software" << 4 << QString();
    QTest::newRow("a negative index gives the empty text") << store << "Software" << -1 << QString();
    QTest::newRow("only direct subkeys are listed") << store << "software\\ZORVAT" << 0 << "Ports";
    QTest::newRow("a key without subkeys gives the empty text") << store << "Software\\Zorvat\\Ports" << 0 << QString();
    QTest::newRow("an absent key gives the empty text") << store << "Software\\Absent" << 0 << QString();
    QTest::newRow("the root lists its top keys") << store << "" << 0 << "Software";
    QTest::newRow("a leading backslash is dropped") << store << "\\Software" << 0 << "Zorvat";
    QTest::newRow("a key given only by its full path still has its parents")
        << QByteArray("[Software\\Zorvat]\n\"Test\"=\"ddd\"\n") << "Software" << 0 << "Zorvat";
}

void tst_clsRegistry::listSubKey()
{
    QFETCH(QByteArray, store);
    QFETCH(QString, keyPath);
    QFETCH(qint32, index);
    QFETCH(QString, expected);

    TestMachine machine;
    machine.writeSettingsFile(store);
    QCOMPARE(clsRegistry().ListSubKey(HKLM, keyPath, index), expected);
}

// The test appends two values to the six of the common store. That makes "ftrh" the value at index
// 5, puts the name of 254 bytes at 6 and the name of 255 bytes at 7, and leaves 8 as the first
// index past the end.
void tst_clsRegistry::listSubValue_data()
{
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<qint32>("index");
    QTest::addColumn<QString>("expected");

    QTest::newRow("index 0 is the first value") << SettingsKey << 0 << "Test";
    QTest::newRow("the values come in the order of the store") << SettingsKey << 5 << "ftrh";
    QTest::newRow("a name of 254 bytes fits the buffer") << SettingsKey << 6 << QString(254, QLatin1Char('v'));
    QTest::newRow("a name of 255 bytes lists as the empty text") << SettingsKey << 7 << QString();
    QTest::newRow("an index past the last value gives the empty text") << SettingsKey << 8 << QString();
    QTest::newRow("a negative index gives the empty text") << SettingsKey << -1 << QString();
    QTest::newRow("a key without values gives the empty text") << "Software" << 0 << QString();
    QTest::newRow("an absent key gives the empty text") << "Software\\Absent" << 0 << QString();
}

void tst_clsRegistry::listSubValue()
{
    QFETCH(QString, keyPath);
    QFETCH(qint32, index);
    QFETCH(QString, expected);

    TestMachine machine;
    machine.writeSettingsFile(Settings + textValueLine(QByteArray(254, 'v'), "")
                              + textValueLine(QByteArray(255, 'w'), ""));
    QCOMPARE(clsRegistry().ListSubValue(HKLM, keyPath, index), expected);
}

void tst_clsRegistry::deleteValue_data()
{
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("a present value is deleted") << SettingsKey << "adad" << true;
    QTest::newRow("a value named in other letter case is deleted") << "\\software\\zorvat"
                                                                   << "ADAD" << true;
    QTest::newRow("an absent value gives false") << SettingsKey << "absent" << false;
    QTest::newRow("a value under an absent key gives false") << "Software\\Absent"
                                                             << "adad" << false;
}

void tst_clsRegistry::deleteValue()
{
    QFETCH(QString, keyPath);
    QFETCH(QString, valueName);
    QFETCH(bool, deleted);

    TestMachine machine;
    machine.writeSettingsFile(Settings);
    QCOMPARE(clsRegistry().DeleteValue(HKLM, keyPath, valueName), deleted);
    // Holds for both outcomes: a deleted value and one that was absent read as empty. The branches
    // below then tell apart a file that lost one line and a file that was not touched.
    QCOMPARE(clsRegistry().GetValue(HKLM, keyPath, valueName), RegistryValue());
    if (deleted) {
        QVERIFY(!machine.readFile(machine.settingsFile()).contains("\"adad\""));
        QCOMPARE(clsRegistry().GetValue(HKLM, SettingsKey, QStringLiteral("modh")), RegistryValue::text("20"));
    } else {
        QCOMPARE(machine.readFile(machine.settingsFile()), Settings);
    }
}

void tst_clsRegistry::deleteKey_data()
{
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("a key without subkeys is deleted with its values") << SettingsKey << true;
    QTest::newRow("a leading backslash is dropped") << "\\SOFTWARE\\zorvat" << true;
    QTest::newRow("a key that still has subkeys is kept") << "Software" << false;
    QTest::newRow("an absent key gives false") << "Software\\Absent" << false;
    QTest::newRow("the root itself cannot be deleted") << "" << false;
}

// The outcomes share their first checks: the key exists afterwards exactly when the deletion was
// refused, and its parent Software stays in either case, even though no subkey may be left under
// it.
void tst_clsRegistry::deleteKey()
{
    QFETCH(QString, keyPath);
    QFETCH(bool, deleted);

    TestMachine machine;
    machine.writeSettingsFile(Settings);
    QCOMPARE(clsRegistry().DeleteKey(HKLM, keyPath), deleted);
    QCOMPARE(clsRegistry().KeyExists(HKLM, SettingsKey), !deleted);
    QVERIFY(clsRegistry().KeyExists(HKLM, QStringLiteral("Software")));
    if (deleted)
        QCOMPARE(clsRegistry().GetValue(HKLM, SettingsKey, QStringLiteral("Test")), RegistryValue());
    else
        QCOMPARE(machine.readFile(machine.settingsFile()), Settings);
}

// The column keysAfter lists the keys in the spelling the file must hold. It doubles as a sign for
// the test: two entries mean that no key was added, either because the key was already there or
// because the path names no key.
void tst_clsRegistry::createKey_data()
{
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<bool>("created");
    QTest::addColumn<QStringList>("keysAfter");

    const QStringList keys = { QStringLiteral("Software"), SettingsKey };
    QTest::newRow("a new key is created with every key above it")
        << "Software\\Zorvat\\Ports\\USB" << true
        << (keys
            + QStringList { QStringLiteral("Software\\Zorvat\\Ports"),
                            QStringLiteral("Software\\Zorvat\\Ports\\USB") });
    // The new key takes the stored spelling of its parents: asked for as SOFTWARE\ZORVAT\Ports, it
    // is kept as Software\Zorvat\Ports. Otherwise the file would hold two spellings of the same
    // parent.
    QTest::newRow("a new key under a key spelled in other letter case joins that key")
        << "SOFTWARE\\ZORVAT\\Ports" << true << (keys + QStringList { QStringLiteral("Software\\Zorvat\\Ports") });
    QTest::newRow("an existing key is only opened") << "\\software\\zorvat" << true << keys;
    QTest::newRow("the root is only opened") << "" << true << keys;
    QTest::newRow("two leading backslashes name no key") << "\\\\Software\\New" << false << keys;
    QTest::newRow("an empty name inside the path names no key") << "Software\\\\New" << false << keys;
    QTest::newRow("a line break cannot start a section of its own") << "Software\\a]\n[Evil" << false << keys;
}

void tst_clsRegistry::createKey()
{
    QFETCH(QString, keyPath);
    QFETCH(bool, created);
    QFETCH(QStringList, keysAfter);

    TestMachine machine;
    machine.writeSettingsFile(Settings);
    QCOMPARE(clsRegistry().CreateKey(HKLM, keyPath), created);

    const QByteArray written = machine.readFile(machine.settingsFile());
    // Opening a key or refusing a path must not rewrite the file. The common store has no line for
    // Software, and a rewrite adds one, so even a write without a change of content would break
    // this comparison.
    if (keysAfter.size() == 2)
        QCOMPARE(written, Settings);
    RegistryFile parsed;
    QString problem;
    QVERIFY2(RegistryFile::parse(written, &parsed, &problem), qPrintable(problem));
    for (const QString& key : keysAfter) {
        QVERIFY2(parsed.findKey(key), qPrintable(key));
        // The lookup alone would accept another letter case. Comparing the path text proves the
        // spelling as well.
        QCOMPARE(parsed.findKey(key)->path, key);
    }
    QCOMPARE(clsRegistry().GetValue(HKLM, SettingsKey, QStringLiteral("Test")), RegistryValue::text("ddd"));
}

void tst_clsRegistry::keyExists_data()
{
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<bool>("exists");

    QTest::newRow("a present key") << SettingsKey << true;
    QTest::newRow("a present key in other letter case") << "SOFTWARE\\ZORVAT" << true;
    QTest::newRow("a leading backslash is dropped") << "\\Software\\Zorvat" << true;
    QTest::newRow("two leading backslashes keep one") << "\\\\Software\\Zorvat" << false;
    QTest::newRow("an absent key") << "Software\\Absent" << false;
    QTest::newRow("the root") << "" << true;
}

void tst_clsRegistry::keyExists()
{
    QFETCH(QString, keyPath);
    QFETCH(bool, exists);

    TestMachine machine;
    machine.writeSettingsFile(Settings);
    QCOMPARE(clsRegistry().KeyExists(HKLM, keyPath), exists);
}

void tst_clsRegistry::otherRootsAndComputersAreRefused_data()
{
    QTest::addColumn<quint32>("root");
    QTest::addColumn<QString>("computerName");

    QTest::newRow("HKEY_CURRENT_USER") << quint32(clsRegistry::HKEY_CURRENT_USER) << QString();
    QTest::newRow("HKEY_CLASSES_ROOT") << quint32(clsRegistry::HKEY_CLASSES_ROOT) << QString();
    QTest::newRow("HKEY_USERS") << quint32(clsRegistry::HKEY_USERS) << QString();
    QTest::newRow("HKEY_CURRENT_CONFIG") << quint32(clsRegistry::HKEY_CURRENT_CONFIG) << QString();
    QTest::newRow("a handle that is no root") << quint32(0) << QString();
    QTest::newRow("the machine root of another computer") << quint32(HKLM) << QStringLiteral("SCHOOL-PC");
    // On Windows a dot is a usual name for the local machine. Here a computer name that is not
    // empty is refused, the dot included.
    QTest::newRow("the machine root of the computer named dot") << quint32(HKLM) << QStringLiteral(".");
}

void tst_clsRegistry::otherRootsAndComputersAreRefused()
{
    QFETCH(quint32, root);
    QFETCH(QString, computerName);

    TestMachine machine;
    machine.writeSettingsFile(Settings);
    const clsRegistry registry;
    // SetValue is the one operation that reports the refusal by raising; the others answer with an
    // empty value, an empty text or false. The calls run over a store in which the key and the
    // value do exist, so a root or computer name that was ignored would show as a found value.
    const QString setMismatch = mismatchOfRaised(
        [&] { registry.SetValue(root, SettingsKey, QStringLiteral("Test"), QStringLiteral("x"), computerName); }, 11001,
        QStringLiteral("SetValue"));
    QVERIFY2(setMismatch.isEmpty(), qPrintable(setMismatch));
    QCOMPARE(registry.GetValue(root, SettingsKey, QStringLiteral("Test"), computerName), RegistryValue());
    QCOMPARE(registry.ListSubKey(root, QStringLiteral("Software"), 0, computerName), QString());
    QCOMPARE(registry.ListSubValue(root, SettingsKey, 0, computerName), QString());
    QVERIFY(!registry.DeleteValue(root, SettingsKey, QStringLiteral("Test"), computerName));
    QVERIFY(!registry.CreateKey(root, QStringLiteral("Software\\New"), computerName));
    QVERIFY(!registry.DeleteKey(root, SettingsKey, computerName));
    QVERIFY(!registry.KeyExists(root, SettingsKey, computerName));
    QVERIFY(!registry.KeyExists(root, clsRegistry::RunKeyPath, computerName));
    QCOMPARE(machine.readFile(machine.settingsFile()), Settings);
    // The refusal comes before anything is written: the folder holds just the store, and asking
    // for the Run key has not created the autostart folder.
    QCOMPARE(entriesOf(machine.machineDir()), QStringList { QStringLiteral("hklm.reg") });
    QVERIFY(!QFileInfo::exists(machine.autostartDir()));
}

void tst_clsRegistry::valueToText_data()
{
    QTest::addColumn<RegistryValue>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty gives the empty text") << RegistryValue() << QString();
    QTest::newRow("a text gives itself") << RegistryValue::text(" True") << " True";
    QTest::newRow("a byte gives its digits") << RegistryValue::byte(255) << "255";
    // The lowest 32-bit number is written as a subtraction because 2147483648 does not fit an int,
    // so the minus sign would be applied to a wider type.
    QTest::newRow("a 32-bit number gives its digits") << RegistryValue::number(-2147483647 - 1) << "-2147483648";
    QTest::newRow("the 16-bit 0 gives 0") << RegistryValue::integerZero() << "0";
}

void tst_clsRegistry::valueToText()
{
    QFETCH(RegistryValue, value);
    QFETCH(QString, text);
    QCOMPARE(value.toText(), text);
    // A null text marks an empty value, while a value of another kind gives a text that is not
    // null. A caller can thus tell "no value" from a stored text without asking for the kind.
    QCOMPARE(value.toText().isNull(), value.isEmpty());
}

// The column firstRun tells whether the value "Test" counts as 0, the sign of a first start. An
// absent value and one that cannot be read count as 0, and so do numbers and bytes of 0. A text
// does not, not even the text "0".
void tst_clsRegistry::valueEqualsZero_data()
{
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<bool>("firstRun");

    const QByteArray key = "[Software\\Zorvat]\n";
    QTest::newRow("an absent key counts as 0") << QByteArray() << true;
    QTest::newRow("an absent Test counts as 0") << key << true;
    QTest::newRow("a Test holding ddd is not 0") << key + textValueLine("Test", "ddd") << false;
    QTest::newRow("a Test holding the number 0 counts as 0") << key + "\"Test\"=dword:00000000\n" << true;
    QTest::newRow("a Test holding the number 1 is not 0") << key + "\"Test\"=dword:00000001\n" << false;
    QTest::newRow("a Test holding the text 0 is a text, never equal to a number")
        << key + textValueLine("Test", "0") << false;
    QTest::newRow("a Test holding the byte 0 counts as 0") << key + "\"Test\"=hex:00\n" << true;
    // 300 bytes do not fit the buffer, so the read gives an empty value, and an empty value equals
    // 0.
    QTest::newRow("a Test too long to read counts as 0") << key + textValueLine("Test", QByteArray(300, 'd')) << true;
}

void tst_clsRegistry::valueEqualsZero()
{
    QFETCH(QByteArray, store);
    QFETCH(bool, firstRun);

    TestMachine machine;
    if (!store.isNull())
        machine.writeSettingsFile(store);
    QCOMPARE(clsRegistry().GetValue(HKLM, SettingsKey, QStringLiteral("Test")).equalsZero(), firstRun);
}

// Combines ten kinds of damage with the eight operations, which makes 80 rows. Reading operations
// are included because a damaged store must raise there too: treated as an empty store, it would
// be replaced by the next write.
void tst_clsRegistry::damagedStoreRaisesAndStaysUnchanged_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<QString>("reason");

    const QByteArray key = "[Software\\Zorvat]\n\"Test\"=\"ddd\"\n";
    const struct
    {
        const char* name;
        QByteArray store;
        QString reason;
    } damages[] = {
        { "a line that is neither key nor value", key + "star1 False\n", QStringLiteral("السطر 3") },
        { "an unknown escape in a text", key + "\"comm\"=\"C:\\q\"\n", QStringLiteral("السطر 3") },
        { "text that is not UTF-8", key + "\"comm\"=\"\xff\xfe\"\n", QStringLiteral("UTF-8") },
        { "a value before any key", "\"Test\"=\"ddd\"\n" + key, QStringLiteral("السطر 1") },
        { "an unfinished key name", "[Software\\Zorvat\n\"Test\"=\"ddd\"\n", QStringLiteral("السطر 1") },
        { "a number that is not eight hex digits", key + "\"adad\"=dword:3\n", QStringLiteral("السطر 3") },
        { "an unfinished text", key + "\"adad\"=\"3\n", QStringLiteral("السطر 3") },
        { "a bad binary byte", key + "\"b\"=hex:1g\n", QStringLiteral("السطر 3") },
        { "an empty name inside a key path", "[Software\\\\Zorvat]\n", QStringLiteral("السطر 1") },
        { "a file larger than any settings file", key + ";" + QByteArray(RegistryFile::MaxFileSize, 'x') + "\n",
          QString::number(RegistryFile::MaxFileSize) },
    };
    for (const auto& damage : damages) {
        for (int operation = SetValueOp; operation <= KeyExistsOp; ++operation) {
            QTest::addRow("%s raises over %s", OperationNames[operation], damage.name)
                << operation << damage.store << damage.reason;
        }
    }
}

void tst_clsRegistry::damagedStoreRaisesAndStaysUnchanged()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, store);
    QFETCH(QString, reason);

    TestMachine machine;
    machine.writeSettingsFile(store);
    const std::optional<AppError> error = errorOf([&] { call(static_cast<Operation>(operation), HKLM, SettingsKey); });
    QVERIFY(error);
    // The number follows from the position in the enum: for KeyExistsOp it is 11001 + 7 = 11008.
    // The L keeps the sum a long, the type that the error number is compared in.
    QCOMPARE(error->number(), 11001L + operation);
    QCOMPARE(error->source(), QStringLiteral("clsRegistry"));
    QCOMPARE(error->description(), QString::fromLatin1(OperationNames[operation]));
    QVERIFY2(error->detail().contains(machine.settingsFile()), qPrintable(error->detail()));
    QVERIFY2(error->detail().contains(reason), qPrintable(error->detail()));
    QVERIFY2(hasArabic(error->detail()), qPrintable(error->detail()));

    // Neither the file nor the folder may change: no repaired version, no backup copy and no
    // half-written temporary file.
    QCOMPARE(machine.readFile(machine.settingsFile()), store);
    QCOMPARE(entriesOf(machine.machineDir()), QStringList { QStringLiteral("hklm.reg") });
}

// Lists the four operations that write. The other four do not make a new file, so a limit on file
// size has nothing to stop there.
void tst_clsRegistry::writeThatCannotCompleteKeepsOldFile_data()
{
    QTest::addColumn<int>("operation");

    QTest::newRow("SetValue raises 11001") << int(SetValueOp);
    QTest::newRow("DeleteValue raises 11004") << int(DeleteValueOp);
    QTest::newRow("CreateKey raises 11005") << int(CreateKeyOp);
    QTest::newRow("DeleteKey raises 11006") << int(DeleteKeyOp);
}

void tst_clsRegistry::writeThatCannotCompleteKeepsOldFile()
{
    QFETCH(int, operation);

    TestMachine machine;
    // The file is larger than any file the write may now make, so every new version fails part way.
    const QByteArray store = Settings + textValueLine("note", QByteArray(2000, 'p')) + "[Software\\Zorvat\\Ports]\n";
    machine.writeSettingsFile(store);
    // DeleteKey refuses a key that still has subkeys, without writing. SettingsKey has the subkey
    // Ports in this store, so DeleteKey is pointed at Ports itself, which it can delete and for
    // which it has to write.
    const QString keyPath = operation == DeleteKeyOp ? QStringLiteral("Software\\Zorvat\\Ports") : SettingsKey;
    std::optional<AppError> error;
    {
        // The store is more than 2000 bytes long, and the new version stays above 512 bytes even
        // when a value or a key is removed. The inner block ends the guard's life before the
        // checks, so that it covers the one call and not the output of the test itself.
        const FileSizeLimit limit(512);
        error = errorOf([&] { call(static_cast<Operation>(operation), HKLM, keyPath); });
    }
    QVERIFY2(error, "the write that could not complete went unnoticed");
    QCOMPARE(error->number(), 11001L + operation);
    QCOMPARE(error->description(), QString::fromLatin1(OperationNames[operation]));
    QVERIFY2(error->detail().contains(machine.settingsFile()), qPrintable(error->detail()));
    QVERIFY2(hasArabic(error->detail()), qPrintable(error->detail()));
    // The old content must survive in full. A write straight into the settings file would have cut
    // it off at the limit.
    QCOMPARE(machine.readFile(machine.settingsFile()), store);
    QCOMPARE(entriesOf(machine.machineDir()), QStringList { QStringLiteral("hklm.reg") });
}

void tst_clsRegistry::writesKeepWhatAHandEditedFileHolds()
{
    TestMachine machine;
    // Lines ending in CR alone, with comments: once read as one comment line, that is as an
    // empty store, which the next write replaced.
    machine.writeSettingsFile("; edited by the caretaker\r[Software\\Zorvat]\r\"Test\"=\"ddd\"\r; three rings\r"
                              "\"adad\"=\"3\"\r\"modh\"=dword:00000014\r");
    QVERIFY(clsRegistry().SetValue(HKLM, SettingsKey, QStringLiteral("ftrh"), QStringLiteral("50")));
    // What a write does to a file edited by hand: line ends become LF, a line for the parent
    // Software appears, and the new value goes to the end of its key. Both comments keep their
    // places, the second one between the same two values, and the 32-bit number keeps its form.
    QCOMPARE(machine.readFile(machine.settingsFile()),
             QByteArray("; edited by the caretaker\n\n[Software]\n\n[Software\\Zorvat]\n\"Test\"=\"ddd\"\n"
                        "; three rings\n\"adad\"=\"3\"\n\"modh\"=dword:00000014\n\"ftrh\"=\"50\"\n"));
}

void tst_clsRegistry::writeThatWouldPassTheSizeLimitIsRefused()
{
    TestMachine machine;
    // The size comes to the limit minus 98 bytes: the settings, a semicolon, the filling that is
    // 100 short, and a line end. The value line written below takes 210 bytes (9 for the name, the
    // equals sign and the quotes, 200 for the text, 1 for the line end), which passes the limit.
    const QByteArray store = Settings + ";" + QByteArray(RegistryFile::MaxFileSize - Settings.size() - 100, 'x') + "\n";
    machine.writeSettingsFile(store);
    // Proves that the store is still accepted as it stands, so that the error below comes from the
    // growth and not from the file already there.
    QCOMPARE(clsRegistry().GetValue(HKLM, SettingsKey, QStringLiteral("adad")), RegistryValue::text("3"));
    const std::optional<AppError> error = errorOf(
        [] { clsRegistry().SetValue(HKLM, SettingsKey, QStringLiteral("note"), QString(200, QLatin1Char('n'))); });
    QVERIFY(error);
    QCOMPARE(error->number(), 11001L);
    QVERIFY2(error->detail().contains(QString::number(RegistryFile::MaxFileSize)), qPrintable(error->detail()));
    QCOMPARE(machine.readFile(machine.settingsFile()), store);
}

void tst_clsRegistry::storeThatIsAFolderIsNeverReplaced_data()
{
    QTest::addColumn<int>("operation");
    for (int operation = SetValueOp; operation <= KeyExistsOp; ++operation)
        QTest::addRow("%s raises and says that a folder stands there", OperationNames[operation]) << operation;
}

void tst_clsRegistry::storeThatIsAFolderIsNeverReplaced()
{
    QFETCH(int, operation);

    TestMachine machine;
    // The folder is given a subfolder, so it is not empty. Its survival is checked at the end,
    // which would reveal an attempt to clear the way for a new file.
    QVERIFY(QDir().mkpath(machine.settingsFile() + QStringLiteral("/keep")));
    const std::optional<AppError> error = errorOf([&] { call(static_cast<Operation>(operation), HKLM, SettingsKey); });
    QVERIFY(error);
    QCOMPARE(error->number(), 11001L + operation);
    QCOMPARE(error->description(), QString::fromLatin1(OperationNames[operation]));
    QVERIFY2(error->detail().contains(machine.settingsFile()), qPrintable(error->detail()));
    // The Arabic words mean "a folder and not a file". The same message is expected from reading
    // and from writing operations.
    QVERIFY2(error->detail().contains(QStringLiteral("مجلد وليس ملفًا")), qPrintable(error->detail()));
    QVERIFY(QFileInfo(machine.settingsFile() + QStringLiteral("/keep")).isDir());
    QCOMPARE(entriesOf(machine.machineDir()), QStringList { QStringLiteral("hklm.reg") });
}

void tst_clsRegistry::keyTheUserMayOnlyReadCannotBeOpened()
{
    // Root is needed to change the user of the child process. Without it the test is skipped and
    // not failed.
    if (geteuid() != 0)
        QSKIP("needs root: the check runs in a child process that becomes an unprivileged user, for whom a "
              "root-owned store may be read but not changed");

    TestMachine machine;
    machine.writeSettingsFile(Settings);
    const QString runEntry = machine.autostartDir() + QStringLiteral("/zorvat.desktop");
    QVERIFY(QDir().mkpath(machine.autostartDir()));
    {
        QFile entry(runEntry);
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=zorvat\nExec=/usr/bin/zorvat\n");
    }
    // These bits are mode 0755 for folders, and the set below is 0644 for files: others may enter
    // and read but not change. They are set explicitly, because the process's umask or the way the
    // folders were made could have left them closed to others.
    const QFileDevice::Permissions folder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions file
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // The folder above the machine folder is opened as well. Without the right to pass through it
    // the child could not reach the store at all, and the test would prove something else.
    for (const QString& path :
         { QFileInfo(machine.machineDir()).absolutePath(), machine.machineDir(), machine.autostartDir() })
        QVERIFY(QFile::setPermissions(path, folder));
    QVERIFY(QFile::setPermissions(machine.settingsFile(), file));
    QVERIFY(QFile::setPermissions(runEntry, file));
    const QByteArray before = machine.readFile(machine.settingsFile());

    // The values become exit codes of the child, so Passed has to be 0 and the others have to stay
    // small and distinct. They tell the parent which step failed, since a failed check in the
    // child could not be reported through Qt Test.
    enum Result
    {
        Passed,
        CannotDrop,
        CannotRead,
        KeyOpened,
        ValueRead,
        WriteNotRefused,
        CreateNotRefused,
        RunKeyOpened,
        RunValueRead,
        RunWriteNotRefused
    };
    const int result = exitCodeOfChild([&] {
        // The order matters: the extra groups and the group id have to go while the process is
        // still root, because after setuid it no longer has the right to change them. A group left
        // over could still give access. The user id is then read back to make sure.
        if (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0 || geteuid() != Nobody)
            return int(CannotDrop);
        // A control step: the plain file can be read by this user. The refusals that follow
        // therefore come from the rule of the registry class, which opens a key for reading and
        // writing together, and not from a file that is out of reach.
        QFile readable(machine.settingsFile());
        if (!readable.open(QIODevice::ReadOnly) || readable.readAll() != before
            || !QFile(runEntry).open(QIODevice::ReadOnly))
            return int(CannotRead);
        const clsRegistry registry;
        if (registry.KeyExists(HKLM, SettingsKey))
            return int(KeyOpened);
        if (!registry.GetValue(HKLM, SettingsKey, QStringLiteral("Test")).isEmpty())
            return int(ValueRead);
        // The forms of refusal differ: KeyExists gives false and GetValue an empty value, as if
        // the key were absent, and SetValue raises 11001. CreateKey and DeleteValue answer false.
        const std::optional<AppError> error
            = errorOf([&] { registry.SetValue(HKLM, SettingsKey, QStringLiteral("Test"), QStringLiteral("x")); });
        if (!error || error->number() != 11001)
            return int(WriteNotRefused);
        if (registry.CreateKey(HKLM, QStringLiteral("Software\\New"))
            || registry.DeleteValue(HKLM, SettingsKey, QStringLiteral("Test")))
            return int(CreateNotRefused);
        // The Run key is backed by the autostart folder and not by the settings file, so the same
        // rule is tested there again with an entry that exists and can be read.
        if (registry.KeyExists(HKLM, clsRegistry::RunKeyPath))
            return int(RunKeyOpened);
        if (!registry.GetValue(HKLM, clsRegistry::RunKeyPath, QStringLiteral("zorvat")).isEmpty())
            return int(RunValueRead);
        const std::optional<AppError> runError = errorOf(
            [&] { registry.SetValue(HKLM, clsRegistry::RunKeyPath, QStringLiteral("zorvat"), QStringLiteral("/x")); });
        if (!runError || runError->number() != 11001)
            return int(RunWriteNotRefused);
        return int(Passed);
    });

    const QMap<int, const char*> meaning = {
        { -1, "the child process did not end normally" },
        { CannotDrop, "the child could not become an unprivileged user" },
        { CannotRead, "the unprivileged user could not read the store, so the check proves nothing" },
        { KeyOpened, "KeyExists opened a key the user may only read" },
        { ValueRead, "GetValue read a value under a key the user may only read" },
        { WriteNotRefused, "SetValue did not raise 11001 for a key the user may only read" },
        { CreateNotRefused, "CreateKey or DeleteValue did not refuse" },
        { RunKeyOpened, "KeyExists opened a Run key the user may only read" },
        { RunValueRead, "GetValue read the Run key that the user may only read" },
        { RunWriteNotRefused, "SetValue did not raise 11001 for a Run key the user may only read" },
    };
    QVERIFY2(result == Passed, meaning.value(result, "the child failed in an unexpected way"));
    // Checked by the parent, which can still read everything. The refused calls must have left
    // neither changed bytes nor extra files in either folder.
    QCOMPARE(machine.readFile(machine.settingsFile()), before);
    QCOMPARE(entriesOf(machine.machineDir()), QStringList { QStringLiteral("hklm.reg") });
    QCOMPARE(entriesOf(machine.autostartDir()), QStringList { QStringLiteral("zorvat.desktop") });
}

void tst_clsRegistry::aFileTheUserMayNotReadIsNamedAsSuch()
{
    if (geteuid() != 0)
        QSKIP("needs root: the check runs in a child process that becomes an unprivileged user, for whom a "
              "root-owned store of mode 0600 cannot be read");

    TestMachine machine;
    machine.writeSettingsFile(Settings);
    const QFileDevice::Permissions folder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    for (const QString& path : { QFileInfo(machine.machineDir()).absolutePath(), machine.machineDir() })
        QVERIFY(QFile::setPermissions(path, folder));
    // Mode 0600: the owner root may read and write, others may do neither. The folders stay open
    // to others, so the obstacle is the file alone and the message has to say so.
    QVERIFY(QFile::setPermissions(machine.settingsFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QByteArray before = machine.readFile(machine.settingsFile());

    enum Result
    {
        Passed,
        CannotDrop,
        CouldRead,
        WriteNotRefused,
        FolderBlamed,
        FileNotNamed,
        NoRepair
    };
    const int result = exitCodeOfChild([&] {
        if (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0 || geteuid() != Nobody)
            return int(CannotDrop);
        if (QFile(machine.settingsFile()).open(QIODevice::ReadOnly))
            return int(CouldRead);
        // Takes the error apart and returns the first point that fails. The code for a missing or
        // wrong error is passed in, while the codes for the message are fixed.
        const auto check = [&](const std::optional<AppError>& error, Result refused) {
            if (!error || error->number() != 11001 || error->description() != QLatin1String("SetValue"))
                return int(refused);
            const QString detail = error->detail();
            // The path of the settings file begins with the path of its folder, so a plain search
            // for the folder would match in a correct message too. The added space finds the
            // folder path where it ends by itself; the second search finds the Arabic word for
            // "the folder".
            if (detail.contains(machine.machineDir() + QStringLiteral(" "))
                || detail.contains(QStringLiteral("المجلد")))
                return int(FolderBlamed);
            // The Arabic words mean "reading the settings file", followed by the full path. The
            // message must name what could not be done and to which file.
            if (!detail.contains(QStringLiteral("قراءة ملف الإعدادات %1").arg(machine.settingsFile())))
                return int(FileNotNamed);
            if (!detail.contains(QStringLiteral("sudo ")) || !detail.contains(QStringLiteral("zorvat-setup")))
                return int(NoRepair);
            return int(Passed);
        };
        // The start-up reads no marker from it and takes the start for a first run, whose first
        // write (star1) is refused.
        if (!clsRegistry().GetValue(HKLM, SettingsKey, QStringLiteral("Test")).equalsZero())
            return int(CouldRead);
        return check(errorOf([] {
                         clsRegistry().SetValue(HKLM, SettingsKey, QStringLiteral("star1"), QStringLiteral("False"));
                     }),
                     WriteNotRefused);
    });

    const QMap<int, const char*> meaning = {
        { -1, "the child process did not end normally" },
        { CannotDrop, "the child could not become an unprivileged user" },
        { CouldRead, "the unprivileged user could read the store, so the check proves nothing" },
        { WriteNotRefused, "SetValue did not raise 11001 SetValue" },
        { FolderBlamed, "the message blames the folder" },
        { FileNotNamed, "the message does not say that the settings file cannot be read, with its path" },
        { NoRepair, "the message names no repair command" },
    };
    QVERIFY2(result == Passed, meaning.value(result, "the child failed in an unexpected way"));
    QCOMPARE(machine.readFile(machine.settingsFile()), before);
    QCOMPARE(entriesOf(machine.machineDir()), QStringList { QStringLiteral("hklm.reg") });
}

void tst_clsRegistry::writersInSeveralProcessesLoseNothing()
{
    TestMachine machine;
    // The key has to exist before the writers start, because SetValue does not create it and the
    // children would otherwise fail on their first write.
    QVERIFY(clsRegistry().CreateKey(HKLM, SettingsKey));
    constexpr int Writers = 4;
    constexpr int WritesEach = 20;

    QList<pid_t> children;
    // As with the other fork, pending output is written first so that the children do not repeat
    // it. The helper for child processes is not used here, because it waits for its child and the
    // writers have to run at the same time.
    fflush(stdout);
    fflush(stderr);
    for (int writer = 0; writer < Writers; ++writer) {
        const pid_t child = fork();
        if (child == 0) {
            int code = 0;
            try {
                for (int i = 0; i < WritesEach; ++i) {
                    // Names such as w0_0 or w3_19 are unique to a writer, so no value is
                    // overwritten. An update lost because two processes read the same old file and
                    // wrote one after the other shows up as a missing name.
                    if (!clsRegistry().SetValue(HKLM, SettingsKey, QStringLiteral("w%1_%2").arg(writer).arg(i), i))
                        code = 1;
                }
            } catch (...) {
                code = 2;
            }
            _exit(code);
        }
        QVERIFY(child > 0);
        children.append(child);
    }
    // The parent collects each child before it reads the store. Exit code 1 means that a write
    // gave false, 2 that it raised.
    for (const pid_t child : children) {
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    const clsRegistry registry;
    for (int writer = 0; writer < Writers; ++writer) {
        for (int i = 0; i < WritesEach; ++i) {
            QCOMPARE(registry.GetValue(HKLM, SettingsKey, QStringLiteral("w%1_%2").arg(writer).arg(i)),
                     RegistryValue::text(QString::number(i)));
        }
    }
    // Four writers with 20 values make 80, at index 0 to 79. Nothing at index 80 means that no
    // value is there twice or under a damaged name.
    QCOMPARE(registry.ListSubValue(HKLM, SettingsKey, Writers * WritesEach), QString());
    QCOMPARE(entriesOf(machine.machineDir()), QStringList { QStringLiteral("hklm.reg") });
}

void tst_clsRegistry::lockLeftByCrashedWriterDoesNotBlock_data()
{
    QTest::addColumn<QString>("left");
    QTest::newRow("a writer killed while it held the lock") << QStringLiteral("killed");
    // The lock file of an older version, naming a process that may since have been reused.
    QTest::newRow("an older version's lock file") << QStringLiteral("old");
}

// The next write takes the lock at once: no wait for a lock that nobody holds.
void tst_clsRegistry::lockLeftByCrashedWriterDoesNotBlock()
{
    QFETCH(QString, left);
    TestMachine machine;
    machine.writeSettingsFile(Settings);
    const QString lockPath = machine.settingsFile() + QStringLiteral(".lock");
    if (left == QLatin1String("killed")) {
        // The child takes the lock and ends inside the check itself, so the FileLock destructor
        // does not run and nothing is released in an orderly way. The system drops the lock with
        // the process and the file stays. Exit code 0 tells that the lock was really held.
        const int code = exitCodeOfChild([&] {
            FileLock lock(lockPath);
            QString problem;
            // Ends without letting go, as a killed writer does.
            _exit(lock.tryLock(0, &problem) ? 0 : 1);
            // Not reached, but it gives the lambda the int result that the helper's parameter type
            // requires.
            return 1;
        });
        QCOMPARE(code, 0);
    } else {
        QFile file(lockPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file names the parent of the test process, which is alive. Code that judged the lock
        // by the process number in the file would take it as held and wait.
        file.write(QByteArray::number(::getppid()) + "\nzorvat\nanother-host\n");
    }
    QVERIFY(QFile::exists(lockPath));

    {
        // Nobody holds it: taken without waiting at all.
        FileLock next(lockPath);
        QString problem;
        // A wait of 0 makes this strict: a lock that is still held fails at once. The inner block
        // then releases it, because the SetValue after it has to take the same lock.
        QVERIFY2(next.tryLock(0, &problem), qPrintable(problem));
    }
    QVERIFY(clsRegistry().SetValue(HKLM, SettingsKey, QStringLiteral("adad"), QStringLiteral("4")));
    QCOMPARE(clsRegistry().GetValue(HKLM, SettingsKey, QStringLiteral("adad")), RegistryValue::text("4"));
}

void tst_clsRegistry::aLockHeldByAnotherWriterMakesTheWriteWait()
{
    TestMachine machine;
    machine.writeSettingsFile(Settings);
    // Another process in the middle of a short write: the next write waits for it, then goes.
    QProcess holder;
    // The flock command creates the lock file if needed and runs the shell line while it holds the
    // lock. "held" is printed after the lock is taken, so waiting for that line makes sure that
    // the write below meets a lock in use. It is let go after 0.3 seconds, and the write must then
    // succeed without raising.
    holder.start(QStringLiteral("flock"),
                 { machine.settingsFile() + QStringLiteral(".lock"), QStringLiteral("-c"),
                   QStringLiteral("echo held; sleep 0.3") });
    QVERIFY(holder.waitForReadyRead(30000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
    QVERIFY(clsRegistry().SetValue(HKLM, SettingsKey, QStringLiteral("adad"), QStringLiteral("5")));
    QVERIFY(holder.waitForFinished(30000));
    QCOMPARE(clsRegistry().GetValue(HKLM, SettingsKey, QStringLiteral("adad")), RegistryValue::text("5"));
}

void tst_clsRegistry::readsOfAnUnchangedFileReadItOnce()
{
    TestMachine machine;
    machine.writeSettingsFile(Settings);
    // Times taken as exact, so that the file just written counts as read once its bytes were.
    RegistryStore::setTimestampGranularity(0);
    // The granularity is a setting of the whole process. The guard puts it back also when a failed
    // comparison leaves the function early, so later tests are not affected.
    const auto systemGranularity = qScopeGuard([] { RegistryStore::setTimestampGranularity(-1); });
    const clsRegistry registry;
    // What the timer window asks while it opens: every setting, the key, the autostart entry.
    auto openTimerWindow = [&] {
        for (const char* name : { "Test", "star1", "comm", "adad", "modh", "ftrh" })
            registry.GetValue(HKLM, SettingsKey, QString::fromLatin1(name));
        registry.KeyExists(HKLM, SettingsKey);
        registry.ListSubValue(HKLM, SettingsKey, 0);
        registry.GetValue(HKLM, clsRegistry::RunKeyPath, QStringLiteral("Zorvat"));
    };

    // The counters run on from earlier tests, so the test takes their values first and compares
    // differences.
    const int reads = RegistryStore::readCount();
    const int parses = RegistryStore::parseCount();
    openTimerWindow();
    openTimerWindow();
    // The two openings make eighteen calls together, yet the file is read and parsed once. An
    // absent autostart entry must not cause more reads of the settings file.
    QCOMPARE(RegistryStore::readCount() - reads, 1);
    QCOMPARE(RegistryStore::parseCount() - parses, 1);

    // A write of this process is read back, once.
    QVERIFY(registry.SetValue(HKLM, SettingsKey, QStringLiteral("adad"), QStringLiteral("4")));
    // Taken after the write, so parsing done by the write itself is not counted. The reads that
    // follow may parse the new content once between them.
    const int parsesAfterWrite = RegistryStore::parseCount();
    QCOMPARE(registry.GetValue(HKLM, SettingsKey, QStringLiteral("adad")), RegistryValue::text("4"));
    openTimerWindow();
    QCOMPARE(RegistryStore::parseCount() - parsesAfterWrite, 1);

    // On a file system of whole seconds, a file written just now may change again within the
    // same second: its bytes are read again and compared, but parsed only when they changed.
    RegistryStore::setTimestampGranularity(2'000'000'000);
    machine.writeSettingsFile(Settings);
    const int parsesOfNewFile = RegistryStore::parseCount();
    openTimerWindow();
    // Back to "3" from the "4" written before: the cached content has to give way to the new file.
    // The many reads of the same bytes still cost a single parse.
    QCOMPARE(registry.GetValue(HKLM, SettingsKey, QStringLiteral("adad")), RegistryValue::text("3"));
    QCOMPARE(RegistryStore::parseCount() - parsesOfNewFile, 1);
}

void tst_clsRegistry::aChangeByAnotherProcessIsSeen_data()
{
    // inPlace tells whether the file keeps its inode. "4" leaves the size at that of the old "3",
    // and "40" makes it one byte longer. The rows with the same size and the same time are the
    // hardest: what remains to notice is the change time of the inode, or the inode itself.
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<QByteArray>("adad");
    QTest::addColumn<bool>("sameModificationTime");

    // "4" keeps the size; the modification time put back as it was, to the nanosecond, stands for
    // a change within the same tick of a coarse file system clock, or an editor that keeps it.
    QTest::newRow("written in place, same size, same time") << true << QByteArray("4") << true;
    QTest::newRow("written in place, same size") << true << QByteArray("4") << false;
    QTest::newRow("written in place, other size") << true << QByteArray("40") << false;
    QTest::newRow("renamed into place, same size, same time") << false << QByteArray("4") << true;
    QTest::newRow("renamed into place, other size") << false << QByteArray("40") << false;
}

void tst_clsRegistry::aChangeByAnotherProcessIsSeen()
{
    QFETCH(bool, inPlace);
    QFETCH(QByteArray, adad);
    QFETCH(bool, sameModificationTime);

    TestMachine machine;
    machine.writeSettingsFile(Settings);
    // Done before the first read, so that the cached content belongs to a file whose times are
    // long settled. The time is then kept in "before" to be put back after the change.
    QVERIFY(ageFile(machine.settingsFile()));
    const timespec before = modificationTime(machine.settingsFile());
    const clsRegistry registry;
    // Fills the cache with the old content. Without this read the last comparison would pass even
    // if changes went unnoticed.
    QCOMPARE(registry.GetValue(HKLM, SettingsKey, QStringLiteral("adad")), RegistryValue::text("3"));

    QByteArray changed = Settings;
    changed.replace("\"adad\"=\"3\"", "\"adad\"=\"" + adad + '"');
    if (inPlace) {
        // As `echo ... >` or an editor that writes over the file: the inode stays.
        QFile file(machine.settingsFile());
        // Truncating and writing through the same name keeps the inode. The file object ends with
        // this block and writes out what it holds, so the modification time is put back after the
        // last byte is written.
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QCOMPARE(file.write(changed), changed.size());
    } else {
        // As an editor that saves a new file and renames it over the old one.
        const QString next = machine.settingsFile() + QStringLiteral(".new");
        QFile file(next);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(changed), changed.size());
        // Closed before the rename, so that the complete content is in the file when it takes the
        // place of the old one.
        file.close();
        // The system call replaces an existing target in one step. QFile::rename would refuse,
        // because the settings file already exists.
        QVERIFY(::rename(QFile::encodeName(next).constData(), QFile::encodeName(machine.settingsFile()).constData())
                == 0);
    }
    if (sameModificationTime)
        QVERIFY(setModificationTime(machine.settingsFile(), before));

    QCOMPARE(registry.GetValue(HKLM, SettingsKey, QStringLiteral("adad")),
             RegistryValue::text(QString::fromLatin1(adad)));
}

// Runs the tests with a QCoreApplication, so no display is needed. The generated file included
// below is required because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_clsRegistry)
#include "tst_clsRegistry.moc"
