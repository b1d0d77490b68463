#pragma once

#include <QString>

// Creates a new timetable file: the seven day tables, each with placeholder rows (sequence
// numbers 1 to 20, the marker 1 as time, no message) that the editor's edit mode fills in.
class ScheduleDatabaseFile
{
public:
    static constexpr int PlaceholderRows = 20;

    // Never replaces an existing file. On failure returns false and says why in `error`.
    static bool create(const QString& path, QString* error);
};
