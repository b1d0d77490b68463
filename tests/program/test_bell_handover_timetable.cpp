// Puts one bell into a day table of a timetable file, for the whole-program bell test.
// usage: test_bell_handover_timetable FILE TABLE HH:MM:SS MESSAGE [SW1]
// SW1 is the row's sequence number (default 99); bells that get a sound of their own need one
// each, since a sound belongs to its row.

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
    if (args.size() != 5 && args.size() != 6) {
        err << "usage: test_bell_handover_timetable FILE TABLE HH:MM:SS MESSAGE [SW1]\n";
        return 2;
    }
    const QString table = args.at(2);
    static const QStringList tables { "sabt", "ahad", "athnen", "thatha", "arba", "kames", "qamah" };
    if (!tables.contains(table)) {
        err << "unknown day table " << table << '\n';
        return 2;
    }
    bool ok = false;
    const qint64 sequence = args.value(5, QStringLiteral("99")).toLongLong(&ok);
    if (!ok) {
        err << "not a sequence number: " << args.at(5) << '\n';
        return 2;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bell"));
        db.setDatabaseName(args.at(1));
        QSqlQuery query(db);
        ok = db.open() && query.prepare(QStringLiteral("INSERT INTO %1 (sw1, ta3, sw2) VALUES (?, ?, ?)").arg(table));
        if (ok) {
            query.addBindValue(sequence);
            query.addBindValue(args.at(3));
            query.addBindValue(args.at(4));
            ok = query.exec();
        }
        if (!ok)
            err << "cannot add the bell: "
                << (query.lastError().isValid() ? query.lastError().text() : db.lastError().text()) << '\n';
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bell"));
    return ok ? 0 : 1;
}
