/*
 * Checks that values written under the Run key through clsRegistry end up as desktop entries in
 * the autostart folder, and that such entries read back as the same values. The helpers at the top
 * read an entry independently of the tested code: linesOf splits it, entryProblem checks its form,
 * and launcherArguments decodes its Exec value as a launcher would. The tests mostly write with
 * SetValue and then compare GetValue with the bytes on disk, so an error shared by writing and
 * reading still shows. Failure cases also compare the folder before and after the call. Each test
 * builds its own TestMachine first, because the paths it looks at come from there.
 */
#include "schedule/AppError.h"
#include "settings/AutostartFolder.h"
#include "settings/BuildSettings.h"
#include "settings/RegistryValue.h"
#include "settings/clsRegistry.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestMachine.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <functional>
#include <optional>

#include <sys/resource.h>

// Lets a RegistryValue travel through the QVariant storage of QtTest's data tables; addColumn and
// QFETCH in entryWrittenByHandIsRead need it.
Q_DECLARE_METATYPE(RegistryValue)

char* toString(const RegistryValue& value)
{
    // QCOMPARE prints this text when two values differ. The quotes make blanks at either end of a
    // command visible, and the bare word empty cannot be mistaken for a text, which is printed in
    // quotes.
    const QByteArray text = (value.isEmpty() ? QByteArray("empty") : '"' + value.toText().toUtf8() + '"');
    // QtTest frees the returned string with delete[], so it must be a heap copy and not a pointer
    // into the local byte array.
    return qstrdup(text.constData());
}

