#pragma once

#include <QString>

// The school's sound files (announcements, recitations, the anthem): one folder, sounds/, in the
// machine-wide folder beside the timetable and the settings, readable by the staff group. A bell
// names a file of it by its name alone (BellSoundStore).
class SchoolSounds
{
public:
    static QString folder();
    // The file's path in the folder; empty for a name that is refused (a path, "..").
    static QString pathOf(const QString& name);
    // How long the file `name` lasts, in milliseconds, from its header alone (nothing is decoded,
    // so a list of files can show it at once); -1 when it is missing or cannot be read as sound.
    static qint64 lengthOf(const QString& name);
};
