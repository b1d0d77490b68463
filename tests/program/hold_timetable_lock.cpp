// Holds the write lock of a timetable file for a while, as another program editing it would.
// usage: hold_timetable_lock FILE SECONDS   (prints "locked" once it holds the lock)

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: hold_timetable_lock FILE SECONDS\n";
        return 2;
    }
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
        db.setDatabaseName(args.at(1));
        QSqlQuery query(db);
        ok = db.open() && query.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        if (!ok) {
            err << "cannot lock: " << query.lastError().text() << '\n';
        } else {
            out << "locked" << Qt::endl;
            QThread::msleep(static_cast<unsigned long>(args.at(2).toDouble() * 1000));
            query.exec(QStringLiteral("ROLLBACK"));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("lock"));
    return ok ? 0 : 1;
}
