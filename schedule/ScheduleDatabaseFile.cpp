#include "schedule/ScheduleDatabaseFile.h"

#include "schedule/DaySlots.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUrl>

#include <functional>

namespace {
// Runs `work` on a connection of its own to the file at `path`, opened with `options`.
bool withDatabase(const QString& path, const QString& options, const std::function<bool(QSqlDatabase&, QString*)>& work,
                  QString* error)
{
    const QString name = QStringLiteral("zorvat-file-") + path;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(options);
        if (db.open())
            ok = work(db, error);
        else
            *error = db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The day tables of `days`, each with its placeholder rows, in one transaction.
bool addTables(QSqlDatabase& db, const QList<qint16>& days, QString* error)
{
    QSqlQuery query(db);
    bool ok = true;
    auto run = [&](const QString& text) {
        if (ok && !query.exec(text)) {
            *error = query.lastError().text();
            ok = false;
        }
    };
    run(QStringLiteral("BEGIN IMMEDIATE"));
    for (const qint16 slot : days) {
        const QString table = DaySlots::tableName(slot);
        run(QStringLiteral("CREATE TABLE %1 (sw1 INTEGER, ta3 TEXT, sw2 TEXT)").arg(table));
        for (int row = 1; row <= ScheduleDatabaseFile::PlaceholderRows; ++row)
            run(QStringLiteral("INSERT INTO %1 (sw1, ta3, sw2) VALUES (%2, 1, NULL)").arg(table).arg(row));
    }
    run(QStringLiteral("COMMIT"));
    if (!ok)
        query.exec(QStringLiteral("ROLLBACK"));
    return ok;
}

QList<qint16> allDays()
{
    QList<qint16> days;
    for (qint16 slot = 0; slot < DaySlots::DayCount; ++slot)
        days.append(slot);
    return days;
}
} // namespace

bool ScheduleDatabaseFile::create(const QString& requestedPath, QString* error)
{
    // The installed layout links the file beside the program to the shared folder: a link whose
    // file is missing names where the new file belongs.
    const QFileInfo requested(requestedPath);
    const QString path = requested.isSymLink() && !requested.exists() ? requested.symLinkTarget() : requestedPath;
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
    if (!withDatabase(
            temporary.fileName(), QString(),
            [](QSqlDatabase& db, QString* failure) { return addTables(db, allDays(), failure); }, error))
        return false;
    // The staff group shares the timetable (664), whatever the creator's umask.
    if (!temporary.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                  | QFile::ReadOther)) {
        *error = temporary.errorString();
        return false;
    }
    if (!temporary.rename(path)) {
        *error = temporary.errorString();
        return false;
    }
    temporary.setAutoRemove(false);
    return true;
}

bool ScheduleDatabaseFile::addMissingTables(const QString& path, QList<qint16>* added, QString* error)
{
    added->clear();
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("%1 is no timetable file; create one with: zorvat-newdb %2")
                     .arg(path, QFileInfo(path).absolutePath());
        return false;
    }

    // An existing file only: opened as the program opens it, never created.
    QUrl url = QUrl::fromLocalFile(path);
    url.setQuery(QStringLiteral("mode=rw"));
    const bool done = withDatabase(
        QString::fromUtf8(url.toEncoded()), QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"),
        [&](QSqlDatabase& db, QString* failure) {
            // A file that is no database fails here, before anything is written.
            QSqlQuery probe(db);
            if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
                *failure = probe.lastError().text();
                return false;
            }
            probe = QSqlQuery();
            *added = missingTables(db);
            if (added->isEmpty() || addTables(db, *added, failure))
                return true;
            added->clear();
            return false;
        },
        error);
    if (!done)
        *error = QStringLiteral("%1 was left as it was: %2").arg(path, *error);
    return done;
}

QList<qint16> ScheduleDatabaseFile::missingTables(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    QStringList names;
    if (query.exec(QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type IN ('table', 'view')"))) {
        while (query.next())
            names.append(query.value(0).toString());
    }
    QList<qint16> missing;
    for (const qint16 slot : allDays()) {
        if (!names.contains(DaySlots::tableName(slot)))
            missing.append(slot);
    }
    return missing;
}