namespace {
constexpr quint32 HKLM = clsRegistry::HKEY_LOCAL_MACHINE;
// As every caller in the program passes it.
const QString RunKey = QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
// The value's name is also the file's base name: entryFile turns it into zorvat.desktop.
const QString Value = QStringLiteral("zorvat");

QString entryFile(const TestMachine& machine, const QString& name = Value)
{
    return machine.autostartDir() + QLatin1Char('/') + name + QStringLiteral(".desktop");
}

// Splits at line feeds only and drops the one empty piece behind a final line feed: "a\nb\n" gives
// two lines, and empty data gives none. A carriage return stays in its line, where entryProblem
// reports it.
QStringList linesOf(const QByteArray& data)
{
    QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The Exec value as a launcher reads it, worked out here from the freedesktop.org desktop entry rules:
// first the escapes of string values, then the quoting of arguments, then the field codes.
// Nothing when the value breaks those rules.
std::optional<QStringList> launcherArguments(const QString& value)
{
    // First pass, the string escapes. A literal backslash inside quotes takes four in the file:
    // this pass makes two of them, and the quoting pass below makes one.
    QString line;
    for (int i = 0; i < value.size(); ++i) {
        if (value.at(i) != QLatin1Char('\\')) {
            line += value.at(i);
            continue;
        }
        // The character after the backslash is consumed here, so a backslash that ends the value
        // has nothing to escape and the value is refused.
        if (++i == value.size())
            return std::nullopt;
        switch (value.at(i).unicode()) {
        case 's':
            line += QLatin1Char(' ');
            break;
        case 'n':
            line += QLatin1Char('\n');
            break;
        case 't':
            line += QLatin1Char('\t');
            break;
        case 'r':
            line += QLatin1Char('\r');
            break;
        case '\\':
            line += QLatin1Char('\\');
            break;
        // An escape such as \$ is not valid at this level. A quoted dollar sign has to stand in
        // the file as \\$, which this pass turns into \$ for the next one.
        default:
            return std::nullopt;
        }
    }

    // Characters that may not stand outside quotes. The blank and the double quote are listed too,
    // but their own branches below come first, so they never reach the reserved test.
    const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QStringList arguments;
    QString current;
    // Kept apart from current because an argument may be empty: a lone pair of quotes must yield
    // one empty argument, while a run of blanks must yield none.
    bool inArgument = false;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\')) {
                // Inside quotes a backslash may only precede a double quote, a backtick, a dollar
                // sign or another backslash; only the escaped character is kept.
                if (++i == line.size() || !QStringLiteral("\"`$\\").contains(line.at(i)))
                    return std::nullopt;
                current += line.at(i);
            } else {
                current += c;
            }
        } else if (c == QLatin1Char(' ')) {
            // Only the first blank after an argument closes it. Further blanks find inArgument
            // false, so two blanks in a row do not add an empty argument.
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
        } else if (c == QLatin1Char('"')) {
            // A quote may open in the middle of an argument and does not start a new one: a"b c"
            // gives the single argument ab c.
            quoted = true;
            inArgument = true;
        } else if (reserved.contains(c)) {
            return std::nullopt;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // The value ended inside an open quote.
    if (quoted)
        return std::nullopt;
    // The last argument has no blank behind it to close it.
    if (inArgument)
        arguments.append(current);

    // Field codes come last, on arguments already freed of their quoting, so a percent sign counts
    // the same inside quotes as outside: 50%% becomes 50%, and %f makes the whole value invalid.
    for (QString& argument : arguments) {
        QString plain;
        for (int i = 0; i < argument.size(); ++i) {
            if (argument.at(i) == QLatin1Char('%')) {
                // Any field code other than %% would be replaced by the launcher.
                if (++i == argument.size() || argument.at(i) != QLatin1Char('%'))
                    return std::nullopt;
            }
            // After a %% pair the index is on the second sign, so exactly one is kept.
            plain += argument.at(i);
        }
        argument = plain;
    }
    return arguments;
}

// Empty when the file is a desktop entry a launcher accepts; otherwise what is wrong.
QString entryProblem(const QByteArray& data)
{
    const QStringList lines = linesOf(data);
    QString group;
    QMap<QString, QString> keys;
    for (const QString& line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Checked on the raw line, before any decoding. A tab or carriage return in a command has
        // to appear as \t or \r in the file; the character itself is a problem here.
        for (const QChar c : line) {
            if (c.category() == QChar::Other_Control)
                return QStringLiteral("a control character in: %1").arg(line);
        }
        if (line.startsWith(QLatin1Char('['))) {
            // Only the first group's name is fixed. Later groups, such as a desktop action, may
            // have any name.
            if (group.isEmpty() && line != QLatin1String("[Desktop Entry]"))
                return QStringLiteral("the first group is %1").arg(line);
            group = line;
            continue;
        }
        if (group.isEmpty())
            return QStringLiteral("a line before the first group: %1").arg(line);
        const int equals = line.indexOf(QLatin1Char('='));
        // Covers both a line without an equals sign (-1) and one with nothing before it (0). Only
        // the first sign splits the line, so Exec=/opt/a=b has the value /opt/a=b.
        if (equals <= 0)
            return QStringLiteral("not a key: %1").arg(line);
        // Lines of other groups must still have the form of a key, but are not collected. An Exec
        // in an action group therefore neither counts as a duplicate nor stands in for a missing
        // one.
        if (group != QLatin1String("[Desktop Entry]"))
            continue;
        const QString key = line.left(equals);
        if (keys.contains(key))
            return QStringLiteral("the key %1 twice").arg(key);
        keys.insert(key, line.mid(equals + 1));
    }
    if (keys.value(QStringLiteral("Type")) != QLatin1String("Application"))
        return QStringLiteral("Type is not Application");
    // A missing key and an empty value are treated alike here, unlike Exec below, which only has
    // to be present; its value is left to launcherArguments.
    if (keys.value(QStringLiteral("Name")).isEmpty())
        return QStringLiteral("no Name");
    if (!keys.contains(QStringLiteral("Exec")))
        return QStringLiteral("no Exec");
    return QString();
}

// Lists folders and hidden files as well, so that anything created or removed shows. The result
// holds paths only, not contents.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    // QDirIterator promises no order, and two listings are compared element by element.
    files.sort();
    return files;
}

