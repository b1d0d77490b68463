// Reads and changes the bell program's machine-wide settings from the command line, in the
// manner of the usual registry tools: query, add and delete of a value under a key. It goes
// through the program's own settings class, so it sees and writes exactly what the program does.

#include "schedule/AppError.h"
#include "settings/AutostartFolder.h"
#include "settings/RegistryFile.h"
#include "settings/RegistryStore.h"
#include "settings/clsRegistry.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>

#include <unistd.h>

namespace {
// Scripts rely on these numbers, and UsageText repeats them. A declined question or a missing key
// gives 1, while a store that cannot be used gives 3, so a script can tell the two apart.
enum ExitStatus
{
    Done = 0,
    NotDone = 1, // key or value not found, or the change was not confirmed
    BadArguments = 2,
    StoreFault = 3 // the settings could not be read or written
};

// The one root that parseKey lets through; calls to clsRegistry in this tool pass it together with
// a path below the root.
constexpr quint32 HKLM = clsRegistry::HKEY_LOCAL_MACHINE;
const QString RootName = QStringLiteral("HKEY_LOCAL_MACHINE");
// The program reads a text back only while it fits 255 bytes with its terminating zero.
constexpr int MaxTextBytes = 254;

// One shared stream for the whole run, so that lines from different functions keep their order. It
// is not flushed here; what is still buffered goes out when the stream is destroyed at exit.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Messages and questions go here, apart from the listing on standard output, so a script can
// capture a query's result without them.
QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Every message in Arabic first, then in English, for administrators of either language.
void say(const QString& arabic, const QString& english)
{
    err() << "zorvat-reg: " << arabic << '\n' << "zorvat-reg: " << english << '\n';
    // Flushed at once, so that a message is on the screen before the tool goes on or ends.
    err().flush();
}

const char* const UsageText
    = "الاستعمال / usage:\n"
      "  zorvat-reg query  KEY [/v NAME]\n"
      "  zorvat-reg add    KEY /v NAME /d DATA [/t REG_SZ|REG_DWORD] [/f]\n"
      "  zorvat-reg delete KEY [/v NAME] [/f]\n"
      "\n"
      "يقرأ إعدادات برنامج الجرس ويغيّرها. المفتاح KEY يُكتب مع البادئة HKLM\\ أو بدونها،\n"
      "وبين علامتي تنصيص لأن الشرطة المائلة العكسية لها معنى في سطر الأوامر.\n"
      "Reads and changes the bell program's settings. KEY is a key of the machine-wide\n"
      "settings, with or without the HKLM\\ (or HKEY_LOCAL_MACHINE\\) prefix, under one of the\n"
      "root's own keys (SOFTWARE, SYSTEM, ...); quote it, since the shell treats backslashes\n"
      "specially (/ may stand for \\).\n"
      "\n"
      "  /v NAME   the value            /d DATA   its data\n"
      "  /t TYPE   REG_SZ (text, the default) or REG_DWORD (a number, decimal or 0x hex)\n"
      "  /f        overwrite or delete without asking\n"
      "\n"
      "Without /v, query lists the key's values and subkeys and delete removes the key with\n"
      "everything under it. The key HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run holds\n"
      "the programs started at logon (desktop entries in /etc/xdg/autostart).\n"
      "Settings file: $ZORVAT_MACHINE_DIR/hklm.reg, else /var/lib/zorvat/hklm.reg.\n"
      "\n"
      "أمثلة / examples:\n"
      "  zorvat-reg add 'HKLM\\Software\\Zorvat\\Ports' /v COM1 /d /dev/ttyUSB0 /f\n"
      "  zorvat-reg add 'HKLM\\Software\\Zorvat\\Ports' /v COM1 /d virtual /f\n"
      "  zorvat-reg query 'HKLM\\Software\\Zorvat'\n"
      "  zorvat-reg delete 'HKLM\\Software\\Zorvat\\Ports' /v COM1 /f\n"
      "\n"
      "Exit status: 0 done; 1 not found or not confirmed; 2 bad arguments;\n"
      "3 the settings could not be read or written (nothing was changed).\n";

enum class Command
{
    Query,
    Add,
    Delete
};

enum class DataType
{
    Text,
    DWord
};

// The command line after parsing, handed unchanged to every later step. The optional members keep
// "not given" apart from "given but empty": /d with an empty text stores an empty value, while no
// /d at all is refused for add. Without a value name, query and delete mean the whole key.
struct Arguments
{
    Command command = Command::Query;
    // The key as the user typed it, kept for messages that must show what actually reached the
    // tool after the shell was done with it.
    QString givenKey;
    QString keyPath; // below HKEY_LOCAL_MACHINE, without a leading backslash
    std::optional<QString> valueName;
    std::optional<QString> data;
    DataType type = DataType::Text;
    // The type has a default, so it cannot show by itself whether /t was written; this flag lets
    // query and delete refuse it.
    bool typeGiven = false;
    bool force = false;
    // The converted data, filled in only when a REG_DWORD is added.
    quint32 dword = 0;
};

// A refusal in both languages. The parsing functions return it instead of printing, and main
// prints it and sets the exit status in one place.
struct Problem
{
    QString arabic;
    QString english;
};

// Tells which of two stores a key belongs to: the Run key lives as entries in the autostart
// folder, other keys live in the settings file. Access checks, query, add and delete all branch on
// it, so a new operation has to ask it too.
bool isRunKey(const QString& path)
{
    return RegistryFile::samePath(path, clsRegistry::RunKeyPath);
}

// The keys right under the machine root; no other key can be made there.
bool underMachineKey(const QString& path)
{
    static const QStringList machineKeys
        = { QStringLiteral("HARDWARE"), QStringLiteral("SAM"), QStringLiteral("SECURITY"), QStringLiteral("SOFTWARE"),
            QStringLiteral("SYSTEM") };
    // Only the first name of the path counts, in any letter case: Software\Zorvat gives Software,
    // which matches SOFTWARE. An empty path is the root itself and passes, so callers that must
    // not touch the root check for that separately.
    return path.isEmpty() || machineKeys.contains(path.section(QLatin1Char('\\'), 0, 0), Qt::CaseInsensitive);
}

// A key outside those is, nearly always, a root the shell or a typing mistake has mangled.
Problem outsideMachineKeys(const QString& given)
{
    // Typed without quotes, HKLM\Software\Zorvat arrives as HKLMSoftwareZorvat. That is a valid
    // single key name with no known root, so parseKey lets it through and this message is the one
    // that explains what happened.
    return Problem {
        QStringLiteral("المفتاح %1 ليس تحت HKLM\\SOFTWARE ولا تحت غيره من مفاتيح الجذر (HARDWARE و SAM و SECURITY "
                       "و SYSTEM). إن كتبته بلا علامتي تنصيص فقد حذف سطر الأوامر الشرطات المائلة العكسية: اكتبه "
                       "بين علامتي تنصيص مفردتين، مثل 'HKLM\\Software\\Zorvat'.")
            .arg(given),
        QStringLiteral("%1 is not under HKLM\\SOFTWARE or another key of the machine root (HARDWARE, SAM, "
                       "SECURITY, SYSTEM). Without quotes the shell removes the backslashes: put the key in single "
                       "quotes, such as 'HKLM\\Software\\Zorvat'.")
            .arg(given)
    };
}

// Puts the root's full name back in front of a stored path; the empty path shows as the root
// alone, without a trailing backslash.
QString displayKey(const QString& path)
{
    return path.isEmpty() ? RootName : RootName + QLatin1Char('\\') + path;
}

// Turns what was typed into a path below the root. For HKLM/Software/Zorvat/ the slashes become
// backslashes, the head HKLM is cut off at index 4, and the last backslash is dropped, which
// leaves Software\Zorvat. The result is written only on success.
std::optional<Problem> parseKey(const QString& given, QString* path)
{
    QString key = given;
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const int slash = key.indexOf(QLatin1Char('\\'));
    // The head is compared in capitals, so hklm works too. The rest of the key keeps the letters
    // the user typed.
    const QString head = (slash < 0 ? key : key.left(slash)).toUpper();
    static const QStringList machineRoot = { QStringLiteral("HKLM"), QStringLiteral("HKEY_LOCAL_MACHINE") };
    static const QStringList otherRoots = { QStringLiteral("HKCU"), QStringLiteral("HKEY_CURRENT_USER"),
                                            QStringLiteral("HKCR"), QStringLiteral("HKEY_CLASSES_ROOT"),
                                            QStringLiteral("HKU"),  QStringLiteral("HKEY_USERS"),
                                            QStringLiteral("HKCC"), QStringLiteral("HKEY_CURRENT_CONFIG") };
    if (machineRoot.contains(head)) {
        // HKLM alone leaves an empty path, which stands for the root in the rest of the tool.
        key = slash < 0 ? QString() : key.mid(slash + 1);
    } else if (otherRoots.contains(head)) {
        // Another root is refused by name. Otherwise HKCU would be taken as an ordinary key name
        // below HKLM.
        return Problem {
            QStringLiteral("البرنامج لا يحفظ إلا في HKLM، والمفتاح %1 ليس تحته.").arg(given),
            QStringLiteral("the program keeps its settings only under HKLM; %1 is not there.").arg(given)
        };
    }
    // Forgives one extra backslash at each end, as when HKLM\\Software is typed inside single
    // quotes and leaves \Software. More than one would leave an empty name in the path, which the
    // check below refuses.
    if (key.startsWith(QLatin1Char('\\')))
        key.remove(0, 1);
    if (key.endsWith(QLatin1Char('\\')))
        key.chop(1);
    if (!RegistryFile::isValidKeyPath(key)) {
        return Problem { QStringLiteral("اسم المفتاح غير صالح: %1 (اسم فارغ بين شرطتين، أو حرف تحكم).").arg(given),
                         QStringLiteral("not a valid key name: %1 (an empty name between backslashes, or a "
                                        "control character).")
                             .arg(given) };
    }
    *path = key;
    return std::nullopt;
}

// Reads 0x1F as 31 and 010 as ten, since only the 0x prefix changes the base. The result is
// written only when the text is a whole number in range.
std::optional<Problem> parseDWord(const QString& text, quint32* result)
{
    // Stays false when neither branch runs, so an empty text, -1 or +5, which do not begin with a
    // digit, are refused without being converted.
    bool ok = false;
    qulonglong number = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        number = text.mid(2).toULongLong(&ok, 16);
    else if (!text.isEmpty() && text.at(0).isDigit())
        number = text.toULongLong(&ok, 10);
    // The number is read as 64 bits and then compared, so 4294967296 is refused instead of
    // wrapping round to 0.
    if (!ok || number > std::numeric_limits<quint32>::max()) {
        return Problem {
            QStringLiteral("القيمة %1 ليست عددًا من 0 إلى 4294967295 (عشري أو ستة عشري يبدأ بـ 0x).").arg(text),
            QStringLiteral("%1 is not a number from 0 to 4294967295 (decimal, or hex after 0x).").arg(text)
        };
    }
    *result = static_cast<quint32>(number);
    return std::nullopt;
}

// Checks the command line completely before any store is opened. The list must not be empty, which
// main makes sure of. On a refusal the parsed arguments may be half filled and must not be used.
// The rules that join several switches wait until the loop is over, because the switches may come
// in any order.
std::optional<Problem> parseArguments(const QStringList& args, Arguments* parsed)
{
    const QString operation = args.at(0).toLower();
    if (operation == QLatin1String("query"))
        parsed->command = Command::Query;
    else if (operation == QLatin1String("add"))
        parsed->command = Command::Add;
    else if (operation == QLatin1String("delete"))
        parsed->command = Command::Delete;
    else
        return Problem { QStringLiteral("عملية غير معروفة: %1 (المتاح: query و add و delete).").arg(args.at(0)),
                         QStringLiteral("unknown operation: %1 (use query, add or delete).").arg(args.at(0)) };

    // The position in this list is also the index into the seen array below; a new switch needs a
    // larger array as well.
    static const QStringList switches
        = { QStringLiteral("v"), QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("f") };
    // Both /V and -v become v. A word without either sign becomes an empty name, which is not in
    // the list, so the loop reports it as unknown.
    auto switchName = [](const QString& arg) {
        return (arg.startsWith(QLatin1Char('/')) || arg.startsWith(QLatin1Char('-'))) ? arg.mid(1).toLower()
                                                                                      : QString();
    };
    // In "query /v COM1" the switch stands where the key should be, and this catches it. Only the
    // four known switches count, so a key written as /Software still reaches parseKey, which drops
    // the leading slash.
    if (args.size() < 2 || switches.contains(switchName(args.at(1))))
        return Problem { QStringLiteral("المفتاح ناقص: يأتي مباشرة بعد %1.").arg(operation),
                         QStringLiteral("the key is missing: it comes right after %1.").arg(operation) };
    parsed->givenKey = args.at(1);
    if (const auto problem = parseKey(args.at(1), &parsed->keyPath))
        return problem;

    bool seen[4] = {};
    for (int i = 2; i < args.size(); ++i) {
        const QString name = switchName(args.at(i));
        const int index = switches.indexOf(name);
        if (index < 0)
            return Problem { QStringLiteral("معامل غير معروف: %1").arg(args.at(i)),
                             QStringLiteral("unknown argument: %1").arg(args.at(i)) };
        // A repeated switch is refused, because otherwise the last one would quietly win and the
        // user could change a value other than the one intended.
        if (seen[index])
            return Problem { QStringLiteral("المعامل /%1 مكرر.").arg(name),
                             QStringLiteral("/%1 is given twice.").arg(name) };
        seen[index] = true;
        // The one switch without a value, so it must be dealt with before the step that takes the
        // next argument.
        if (name == QLatin1String("f")) {
            parsed->force = true;
            continue;
        }
        if (i + 1 >= args.size())
            return Problem { QStringLiteral("المعامل /%1 يحتاج قيمة بعده.").arg(name),
                             QStringLiteral("/%1 needs a value after it.").arg(name) };
        // The next argument is taken whatever it looks like. A device path such as /dev/ttyUSB0
        // begins with a slash and has to pass as data; for the same reason /d /f stores the text
        // /f and does not force anything.
        const QString value = args.at(++i);
        if (name == QLatin1String("v")) {
            parsed->valueName = value;
        } else if (name == QLatin1String("d")) {
            parsed->data = value;
        } else {
            parsed->typeGiven = true;
            if (value.compare(QLatin1String("REG_SZ"), Qt::CaseInsensitive) == 0)
                parsed->type = DataType::Text;
            else if (value.compare(QLatin1String("REG_DWORD"), Qt::CaseInsensitive) == 0)
                parsed->type = DataType::DWord;
            else
                return Problem { QStringLiteral("النوع %1 غير مدعوم: استعمل REG_SZ أو REG_DWORD.").arg(value),
                                 QStringLiteral("type %1 is not supported: use REG_SZ or REG_DWORD.").arg(value) };
        }
    }

    const bool adding = parsed->command == Command::Add;
    // Refused rather than ignored, so that a user who wrote query or delete where add was meant
    // finds out before anything happens.
    if (!adding && (parsed->data || parsed->typeGiven))
        return Problem { QStringLiteral("المعاملان /d و /t للعملية add وحدها."),
                         QStringLiteral("/d and /t belong to add only.") };
    if (parsed->command == Command::Query && parsed->force)
        return Problem { QStringLiteral("المعامل /f لا يستعمل مع query."),
                         QStringLiteral("/f is not used with query.") };
    if (adding && !parsed->valueName)
        return Problem { QStringLiteral("add يحتاج اسم القيمة بعد /v."),
                         QStringLiteral("add needs the value's name after /v.") };
    if (adding && !parsed->data)
        return Problem { QStringLiteral("add يحتاج البيانات بعد /d."), QStringLiteral("add needs the data after /d.") };
    if (parsed->valueName) {
        if (parsed->valueName->isEmpty())
            return Problem { QStringLiteral("اسم القيمة فارغ."), QStringLiteral("the value name is empty.") };
        // A control character would break the one-line listing that query prints, and a name
        // holding a newline could hardly be typed again to delete it.
        for (const QChar c : *parsed->valueName) {
            if (c.category() == QChar::Other_Control)
                return Problem { QStringLiteral("اسم القيمة فيه حرف تحكم (مثل سطر جديد)."),
                                 QStringLiteral("the value name holds a control character (such as a newline).") };
        }
    }
    // Only add is stopped here. For query and delete the answer depends on whether such a key
    // exists, and main asks that once the file has been read.
    if (adding && !underMachineKey(parsed->keyPath))
        return outsideMachineKeys(parsed->givenKey);
    // The root passes underMachineKey, so it needs its own refusal: no value is put directly in it
    // and it cannot be deleted whole. Listing it is allowed.
    if (parsed->keyPath.isEmpty() && parsed->command != Command::Query)
        return Problem { QStringLiteral("اذكر مفتاحًا تحت HKLM، مثل HKLM\\Software\\Zorvat."),
                         QStringLiteral("name a key under HKLM, such as HKLM\\Software\\Zorvat.") };

    const bool run = isRunKey(parsed->keyPath);
    if (run && parsed->type == DataType::DWord)
        return Problem { QStringLiteral("قيم مفتاح Run أوامر نصية: استعمل REG_SZ."),
                         QStringLiteral("values of the Run key are commands: use REG_SZ.") };
    // Checked for query and delete as well as for add, so a name with a slash in it does not get
    // as far as the autostart folder in any operation.
    if (run && parsed->valueName && !AutostartFolder::isValidName(*parsed->valueName))
        return Problem {
            QStringLiteral("%1 لا يصلح اسمًا لمدخل تشغيل تلقائي (لا يبدأ بنقطة ولا فيه /).").arg(*parsed->valueName),
            QStringLiteral("%1 cannot name an autostart entry (no leading dot, no /).").arg(*parsed->valueName)
        };
    // The backslash at the end matters: without it a sibling key whose name merely begins with
    // Run, such as RunOnce, would be refused too.
    const QString runPrefix = clsRegistry::RunKeyPath + QLatin1Char('\\');
    if (parsed->keyPath.startsWith(runPrefix, Qt::CaseInsensitive))
        return Problem { QStringLiteral("مفتاح Run ليس تحته مفاتيح."), QStringLiteral("the Run key has no subkeys.") };
    // This refusal is also what lets remove treat a missing value name as a key in the settings
    // file, without thinking of the autostart folder.
    if (run && parsed->command == Command::Delete && !parsed->valueName)
        return Problem { QStringLiteral("لا يحذف مفتاح Run نفسه: احذف قيمه بـ /v."),
                         QStringLiteral("the Run key itself is not deleted: delete its values with /v.") };

    // The number is converted during parsing, so bad data is reported with the other argument
    // errors and nothing has been asked or written yet.
    if (adding && parsed->type == DataType::DWord) {
        if (const auto problem = parseDWord(*parsed->data, &parsed->dword))
            return problem;
    } else if (adding && parsed->data->toUtf8().size() > MaxTextBytes) {
        // The length is counted in UTF-8 bytes, not letters. An Arabic letter takes two bytes, so
        // 127 of them make 254 and fit, while 128 make 256 and are refused.
        return Problem {
            QStringLiteral("النص أطول من %1 بايت، والبرنامج يقرأ مثله كأنه غير موجود.").arg(MaxTextBytes),
            QStringLiteral("the text is longer than %1 bytes; the program would read it as absent.").arg(MaxTextBytes)
        };
    }
    return std::nullopt;
}

// Asks on a terminal; refuses without asking where nobody can answer (scripts use /f).
bool confirmed(const Arguments& args, const QString& arabic, const QString& english)
{
    // With /f no question is asked, on a terminal or in a script.
    if (args.force)
        return true;
    if (!isatty(STDIN_FILENO)) {
        say(arabic + QStringLiteral(" لم يتغير شيء: أضف /f للتأكيد."),
            english + QStringLiteral(" Nothing was changed: add /f to confirm."));
        return false;
    }
    // The question goes to the error stream, so it stays visible when standard output is sent to a
    // file.
    err() << arabic << ' ' << english << " (نعم/لا yes/no) ";
    // The question does not end in a newline and the tool now waits for input, so the text must be
    // pushed out first.
    err().flush();
    // At the end of input the line is empty, which matches none of the accepted answers and so
    // counts as no.
    const QString answer = QTextStream(stdin).readLine().trimmed().toLower();
    const bool yes = answer == QLatin1String("y") || answer == QLatin1String("yes") || answer == QStringLiteral("ن")
        || answer == QStringLiteral("نعم");
    // Anything but a clear yes leaves the settings alone, and the user is told so. The caller then
    // returns NotDone without another message.
    if (!yes)
        say(QStringLiteral("لم يتغير شيء."), QStringLiteral("nothing was changed."));
    return yes;
}

// Both the program and this tool count a key as not openable where they may only read it.
std::optional<ExitStatus> checkAccess(const Arguments& args, RegistryFile* snapshot)
{
    // For the Run key the settings file is not read at all and the snapshot stays empty, so code
    // that handles this key must go to AutostartFolder. Otherwise the snapshot is filled here, and
    // an empty result means the operation may go on.
    if (isRunKey(args.keyPath)) {
        if (AutostartFolder::writable())
            return std::nullopt;
        say(QStringLiteral("لا يمكن لهذا الحساب الكتابة في مجلد التشغيل التلقائي %1: يغيّره المدير (root) وحده.")
                .arg(AutostartFolder::folder()),
            QStringLiteral("this account cannot write the autostart folder %1: only an administrator (root) "
                           "changes what starts at logon.")
                .arg(AutostartFolder::folder()));
        return StoreFault;
    }
    QString problem;
    // The file's condition is looked at before the right to write, so a damaged or unreadable file
    // is named as such and not reported as a matter of permissions.
    switch (RegistryStore::load(snapshot, &problem)) {
    case RegistryStore::Status::Damaged:
        say(QStringLiteral("ملف الإعدادات %1 تالف (%2). تُرك كما هو: أصلحه أو استرجع نسخة سليمة منه.")
                .arg(RegistryStore::filePath(), problem),
            QStringLiteral("the settings file %1 is damaged (%2). It was left as it is: repair it or restore a "
                           "good copy.")
                .arg(RegistryStore::filePath(), problem));
        return StoreFault;
    case RegistryStore::Status::NotAFile:
        say(QStringLiteral("في مكان ملف الإعدادات %1 %2؛ تُرك كما هو.").arg(RegistryStore::filePath(), problem),
            QStringLiteral("the settings file %1 is not a file (%2); it was left as it is.")
                .arg(RegistryStore::filePath(), problem));
        return StoreFault;
    case RegistryStore::Status::Unreadable:
        say(QStringLiteral("تعذرت قراءة ملف الإعدادات %1 (%2).").arg(RegistryStore::filePath(), problem),
            QStringLiteral("cannot read the settings file %1 (%2).").arg(RegistryStore::filePath(), problem));
        return StoreFault;
    // A file that does not exist yet is no fault: the tool goes on, query reports the key as not
    // found, and add can make the first entry.
    case RegistryStore::Status::Ok:
    case RegistryStore::Status::Missing:
        break;
    }
    // Asked for query too, although it writes nothing, because of the rule stated above the
    // function.
    if (!RegistryStore::writable()) {
        say(QStringLiteral("لا يستطيع هذا الحساب الكتابة في ملف الإعدادات %1 أو ليس المجلد %2 موجودًا؛ "
                           "شغّل الأداة كمدير (sudo) أو بحساب من المجموعة zorvat.")
                .arg(RegistryStore::filePath(), RegistryStore::folder()),
            QStringLiteral("this account cannot write the settings file %1, or the folder %2 does not exist; "
                           "run the tool as an administrator (sudo) or as a member of the group zorvat.")
                .arg(RegistryStore::filePath(), RegistryStore::folder()));
        return StoreFault;
    }
    return std::nullopt;
}

// Words the message by whether a value or a whole key was asked for. It returns the status as
// well, so callers can report and leave in one statement.
ExitStatus notFound(const Arguments& args)
{
    if (args.valueName)
        say(QStringLiteral("القيمة %1 غير موجودة تحت %2.").arg(*args.valueName, displayKey(args.keyPath)),
            QStringLiteral("the value %1 does not exist under %2.").arg(*args.valueName, displayKey(args.keyPath)));
    else
        say(QStringLiteral("المفتاح %1 غير موجود.").arg(displayKey(args.keyPath)),
            QStringLiteral("the key %1 does not exist.").arg(displayKey(args.keyPath)));
    return NotDone;
}

// Needs a value name in the arguments. The pointer leads into the snapshot, so it is good only
// while the snapshot lives unchanged; null means that the key or the value is missing.
const RegistryFile::Value* storedValue(const RegistryFile& snapshot, const Arguments& args)
{
    const RegistryFile::Key* key = snapshot.findKey(args.keyPath);
    return key ? RegistryFile::findValue(*key, *args.valueName) : nullptr;
}

// Keeps a value on one line of the listing by showing its line breaks as the two characters \r or
// \n. The parameter is a copy, so the stored text is not touched.
QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

QString typeName(const RegistryFile::Value& value)
{
    // The position in this table is the type number itself: 0 is REG_NONE, 4 is REG_DWORD and 11
    // is REG_QWORD. The order must not change and no entry may be left out.
    static const char* const otherTypes[] = { "REG_NONE",
                                              "REG_SZ",
                                              "REG_EXPAND_SZ",
                                              "REG_BINARY",
                                              "REG_DWORD",
                                              "REG_DWORD_BIG_ENDIAN",
                                              "REG_LINK",
                                              "REG_MULTI_SZ",
                                              "REG_RESOURCE_LIST",
                                              "REG_FULL_RESOURCE_DESCRIPTOR",
                                              "REG_RESOURCE_REQUIREMENTS_LIST",
                                              "REG_QWORD" };
    switch (value.type) {
    case RegistryFile::Value::Type::Text:
        return QStringLiteral("REG_SZ");
    case RegistryFile::Value::Type::DWord:
        return QStringLiteral("REG_DWORD");
    case RegistryFile::Value::Type::Binary:
        return QStringLiteral("REG_BINARY");
    case RegistryFile::Value::Type::Other:
        break;
    }
    // Both ends are checked because the number comes from the file. One beyond the table is shown
    // in hexadecimal, so type 12 appears as hex(c).
    if (value.otherType >= 0 && value.otherType < static_cast<int>(std::size(otherTypes)))
        return QString::fromLatin1(otherTypes[value.otherType]);
    return QStringLiteral("hex(%1)").arg(value.otherType, 0, 16);
}

// Where the program reads a stored value otherwise than it is listed, a note that says so.
QString programReading(const RegistryFile::Value& value)
{
    // The first rule that applies gives the note. The name comes first, since the program does not
    // list such a value whatever it holds; then the type, the size, and last the special case of
    // binary data.
    if (value.name.toUtf8().size() > MaxTextBytes)
        return QStringLiteral("(name longer than %1 bytes: the program does not list it)").arg(MaxTextBytes);
    if (value.type == RegistryFile::Value::Type::Other)
        return QStringLiteral("(a type the program does not read)");
    // The limit is 255 here and not 254: it leaves room for the longest text together with its
    // terminating zero.
    if (value.dataSize() > MaxTextBytes + 1)
        return QStringLiteral("(longer than %1 bytes: the program reads it as absent)").arg(MaxTextBytes);
    // Reached only for binary data that passed the size check above, so the note covers lengths
    // from 5 to 255 bytes.
    if (value.type == RegistryFile::Value::Type::Binary && value.bytes.size() > 4)
        return QStringLiteral("(more than 4 bytes: the program reads 0)");
    return QString();
}

// Columns are set apart by four spaces, not by tabs. The note comes last, so the name, type and
// data keep their places whether there is one or not.
void printLine(const QString& name, const QString& type, const QString& data, const QString& note = {})
{
    out() << "    " << name << "    " << type << "    " << data;
    if (!note.isEmpty())
        out() << "    " << note;
    out() << '\n';
}

// A value of the settings file as it is stored, whatever its name, size or type.
void printStored(const RegistryFile::Value& value)
{
    QString data;
    switch (value.type) {
    case RegistryFile::Value::Type::Text:
        data = oneLine(value.text);
        break;
    case RegistryFile::Value::Type::DWord:
        // Numbers are listed in hexadecimal, so 10 shows as 0xa. The same form can be given back
        // to add after /d.
        data = QStringLiteral("0x%1").arg(value.dword, 0, 16);
        break;
    case RegistryFile::Value::Type::Binary:
    case RegistryFile::Value::Type::Other:
        // Binary data and types the tool has no form for are shown as plain hex digits, two for
        // each byte.
        data = QString::fromLatin1(value.bytes.toHex());
        break;
    }
    // A value with an empty name is the key's default value. The tool refuses an empty name after
    // /v, so such a value is seen only by listing the whole key.
    printLine(value.name.isEmpty() ? QStringLiteral("(Default)") : value.name, typeName(value), data,
              programReading(value));
}

// The Run key's values: the autostart entries, as the program reads them.
ExitStatus queryRunKey(const clsRegistry& registry, const Arguments& args)
{
    if (args.valueName) {
        // The folder is asked directly because an empty result tells a missing entry from one with
        // an empty command, which a plain text could not do.
        const std::optional<QString> command = AutostartFolder::read(*args.valueName);
        if (!command)
            return notFound(args);
        out() << '\n' << displayKey(args.keyPath) << '\n';
        printLine(*args.valueName, QStringLiteral("REG_SZ"), oneLine(*command));
        out() << '\n';
        return Done;
    }
    out() << '\n' << displayKey(args.keyPath) << '\n';
    // The names come from the folder and each text through the settings class, so the listing
    // shows what the program itself would get.
    for (const QString& name : AutostartFolder::names())
        printLine(name, QStringLiteral("REG_SZ"), oneLine(registry.GetValue(HKLM, args.keyPath, name).toText()));
    out() << '\n';
    return Done;
}

// Lists from the file as read once: every value, however the program reads it, and the subkeys.
ExitStatus query(const Arguments& args, const RegistryFile& snapshot)
{
    // May be null. A value asked for by name is then reported as missing, and a listing goes on
    // only for the root.
    const RegistryFile::Key* key = snapshot.findKey(args.keyPath);
    if (args.valueName) {
        const RegistryFile::Value* value = key ? RegistryFile::findValue(*key, *args.valueName) : nullptr;
        if (!value)
            return notFound(args);
        // The heading is printed after the value has been found, so a failed query leaves standard
        // output empty.
        out() << '\n' << displayKey(args.keyPath) << '\n';
        printStored(*value);
        out() << '\n';
        return Done;
    }
    // The root is there even when the file holds no section of its own for it.
    if (!key && !args.keyPath.isEmpty())
        return notFound(args);
    out() << '\n' << displayKey(args.keyPath) << '\n';
    if (key) {
        for (const RegistryFile::Value& value : key->values)
            printStored(value);
    }
    // Direct subkeys are shown by their full path, ready to be used in the next query. Under the
    // root the name stands alone, since joining it to the empty path would add a stray backslash.
    for (const QString& name : snapshot.subKeys(args.keyPath))
        out() << '\n' << displayKey(args.keyPath.isEmpty() ? name : args.keyPath + QLatin1Char('\\') + name);
    out() << '\n';
    return Done;
}

// Shared by the two operations that write through RegistryStore::update directly. Faults from
// clsRegistry take another way and reach main as an AppError.
ExitStatus storeFault(const QString& problem)
{
    say(QStringLiteral("تعذر حفظ الإعدادات في %1 (%2). بقي الملف السابق كما هو.")
            .arg(RegistryStore::filePath(), problem),
        QStringLiteral("the settings could not be saved in %1 (%2). The file was left as it was.")
            .arg(RegistryStore::filePath(), problem));
    return StoreFault;
}

// Writes the value with the type asked for. clsRegistry keeps an existing value's type (the
// program relies on that); creating a number, or changing a value's type, is this tool's own job.
ExitStatus writeTyped(const Arguments& args)
{
    QString problem;
    // The change is made on the file object that update hands in, not on the snapshot read
    // earlier. That is why the key and the value are looked up again inside.
    const auto result = RegistryStore::update(
        [&](RegistryFile& file) {
            RegistryFile::Key& key = file.createKey(args.keyPath);
            RegistryFile::Value* value = RegistryFile::findValue(key, *args.valueName);
            if (!value) {
                // The pointer is taken after the append, because appending may move the list's
                // elements and leave an earlier pointer dangling.
                key.values.append(RegistryFile::Value());
                value = &key.values.last();
                value->name = *args.valueName;
            }
            // Bytes, text and number are all emptied before the new type is set, so nothing of the
            // old data stays behind when a text becomes a number or the reverse.
            value->bytes.clear();
            value->text.clear();
            value->dword = 0;
            if (args.type == DataType::DWord) {
                value->type = RegistryFile::Value::Type::DWord;
                value->dword = args.dword;
            } else {
                value->type = RegistryFile::Value::Type::Text;
                value->text = *args.data;
            }
            return true;
        },
        &problem);
    // These two results mean that the change did not reach the file. The others count as done.
    if (result == RegistryStore::WriteResult::Damaged || result == RegistryStore::WriteResult::Failed)
        return storeFault(problem);
    return Done;
}

// Writes in one of three ways: through the settings class into the autostart folder for the Run
// key, through the settings class when the stored type already fits, and through writeTyped when
// it does not. An existing value is replaced only after confirmation; a new one is written without
// a question.
ExitStatus add(const clsRegistry& registry, const Arguments& args, const RegistryFile& snapshot)
{
    const QString& name = *args.valueName;
    const QString where = displayKey(args.keyPath);
    if (isRunKey(args.keyPath)) {
        // The order of the two tests matters: the question is put only when an entry is really
        // there to be replaced.
        if (AutostartFolder::read(name)
            && !confirmed(args, QStringLiteral("القيمة %1 موجودة تحت %2؛ استبدالها؟").arg(name, where),
                          QStringLiteral("the value %1 exists under %2; overwrite it?").arg(name, where)))
            return NotDone;
        registry.SetValue(HKLM, args.keyPath, name, *args.data);
        return Done;
    }

    const RegistryFile::Value* existing = storedValue(snapshot, args);
    if (existing
        && !confirmed(args, QStringLiteral("القيمة %1 موجودة تحت %2؛ استبدالها؟").arg(name, where),
                      QStringLiteral("the value %1 exists under %2; overwrite it?").arg(name, where)))
        return NotDone;
    // A value that does not exist counts as text here, since a new text can go through the
    // settings class like an existing one.
    const auto storedType = existing ? existing->type : RegistryFile::Value::Type::Text;
    // A new REG_SZ gives true. A new REG_DWORD gives false because nothing exists, and so does a
    // number over a text or a text over a number. Only a number over a stored number is the same
    // type in the second case.
    const bool sameType = args.type == DataType::Text ? storedType == RegistryFile::Value::Type::Text
                                                      : existing && storedType == RegistryFile::Value::Type::DWord;
    if (!sameType)
        return writeTyped(args);
    // The key is made first, so that SetValue has a place to write even when this is the first
    // value under it.
    registry.CreateKey(HKLM, args.keyPath);
    if (args.type == DataType::DWord)
        registry.SetValue(HKLM, args.keyPath, name, static_cast<qint32>(args.dword));
    else
        registry.SetValue(HKLM, args.keyPath, name, *args.data);
    return Done;
}

// Deletes one value when a name was given, else the key with its whole tree. In both cases
// existence is checked before the question, so the user is not asked to confirm the removal of
// something that is not there.
ExitStatus remove(const clsRegistry& registry, const Arguments& args, const RegistryFile& snapshot)
{
    const QString where = displayKey(args.keyPath);
    if (args.valueName) {
        const QString& name = *args.valueName;
        // The snapshot is empty for the Run key, so the question whether the value exists must go
        // to the store that holds it.
        const bool exists
            = isRunKey(args.keyPath) ? AutostartFolder::read(name).has_value() : storedValue(snapshot, args) != nullptr;
        if (!exists)
            return notFound(args);
        if (!confirmed(args, QStringLiteral("حذف القيمة %1 من %2؟").arg(name, where),
                       QStringLiteral("delete the value %1 from %2?").arg(name, where)))
            return NotDone;
        // The value was there a moment ago, so a refusal here is reported as a fault of the store
        // and not as "not found".
        if (!registry.DeleteValue(HKLM, args.keyPath, name)) {
            say(QStringLiteral("تعذر حذف القيمة %1 من %2.").arg(name, where),
                QStringLiteral("the value %1 could not be deleted from %2.").arg(name, where));
            return StoreFault;
        }
        return Done;
    }

    // Only keys of the settings file get this far; parseArguments has already refused to delete
    // the Run key itself.
    if (!snapshot.findKey(args.keyPath))
        return notFound(args);
    if (!confirmed(args, QStringLiteral("حذف المفتاح %1 وكل ما تحته؟").arg(where),
                   QStringLiteral("delete the key %1 and everything under it?").arg(where)))
        return NotDone;
    // The key and everything under it go in one write, or nothing goes.
    QString problem;
    const auto result
        = RegistryStore::update([&](RegistryFile& file) { return file.removeTree(args.keyPath); }, &problem);
    // Nothing was removed although the snapshot had the key, as when another program deleted it
    // while the question was waiting. That is reported as not found, not as a fault.
    if (result == RegistryStore::WriteResult::Unchanged)
        return notFound(args);
    if (result != RegistryStore::WriteResult::Written)
        return storeFault(problem);
    return Done;
}
} // namespace

