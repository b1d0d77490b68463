#pragma once

#include <QList>
#include <QString>

class QSqlDatabase;

// Creates a new timetable file: the seven day tables, each with placeholder rows (sequence
// numbers 1 to 20, the marker 1 as time, no message) that the editor's edit mode fills in; and
// adds the day tables that an existing file lacks.
class ScheduleDatabaseFile
{
public:
    static constexpr int PlaceholderRows = 20;

    // Never replaces an existing file. On failure returns false and says why in `error`.
    static bool create(const QString& path, QString* error);
    // Adds to the existing file at `path` each missing day table with its placeholder rows, in
    // one transaction; the tables there and their rows are never touched, and a file that lacks
    // nothing is not written at all. `added` gets the slots of the tables added.
    static bool addMissingTables(const QString& path, QList<qint16>* added, QString* error);
    // The slots whose day tables the open database lacks (all of them when it cannot be read).
    static QList<qint16> missingTables(const QSqlDatabase& db);
};