// True only for the AppError that SetValue raises, matched by number and description. No error or
// a different AppError gives false, and an exception of another type passes through to the caller.
bool raisesSetValueError(const std::function<void()>& action)
{
    try {
        action();
    } catch (const AppError& error) {
        return error.number() == 11001 && error.description() == QLatin1String("SetValue");
    }
    return false;
}
} // namespace

// QtTest runs a slot once for each row that the slot of the same name ending in _data has added,
// so such a pair must keep matching names.
class tst_AutostartFolder : public QObject
{
    Q_OBJECT

private slots:
    void commandRoundTrips_data();
    void commandRoundTrips();
    void commandTooLongForTheBufferReadsAsEmpty();
    void writingAgainReplacesTheEntry();
    void theProgramsEntryHasTheMenuNameAndIcon();
    void deleteValueRemovesTheEntry();
    void writeThatCannotCompleteKeepsTheOldEntry();
    void runKeyIsReachedInEveryForm_data();
    void runKeyIsReachedInEveryForm();
    void invalidNamesStayInsideTheFolder_data();
    void invalidNamesStayInsideTheFolder();
    void listSubValueListsTheEntries();
    void entryWrittenByHandIsRead_data();
    void entryWrittenByHandIsRead();
};

// Each row is one command that has to survive storage unchanged. The rows aim at the separate
// layers of the Exec format: string escapes, argument quoting, field codes and line structure.
void tst_AutostartFolder::commandRoundTrips_data()
{
    QTest::addColumn<QString>("command");

    QTest::newRow("a plain path") << QStringLiteral("/usr/bin/zorvat");
    QTest::newRow("blanks inside") << QStringLiteral("/opt/Zorvat School/bin/zorvat");
    QTest::newRow("a leading blank") << QStringLiteral(" /opt/zorvat");
    QTest::newRow("a trailing blank") << QStringLiteral("/opt/zorvat ");
    // Without quotes this would decode to no argument at all.
    QTest::newRow("nothing but blanks") << QStringLiteral("   ");
    QTest::newRow("double quotes") << QStringLiteral("/opt/\"quoted\" dir/zorvat");
    QTest::newRow("single quotes") << QStringLiteral("/opt/it's/zorvat");
    QTest::newRow("a backslash") << QStringLiteral("/opt/back\\slash/zorvat");
    QTest::newRow("two backslashes in a row") << QStringLiteral("C:\\\\zorvat");
    QTest::newRow("a trailing backslash") << QStringLiteral("/opt/zorvat\\");
    // The command really holds a backslash followed by a letter. If it were written without
    // escaping, the first decoding pass would turn the pairs into a blank and a newline.
    QTest::newRow("a backslash before s and n stays literal") << QStringLiteral("/opt/\\s\\n/zorvat");
    QTest::newRow("a dollar sign") << QStringLiteral("/opt/$HOME/zorvat");
    QTest::newRow("a backtick") << QStringLiteral("/opt/`id`/zorvat");
    QTest::newRow("a percent sign") << QStringLiteral("/opt/50%/zorvat");
    // Both signs belong to the command, so four are needed in the file for two to come back.
    QTest::newRow("a doubled percent sign") << QStringLiteral("/opt/%%/zorvat");
    QTest::newRow("a field code look-alike") << QStringLiteral("/opt/%f %u/zorvat");
    QTest::newRow("a newline") << QStringLiteral("/opt/line\nbreak/zorvat");
    QTest::newRow("a tab") << QStringLiteral("/opt/tab\there/zorvat");
    QTest::newRow("a carriage return") << QStringLiteral("/opt/return\rhere/zorvat");
    QTest::newRow("shell characters") << QStringLiteral("/opt/a;b|c&d>e<f*g?h(i)~j#k/zorvat");
    QTest::newRow("an equals sign and a bracket") << QStringLiteral("/opt/a=b/[Desktop Entry]/zorvat");
    QTest::newRow("Arabic with a blank") << QStringLiteral("/opt/برنامج الجرس/زورفات");
    QTest::newRow("Arabic without a blank") << QStringLiteral("/opt/الجرس/زورفات");
    // Not the ASCII blank that separates arguments, so it must neither split the command nor be
    // turned into an ordinary blank.
    QTest::newRow("a non-breaking space") << QStringLiteral("/opt/no\u00a0break/zorvat");
    QTest::newRow("the empty text") << QString(QLatin1String(""));
}

