#include "schedule/ScheduleDatabaseFile.h"

#include "schedule/DaySlots.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

namespace {
bool fill(const QString& path, QString* error)
{
    const QString name = QStringLiteral("zorvat-create-") + path;
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QSqlQuery query(db);
        auto run = [&](const QString& text) {
            if (ok && !query.exec(text)) {
                *error = query.lastError().text();
                ok = false;
            }
        };
        if (!db.open()) {
            *error = db.lastError().text();
            ok = false;
        }
        run(QStringLiteral("BEGIN"));
        for (qint16 slot = 0; slot < DaySlots::DayCount; ++slot) {
            const QString table = DaySlots::tableName(slot);
            run(QStringLiteral("CREATE TABLE %1 (sw1 INTEGER, ta3 TEXT, sw2 TEXT)").arg(table));
            for (int row = 1; row <= ScheduleDatabaseFile::PlaceholderRows; ++row)
                run(QStringLiteral("INSERT INTO %1 (sw1, ta3, sw2) VALUES (%2, 1, NULL)").arg(table).arg(row));
        }
        run(QStringLiteral("COMMIT"));
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
} // namespace

bool ScheduleDatabaseFile::create(const QString& path, QString* error)
{
    if (QFileInfo::exists(path)) {
        *error = QStringLiteral("%1 already exists; it is left as it is").arg(path);
        return false;
    }
    // Built under a temporary name and moved into place, so a half-made file never carries the
    // real name, and a file that appeared meanwhile is not replaced (rename refuses to overwrite).
    QTemporaryFile temporary(path + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        *error = temporary.errorString();
        return false;
    }
    temporary.close();
    if (!fill(temporary.fileName(), error))
        return false;
    if (!temporary.rename(path)) {
        *error = temporary.errorString();
        return false;
    }
    temporary.setAutoRemove(false);
    return true;
}
