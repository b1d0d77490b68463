/*
 * Keeps start-up programs as desktop entry files, one per name. write() passes a command through
 * execValue() into the Exec line, and read() finds that line and undoes the escaping with
 * commandOf(), so the two conversions must change together. Names are checked with isValidName()
 * before a path is built from them, and folder() is asked anew in each operation.
 */
#include "settings/AutostartFolder.h"

#include "settings/Account.h"
#include "settings/BuildSettings.h"
#include "settings/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString Suffix = QStringLiteral(".desktop");
// Any of these, or other white space, makes execValue() put the command in quotes.
const QString Reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");

// Does no checking of its own: callers must have passed the name through isValidName().
QString entryPath(const QString& name)
{
    return QDir(AutostartFolder::folder()).filePath(name + Suffix);
}

// The general escapes of a desktop entry's string values.
QString escapeString(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char(' ') && i == 0)
            out += QStringLiteral("\\s");
        else
            out += c;
    }
    return out;
}

// Undoes escapeString(). An unknown escape keeps its backslash, and so does a lone backslash at
// the end, so hand-written text is not lost.
QString unescapeString(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar e = text.at(++i);
        if (e == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else if (e == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (e == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (e == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (e == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else
            out += QStringLiteral("\\") + e;
    }
    return out;
}
} // namespace

QString AutostartFolder::folder()
{
    // A variable that is set but empty counts as unset.
    const QString configured = qEnvironmentVariable("ZORVAT_AUTOSTART_DIR");
    return configured.isEmpty() ? QStringLiteral("/etc/xdg/autostart") : configured;
}

// Climbs to the nearest existing ancestor, since that is where the missing folders would be made:
// without /etc/xdg/autostart, /etc/xdg is judged. The root is its own parent, which ends the
// climb. A plain file in the way gives false.
bool AutostartFolder::writable()
{
    QFileInfo dir(folder());
    while (!dir.exists()) {
        const QFileInfo parent(dir.absolutePath());
        if (parent.absoluteFilePath() == dir.absoluteFilePath())
            return false;
        dir = parent;
    }
    return dir.isDir() && Account::mayWrite(dir.absoluteFilePath());
}

// Refusing a slash and a leading dot keeps out "../x" as well as hidden files, which names() would
// not list.
bool AutostartFolder::isValidName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')))
        return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// Three layers, in this order: percent signs are doubled so they are not read as field codes, the
// argument is quoted if needed, and the result is escaped as a string value. So /opt/a$b becomes
// "/opt/a\$b" in quotes, and then "/opt/a\\$b" in the file.
QString AutostartFolder::execValue(const QString& command)
{
    QString argument = command;
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // An empty command is quoted too, giving "" instead of an Exec line with no argument.
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument)
        needsQuotes = needsQuotes || c.isSpace() || Reserved.contains(c);
    if (needsQuotes) {
        QString quoted = QStringLiteral("\"");
        for (const QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        argument = quoted + QLatin1Char('"');
    }
    return escapeString(argument);
}

// Peels the layers of execValue() in reverse: string escapes, then quotes, then doubled percent
// signs. From "/opt/a\\$b" the first step leaves "/opt/a\$b" and the second /opt/a$b. Without a
// closing quote, the rest of the line is taken as the command.
QString AutostartFolder::commandOf(const QString& execValue)
{
    const QString line = unescapeString(execValue);
    QString command;
    if (line.startsWith(QLatin1Char('"'))) {
        int i = 1;
        for (; i < line.size() && line.at(i) != QLatin1Char('"'); ++i) {
            if (line.at(i) == QLatin1Char('\\') && i + 1 < line.size())
                ++i;
            command += line.at(i);
        }
        // Arguments after the quoted program, if someone added any, stay as they are.
        command += line.mid(i + 1);
    } else {
        command = line;
    }
    return command.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

std::optional<QString> AutostartFolder::read(const QString& name)
{
    if (!isValidName(name))
        return std::nullopt;
    QFile file(entryPath(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header switches this off, so an Exec line belonging to a desktop
            // action is not mistaken for the entry's own.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
        } else if (inMainGroup && line.startsWith(QLatin1String("Exec"))) {
            // What follows the four letters must begin with an equals sign, so "Exec = /x" is
            // accepted and a longer key such as ExecFoo is passed over. The first match wins.
            const QString rest = line.mid(4).trimmed();
            if (rest.startsWith(QLatin1Char('=')))
                return commandOf(rest.mid(1).trimmed());
        }
    }
    return std::nullopt;
}

// `problem` must point to a string, for each failure writes its reason there. The folder is made
// first and stays even if writing the entry then fails.
bool AutostartFolder::write(const QString& name, const QString& command, QString* problem)
{
    if (!isValidName(name)) {
        *problem = QStringLiteral("%1 ليس اسمًا صالحًا لمدخل تشغيل تلقائي").arg(name);
        return false;
    }
    if (!QDir().mkpath(folder())) {
        *problem = QStringLiteral("تعذر إنشاء المجلد %1").arg(folder());
        return false;
    }
    // The program's own entry shows in the session's start-up list under the menu entry's name
    // and icon; any other keeps its value name.
    const bool own = name == QLatin1String(ZORVAT_PROGRAM_NAME);
    QString entry = QStringLiteral("[Desktop Entry]\n"
                                   "Type=Application\n"
                                   "Name=%1\n")
                        .arg(escapeString(own ? QString::fromUtf8(ZORVAT_APP_TITLE) : name));
    if (own)
        entry += QStringLiteral("Icon=%1\n").arg(QLatin1String(ZORVAT_PROGRAM_NAME));
    // Each piece fills its own placeholder before being joined, so a "%1" inside a name is not
    // replaced by the command. execValue() has already escaped its result; escaping it again would
    // double the backslashes.
    entry += QStringLiteral("Exec=%1\n"
                            "Terminal=false\n"
                            "X-GNOME-Autostart-enabled=true\n")
                 .arg(execValue(command));
    return RegistryStore::writeAtomically(entryPath(name), entry.toUtf8(), problem);
}

// False for an invalid name as well as for a file that is absent or cannot be deleted.
bool AutostartFolder::remove(const QString& name)
{
    return isValidName(name) && QFile::remove(entryPath(name));
}

QStringList AutostartFolder::names()
{
    QStringList result;
    // Hidden files are no entries: no valid name makes one.
    const QFileInfoList entries
        = QDir(folder()).entryInfoList({ QStringLiteral("*") + Suffix }, QDir::Files, QDir::Name);
    // Gives back the names that read() and remove() take: bell.desktop is listed as bell. A
    // missing folder gives an empty list.
    for (const QFileInfo& entry : entries)
        result.append(entry.fileName().chopped(Suffix.size()));
    return result;
}