// Takes each command back along three ways: through GetValue, through the independent launcher
// decoding of the file, and through the execValue and commandOf pair without any file.
void tst_AutostartFolder::commandRoundTrips()
{
    QFETCH(QString, command);

    TestMachine machine;
    QVERIFY(clsRegistry().SetValue(HKLM, RunKey, Value, command));

    QCOMPARE(clsRegistry().GetValue(HKLM, RunKey, Value), RegistryValue::text(command));
    const QByteArray data = machine.readFile(entryFile(machine));
    QVERIFY(!data.isEmpty());
    const QString problem = entryProblem(data);
    QVERIFY2(problem.isEmpty(), qPrintable(problem + QStringLiteral("\n") + QString::fromUtf8(data)));

    const QStringList lines = linesOf(data);
    // Anchored at the line start, so a key that merely ends in Exec, or a command containing that
    // text, is not counted.
    const QStringList execLines = lines.filter(QRegularExpression(QStringLiteral("^Exec=")));
    QCOMPARE(execLines.size(), 1);
    // Skips the five characters of Exec= and leaves the raw value.
    const std::optional<QStringList> arguments = launcherArguments(execLines.first().mid(5));
    QVERIFY2(arguments, qPrintable(execLines.first()));
    // The whole command must come out as one argument. It is stored as the path of a program, so
    // its blanks never separate parameters.
    QCOMPARE(*arguments, QStringList { command });

    // The same entry for a plain path has as many lines: the command never adds one.
    QVERIFY(clsRegistry().SetValue(HKLM, RunKey, Value, QStringLiteral("/usr/bin/zorvat")));
    QCOMPARE(lines.size(), linesOf(machine.readFile(entryFile(machine))).size());

    QCOMPARE(AutostartFolder::commandOf(AutostartFolder::execValue(command)), command);
}

// Pins the limit from both sides: 5 + 249 = 254 bytes read back, and one more byte reads as an
// empty value.
void tst_AutostartFolder::commandTooLongForTheBufferReadsAsEmpty()
{
    TestMachine machine;
    const QString fits = QStringLiteral("/opt/") + QString(249, QLatin1Char('z'));
    const QString tooLong = fits + QLatin1Char('z');
    QCOMPARE(fits.toUtf8().size(), 254);

    QVERIFY(clsRegistry().SetValue(HKLM, RunKey, Value, fits));
    QCOMPARE(clsRegistry().GetValue(HKLM, RunKey, Value), RegistryValue::text(fits));
    QVERIFY(clsRegistry().SetValue(HKLM, RunKey, Value, tooLong));
    // The entry exists and starts the program, but the option reads as off.
    QVERIFY(QFile::exists(entryFile(machine)));
    QCOMPARE(clsRegistry().GetValue(HKLM, RunKey, Value), RegistryValue());
    // The entry itself holds the full command; the limit applies to GetValue, not to
    // AutostartFolder::read.
    QCOMPARE(AutostartFolder::read(Value), std::optional<QString>(tooLong));
}

void tst_AutostartFolder::writingAgainReplacesTheEntry()
{
    TestMachine machine;
    QVERIFY(clsRegistry().SetValue(HKLM, RunKey, Value, QStringLiteral("/old place/zorvat")));
    QVERIFY(clsRegistry().SetValue(HKLM, RunKey, Value, QStringLiteral("/new place/zorvat")));
    QCOMPARE(clsRegistry().GetValue(HKLM, RunKey, Value), RegistryValue::text(QStringLiteral("/new place/zorvat")));
    // Replaced atomically: no temporary file stays behind, and the settings file is not involved.
    QCOMPARE(QDir(machine.autostartDir()).entryList(QDir::Files | QDir::Hidden),
             QStringList { QStringLiteral("zorvat.desktop") });
    QVERIFY(!QFile::exists(machine.settingsFile()));
}

