#include "schedule/Connection.h"

#include "schedule/AppError.h"
#include "schedule/TimetableFileMessages.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <atomic>

namespace {
const QString DataSourcePrefix = QStringLiteral("Data Source=");

// The engine's code for a damaged file.
constexpr long Corrupt = 11;

// The program has one timetable file: a read deep inside a record set that finds it damaged
// names this one.
QString lastOpenedPath;
} // namespace

void Connection::raiseEngineError(const QSqlError& error, const QString& detail)
{
    bool isNumber = false;
    const long code = error.nativeErrorCode().toLong(&isNumber);
    QString text = error.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("unable to open database file");
    const bool damaged = isNumber && code == Corrupt && detail.isEmpty() && !lastOpenedPath.isEmpty();
    throw AppError(isNumber ? code : -1, QStringLiteral("QSQLITE"), text,
                   damaged ? TimetableFileMessages::damaged(lastOpenedPath) : detail);
}

void Connection::checkIntegrity() const
{
    const QString path = filePathOf(m_connectionString);
    QSqlQuery check(database());
    // One problem is enough to know; the check reads every page, a matter of milliseconds for a
    // timetable.
    if (!check.exec(QStringLiteral("PRAGMA quick_check(1)"))) {
        const QSqlError error = check.lastError();
        raiseEngineError(error,
                         error.nativeErrorCode().toLong() == Corrupt ? TimetableFileMessages::damaged(path)
                                                                     : TimetableFileMessages::openProblem(path, error));
    }
    const QString report = check.next() ? check.value(0).toString() : QString();
    if (report == QLatin1String("ok"))
        return;
    // The engine's first finding (a page, a cell) is for whoever looks closer; its first line only
    // names the database.
    const QString finding = report.section(QLatin1Char('\n'), -1).trimmed();
    throw AppError(Corrupt, QStringLiteral("QSQLITE"),
                   QStringLiteral("database disk image is malformed: %1").arg(finding),
                   TimetableFileMessages::damaged(path));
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
    probe = QSqlQuery();
    lastOpenedPath = path;
    try {
        checkIntegrity();
    } catch (const AppError&) {
        db.close();
        throw;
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
