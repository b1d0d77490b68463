// Creates a new, empty timetable file (zvt20.mdb) for the bell program.

#include "schedule/ScheduleDatabaseFile.h"
#include "schedule/ScheduleStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 2 || args.at(1).startsWith(QLatin1Char('-'))) {
        err << "usage: zorvat-newdb FOLDER-OR-FILE\n"
            << "Creates the timetable file (" << ScheduleStore::DatabaseFileName
            << " inside FOLDER) with its seven day tables; never replaces an existing file.\n";
        return 2;
    }
    QString path = args.at(1);
    if (QFileInfo(path).isDir())
        path = QDir(path).filePath(ScheduleStore::DatabaseFileName);
    QString error;
    if (!ScheduleDatabaseFile::create(path, &error)) {
        err << "zorvat-newdb: " << error << '\n';
        return 1;
    }
    QTextStream(stdout) << "created " << path << '\n';
    return 0;
}