// The program's own value gets the application title and an icon. Another value is named after
// itself and has no Icon line.
void tst_AutostartFolder::theProgramsEntryHasTheMenuNameAndIcon()
{
    TestMachine machine;
    QVERIFY(clsRegistry().SetValue(HKLM, RunKey, Value, QStringLiteral("/usr/lib/zorvat/zorvat")));
    QVERIFY(clsRegistry().SetValue(HKLM, RunKey, QStringLiteral("other"), QStringLiteral("/usr/bin/other")));
    QFile own(entryFile(machine));
    QVERIFY(own.open(QIODevice::ReadOnly));
    const QStringList lines = linesOf(own.readAll());
    QVERIFY(lines.contains(QStringLiteral("Name=") + QString::fromUtf8(ZORVAT_APP_TITLE)));
    QVERIFY(lines.contains(QStringLiteral("Icon=zorvat")));
    QFile other(entryFile(machine, QStringLiteral("other")));
    QVERIFY(other.open(QIODevice::ReadOnly));
    const QStringList otherLines = linesOf(other.readAll());
    QVERIFY(otherLines.contains(QStringLiteral("Name=other")));
    QVERIFY(otherLines.filter(QStringLiteral("Icon=")).isEmpty());
}

void tst_AutostartFolder::deleteValueRemovesTheEntry()
{
    TestMachine machine;
    QVERIFY(clsRegistry().SetValue(HKLM, RunKey, Value, QStringLiteral("/usr/bin/zorvat")));
    QVERIFY(clsRegistry().SetValue(HKLM, RunKey, QStringLiteral("other"), QStringLiteral("/usr/bin/other")));

    QVERIFY(clsRegistry().DeleteValue(HKLM, RunKey, Value));
    QVERIFY(!QFile::exists(entryFile(machine)));
    QCOMPARE(clsRegistry().GetValue(HKLM, RunKey, Value), RegistryValue());
    // A second deletion finds no entry and reports false, without raising an error.
    QVERIFY(!clsRegistry().DeleteValue(HKLM, RunKey, Value));
    QCOMPARE(clsRegistry().GetValue(HKLM, RunKey, QStringLiteral("other")),
             RegistryValue::text(QStringLiteral("/usr/bin/other")));
}

void tst_AutostartFolder::writeThatCannotCompleteKeepsTheOldEntry()
{
    TestMachine machine;
    QVERIFY(clsRegistry().SetValue(HKLM, RunKey, Value, QStringLiteral("/usr/bin/zorvat")));
    const QByteArray before = machine.readFile(entryFile(machine));

    bool raised = false;
    {
        // Leaves room for 16 bytes more than the old entry. The new command has 205 characters
        // against 15, so the new entry is at least 190 bytes longer and cannot be written in full.
        // The inner block ends the limit's lifetime before the checks run.
        const FileSizeLimit limit(before.size() + 16);
        raised = raisesSetValueError([] {
            clsRegistry().SetValue(HKLM, RunKey, Value, QStringLiteral("/opt/") + QString(200, QLatin1Char('z')));
        });
    }
    QVERIFY2(raised, "the entry that could not be written went unnoticed");
    // The old entry must be intact to the byte, and the listing below also asks for hidden files,
    // so a half-written temporary file would show.
    QCOMPARE(machine.readFile(entryFile(machine)), before);
    QCOMPARE(QDir(machine.autostartDir()).entryList(QDir::Files | QDir::Hidden),
             QStringList { QStringLiteral("zorvat.desktop") });
}

