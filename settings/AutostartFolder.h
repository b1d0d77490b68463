#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The machine-wide list of programs started at logon: each value is a desktop entry NAME.desktop
// in $ZORVAT_AUTOSTART_DIR, else in /etc/xdg/autostart; the value's text is the entry's command.
class AutostartFolder
{
public:
    static QString folder();
    // The folder exists and may be written, or can be made.
    static bool writable();

    // The command of an entry, unescaped; nothing when there is no such readable entry.
    static std::optional<QString> read(const QString& name);
    // Writes the entry atomically; false with the reason in `problem`.
    static bool write(const QString& name, const QString& command, QString* problem);
    static bool remove(const QString& name);
    // Entry names, sorted.
    static QStringList names();

    // A name that stays one file inside the folder.
    static bool isValidName(const QString& name);

    // The Exec line's value for a program path, escaped as desktop entries require, and back.
    static QString execValue(const QString& command);
    static QString commandOf(const QString& execValue);
};
