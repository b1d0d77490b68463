// Creates a new, empty timetable file (zvt20.mdb) for the bell program, or adds the day tables
// that an existing one lacks.

#include "schedule/DaySlots.h"
#include "schedule/ScheduleDatabaseFile.h"
#include "schedule/ScheduleStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

// One path and an optional leading --repair decide between creating a file and mending one. The
// helpers return false and fill the error text on failure, which becomes exit status 1; wrong
// arguments give 2.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // The switch counts only as the first argument. It is taken off the list here, so the check
    // below sees the same single path in both modes.
    const bool repair = !args.isEmpty() && args.first() == QLatin1String("--repair");
    if (repair)
        args.removeFirst();
    QTextStream err(stderr);
    // A leading dash is refused, so -h, or --repair with nothing after it, shows the usage instead
    // of being taken as a file name.
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        err << "usage: zorvat-newdb FOLDER-OR-FILE\n"
            << "       zorvat-newdb --repair FOLDER-OR-FILE\n"
            << "Creates the timetable file (" << ScheduleStore::DatabaseFileName
            << " inside FOLDER) with its seven day tables; never replaces an existing file.\n"
            << "With --repair, adds to an existing timetable file each missing day table with its "
            << ScheduleDatabaseFile::PlaceholderRows << " empty rows;\nthe days it has are left as they are.\n";
        return 2;
    }
    QString path = args.first();
    // An existing folder gets the standard file name; any other path, even one that does not exist
    // yet, is used as the file itself.
    if (QFileInfo(path).isDir())
        path = QDir(path).filePath(ScheduleStore::DatabaseFileName);
    QString error;
    if (!repair) {
        if (!ScheduleDatabaseFile::create(path, &error)) {
            err << "zorvat-newdb: " << error << '\n';
            return 1;
        }
        QTextStream(stdout) << "created " << path << '\n';
        return 0;
    }

    // Receives the slots of the day tables that were added; an empty list after success means the
    // file was already complete.
    QList<qint16> added;
    if (!ScheduleDatabaseFile::addMissingTables(path, &added, &error)) {
        err << "zorvat-newdb: " << error << '\n';
        return 1;
    }
    QTextStream out(stdout);
    if (added.isEmpty()) {
        out << path << " has all seven day tables; nothing was changed\n";
        return 0;
    }
    QStringList tables;
    for (const qint16 slot : added)
        tables.append(DaySlots::tableName(slot));
    out << "added to " << path << " the day tables " << tables.join(QStringLiteral(", "))
        << " with their empty rows; the other days were left as they were\n";
    return 0;
}