void tst_AutostartFolder::runKeyIsReachedInEveryForm_data()
{
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<bool>("isRunKey");

    QTest::newRow("with the leading backslash the callers pass") << RunKey << true;
    QTest::newRow("without a leading backslash") << clsRegistry::RunKeyPath << true;
    QTest::newRow("in other letter case")
        << QStringLiteral("software\\microsoft\\windows\\currentversion\\run") << true;
    // One leading backslash is dropped, as in the first row, but the second stays in the path,
    // which then no longer matches.
    QTest::newRow("two leading backslashes keep one and miss the key") << QLatin1Char('\\') + RunKey << false;
    QTest::newRow("a key below the Run key is not the Run key") << RunKey + QStringLiteral("\\Sub") << false;
}

void tst_AutostartFolder::runKeyIsReachedInEveryForm()
{
    QFETCH(QString, keyPath);
    QFETCH(bool, isRunKey);

    TestMachine machine;
    const clsRegistry registry;
    QCOMPARE(registry.KeyExists(HKLM, keyPath), isRunKey);
    if (isRunKey) {
        QVERIFY(registry.SetValue(HKLM, keyPath, Value, QStringLiteral("/usr/bin/zorvat")));
        // Written through one spelling and read through the usual one, which shows that both lead
        // to the same entry and not to two separate stores.
        QCOMPARE(registry.GetValue(HKLM, RunKey, Value), RegistryValue::text(QStringLiteral("/usr/bin/zorvat")));
        QCOMPARE(registry.GetValue(HKLM, keyPath, Value), RegistryValue::text(QStringLiteral("/usr/bin/zorvat")));
        // The Run key is a list of values only: it has no subkeys and is not deleted.
        QVERIFY(registry.CreateKey(HKLM, keyPath));
        QCOMPARE(registry.ListSubKey(HKLM, keyPath, 0), QString());
        QVERIFY(!registry.DeleteKey(HKLM, keyPath));
        QVERIFY(QFile::exists(entryFile(machine)));
        QVERIFY(!QFile::exists(machine.settingsFile()));
    } else {
        // A path that misses the key must fail loudly and leave no trace: not even the autostart
        // folder is created.
        QVERIFY(
            raisesSetValueError([&] { registry.SetValue(HKLM, keyPath, Value, QStringLiteral("/usr/bin/zorvat")); }));
        QVERIFY(!QFileInfo::exists(machine.autostartDir()));
        QCOMPARE(registry.GetValue(HKLM, keyPath, Value), RegistryValue());
    }
}

void tst_AutostartFolder::invalidNamesStayInsideTheFolder_data()
{
    QTest::addColumn<QString>("name");

    // With the suffix added and used as a path, this would reach x.desktop in the folder above,
    // which the test puts there.
    QTest::newRow("a climb to the folder above") << QStringLiteral("../x");
    QTest::newRow("a name with a slash") << QStringLiteral("a/b");
    QTest::newRow("a hidden name") << QStringLiteral(".hidden");
    QTest::newRow("the folder above itself") << QStringLiteral("..");
    QTest::newRow("the empty name") << QString();
    QTest::newRow("a name with a line break") << QStringLiteral("x\ny");
}

void tst_AutostartFolder::invalidNamesStayInsideTheFolder()
{
    QFETCH(QString, name);

    TestMachine machine;
    // For a folder's path, absolutePath gives its parent, so the listings cover the autostart
    // folder and what lies beside it.
    const QString root = QFileInfo(machine.autostartDir()).absolutePath();
    QVERIFY(QDir().mkpath(machine.autostartDir()));
    // An entry the name could reach if it were used as a path.
    QFile outside(root + QStringLiteral("/x.desktop"));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    // A complete entry with a command of its own: if the name ../x were followed as a path,
    // GetValue would return /outside instead of an empty value.
    outside.write("[Desktop Entry]\nType=Application\nName=x\nExec=/outside\n");
    outside.close();
    // Taken after the folder and the outside entry exist, so the later comparison shows only what
    // the three registry calls changed.
    const QStringList before = filesUnder(root);

    const clsRegistry registry;
    QVERIFY(raisesSetValueError([&] { registry.SetValue(HKLM, RunKey, name, QStringLiteral("/usr/bin/zorvat")); }));
    QCOMPARE(registry.GetValue(HKLM, RunKey, name), RegistryValue());
    QVERIFY(!registry.DeleteValue(HKLM, RunKey, name));
    QCOMPARE(filesUnder(root), before);
}

