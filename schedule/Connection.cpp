#include "schedule/Connection.h"

#include "schedule/AppError.h"
#include "schedule/TimetableFileMessages.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <atomic>

namespace {
const QString DataSourcePrefix = QStringLiteral("Data Source=");
} // namespace

void Connection::raiseEngineError(const QSqlError& error, const QString& detail)
{
    bool isNumber = false;
    const long code = error.nativeErrorCode().toLong(&isNumber);
    QString text = error.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("unable to open database file");
    throw AppError(isNumber ? code : -1, QStringLiteral("QSQLITE"), text, detail);
}

Connection::Connection()
{
    static std::atomic<int> counter { 0 };
    m_name = QStringLiteral("zorvat-schedule-%1").arg(++counter);
}

Connection::~Connection()
{
    Close();
    QSqlDatabase::removeDatabase(m_name);
}

QString Connection::connectionTextFor(const QString& filePath, const QString& suffix)
{
    return DataSourcePrefix + filePath + suffix;
}

QString Connection::filePathOf(const QString& connectionText, const QString& suffix)
{
    if (!connectionText.startsWith(DataSourcePrefix))
        return {};
    QString path = connectionText.mid(DataSourcePrefix.size());
    if (!suffix.isEmpty() && path.endsWith(suffix))
        path.chop(suffix.size());
    return path;
}

void Connection::Open(const QString& connectionString, const QString& userId, const QString& password, long options)
{
    Q_UNUSED(options)
    if (!connectionString.isEmpty())
        m_connectionString = connectionString;
    Close();

    const QString path = filePathOf(m_connectionString);
    if (path.isEmpty())
        throw AppError(-1, QStringLiteral("QSQLITE"),
                       QStringLiteral("Invalid connection text: %1").arg(m_connectionString));

    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                     : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    if (!db.isValid())
        throw AppError(-1, QStringLiteral("QSQLITE"), QStringLiteral("The SQLite driver of Qt is not installed"));
    // mode=rw opens an existing file for reading and writing and never creates one.
    QUrl url = QUrl::fromLocalFile(path);
    url.setQuery(QStringLiteral("mode=rw"));
    db.setDatabaseName(QString::fromUtf8(url.toEncoded()));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeout));
    if (!db.open(userId, password))
        raiseEngineError(db.lastError(), TimetableFileMessages::openProblem(path, db.lastError()));

    // SQLite reads the header lazily; ask now so that a file that is not a database fails here.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const QSqlError error = probe.lastError();
        probe = QSqlQuery();
        db.close();
        raiseEngineError(error, TimetableFileMessages::openProblem(path, error));
    }
}

void Connection::Close()
{
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::database(m_name, false).close();
}

void Connection::setBusyTimeout(int milliseconds)
{
    m_busyTimeout = milliseconds;
    if (State() == adStateOpen)
        QSqlQuery(database()).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(milliseconds));
}

long Connection::State() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen() ? adStateOpen
                                                                                            : adStateClosed;
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}
