// Runs one SQL statement on a timetable file, as the schedule editor's save would change it;
// the package test uses it to edit an installed timetable from a staff account.

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: package_timetable FILE SQL\n";
        return 2;
    }
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(QStringLiteral("file:%1?mode=rw").arg(args.at(1)));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        if (!db.open()) {
            err << db.lastError().text() << '\n';
            return 1;
        }
        QSqlQuery query(db);
        ok = query.exec(args.at(2)) && query.numRowsAffected() > 0;
        if (!ok)
            err << "no row changed: " << query.lastError().text() << '\n';
    }
    return ok ? 0 : 1;
}