// The steps run from cheap to costly: help, parsing, access and reading the file, then the
// operation. Each step that refuses has printed its own message or returns a Problem to print, and
// the exit status is settled there, so no later step runs on bad input.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    static const QStringList help
        = { QStringLiteral("/?"), QStringLiteral("-?"), QStringLiteral("-h"), QStringLiteral("--help") };
    // Help asked for goes to standard output with status 0; the same text for an empty command
    // line goes to the error stream with status 2.
    if (!args.isEmpty() && help.contains(args.at(0))) {
        out() << UsageText;
        return Done;
    }
    // This also protects parseArguments, which reads the first argument without looking at the
    // length of the list.
    if (args.isEmpty()) {
        err() << UsageText;
        return BadArguments;
    }

    Arguments parsed;
    if (const auto problem = parseArguments(args, &parsed)) {
        say(problem->arabic, problem->english);
        err() << "zorvat-reg /? : الاستعمال / usage\n";
        return BadArguments;
    }

    // Read once by checkAccess and then used for looking things up. It is not updated by a write,
    // so it shows the settings as they were before the operation.
    RegistryFile snapshot;
    if (const auto status = checkAccess(parsed, &snapshot))
        return *status;
    // Such a key is looked at or removed only where it exists (made by mistake, say).
    if (!underMachineKey(parsed.keyPath) && !snapshot.findKey(parsed.keyPath)) {
        // Only query and delete can come here, since add was stopped during parsing. A misplaced
        // key that does exist passes, so it can still be listed and cleaned up.
        const Problem problem = outsideMachineKeys(parsed.givenKey);
        say(problem.arabic, problem.english);
        return BadArguments;
    }

    const clsRegistry registry;
    try {
        // A query returns straight away, without the success line, so its output holds nothing but
        // the listing.
        if (parsed.command == Command::Query)
            return isRunKey(parsed.keyPath) ? queryRunKey(registry, parsed) : query(parsed, snapshot);
        const ExitStatus status
            = parsed.command == Command::Add ? add(registry, parsed, snapshot) : remove(registry, parsed, snapshot);
        // The success line is printed only when the operation was done; in the other cases the
        // user has already been told what went wrong.
        if (status == Done)
            out() << "تمت العملية بنجاح. / The operation completed successfully.\n";
        return status;
    } catch (const AppError& error) {
        // The settings class reports faults as the program would; nothing was changed.
        say(error.detail().isEmpty() ? QStringLiteral("خطأ رقم %1 (%2).").arg(error.number()).arg(error.description())
                                     : error.detail(),
            QStringLiteral("error %1 in %2.%3; nothing was changed.")
                .arg(error.number())
                .arg(error.source(), error.description()));
        return StoreFault;
    }
}
