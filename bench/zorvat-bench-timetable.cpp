// Puts bells into the day tables of a timetable file, for the benchmarks.
// usage: zorvat-bench-timetable FILE TABLE|all HH:MM:SS...
// Each bell gets its own sequence number after the 20 placeholder rows and a short message.

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QTime>

namespace {
const QStringList DayTables { "sabt", "ahad", "athnen", "thatha", "arba", "kames", "qamah" };

bool addBells(QSqlDatabase& db, const QStringList& tables, const QStringList& times, QString* error)
{
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    for (const QString& table : tables) {
        QSqlQuery query(db);
        // The table name comes from the fixed list above, never from the command line as typed.
        if (!query.prepare(QStringLiteral("INSERT INTO %1 (sw1, ta3, sw2) VALUES (?, ?, ?)").arg(table))) {
            *error = query.lastError().text();
            return false;
        }
        int number = 21;
        for (const QString& time : times) {
            query.addBindValue(number);
            query.addBindValue(time);
            query.addBindValue(QStringLiteral("جرس رقم %1").arg(number - 20));
            if (!query.exec()) {
                *error = query.lastError().text();
                return false;
            }
            ++number;
        }
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 4) {
        err << "usage: zorvat-bench-timetable FILE TABLE|all HH:MM:SS...\n";
        return 2;
    }
    QStringList tables;
    if (args.at(2) == QLatin1String("all"))
        tables = DayTables;
    else if (DayTables.contains(args.at(2)))
        tables = QStringList { args.at(2) };
    else {
        err << "unknown day table " << args.at(2) << '\n';
        return 2;
    }
    const QStringList times = args.mid(3);
    for (const QString& time : times) {
        if (time.size() != 8 || !QTime::fromString(time, QStringLiteral("HH:mm:ss")).isValid()) {
            err << "not a time of day HH:MM:SS: " << time << '\n';
            return 2;
        }
    }

    // Opening an absent file with SQLite would create an empty one; the timetable must exist.
    if (!QFileInfo(args.at(1)).isFile()) {
        err << "no timetable file " << args.at(1) << '\n';
        return 1;
    }

    bool ok = false;
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(args.at(1));
        ok = db.open() ? addBells(db, tables, times, &error) : (error = db.lastError().text(), false);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    if (!ok) {
        err << "cannot add the bells: " << error << '\n';
        return 1;
    }
    return 0;
}