void tst_AutostartFolder::listSubValueListsTheEntries()
{
    TestMachine machine;
    const clsRegistry registry;
    QCOMPARE(registry.ListSubValue(HKLM, RunKey, 0), QString());

    QVERIFY(registry.SetValue(HKLM, RunKey, Value, QStringLiteral("/usr/bin/zorvat")));
    QVERIFY(registry.SetValue(HKLM, RunKey, QStringLiteral("another"), QStringLiteral("/usr/bin/another")));
    // Files that are no entries of the list.
    QFile(machine.autostartDir() + QStringLiteral("/readme.txt")).open(QIODevice::WriteOnly);
    // The temporary QFile closes at the end of the statement and leaves an empty file behind. Its
    // suffix is right, so only the leading dot keeps it off the list.
    QFile(machine.autostartDir() + QStringLiteral("/.hidden.desktop")).open(QIODevice::WriteOnly);
    QVERIFY(QDir().mkpath(machine.autostartDir() + QStringLiteral("/folder.desktop")));

    // The entry written second comes first, so positions follow the names and not the order of
    // writing. Positions start at 0, and one past the end or below zero gives an empty string.
    QCOMPARE(registry.ListSubValue(HKLM, RunKey, 0), QStringLiteral("another"));
    QCOMPARE(registry.ListSubValue(HKLM, RunKey, 1), Value);
    QCOMPARE(registry.ListSubValue(HKLM, RunKey, 2), QString());
    QCOMPARE(registry.ListSubValue(HKLM, RunKey, -1), QString());
    QCOMPARE(registry.ListSubKey(HKLM, RunKey, 0), QString());
    // Every listed name reads back.
    for (int i = 0; !registry.ListSubValue(HKLM, RunKey, i).isEmpty(); ++i)
        QVERIFY(!registry.GetValue(HKLM, RunKey, registry.ListSubValue(HKLM, RunKey, i)).isEmpty());
}

void tst_AutostartFolder::entryWrittenByHandIsRead_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<RegistryValue>("expected");

    // The main group's command must win over the later one in the action group, and it comes back
    // without its quotes.
    QTest::newRow("the command of the main group")
        << QByteArray("# written by hand\n[Desktop Entry]\nName=Zorvat\nType=Application\n"
                      "Exec=\"/opt/Zorvat School/zorvat\"\n\n[Desktop Action stop]\nExec=/bin/false\n")
        << RegistryValue::text(QStringLiteral("/opt/Zorvat School/zorvat"));
    // The foreign Exec stands before the main group, so a reader that took the first Exec line in
    // the file would return /bin/false.
    QTest::newRow("an Exec in another group only is no command")
        << QByteArray("[Desktop Action stop]\nExec=/bin/false\n[Desktop Entry]\nType=Application\n") << RegistryValue();
    QTest::newRow("an entry without an Exec line is no command")
        << QByteArray("[Desktop Entry]\nType=Application\nName=Zorvat\n") << RegistryValue();
}

// Puts the file in place directly, without SetValue, so reading is tested on entries whose layout
// the program did not choose.
void tst_AutostartFolder::entryWrittenByHandIsRead()
{
    QFETCH(QByteArray, entry);
    QFETCH(RegistryValue, expected);

    TestMachine machine;
    QVERIFY(QDir().mkpath(machine.autostartDir()));
    QFile file(entryFile(machine));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(entry);
    // Closing flushes the buffered bytes to disk; GetValue has to find the complete entry.
    file.close();
    QCOMPARE(clsRegistry().GetValue(HKLM, RunKey, Value), expected);
}

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(tst_AutostartFolder)
#include "tst_AutostartFolder.moc"
