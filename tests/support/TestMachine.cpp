/*
 * Points the program at folders under one temporary root, through two environment variables and
 * the database folder of ScheduleStore. These settings belong to the whole process, so a second
 * machine alive at the same time would redirect the first. The other methods prepare or read files
 * there; most setup failures end the test program through qFatal, while the readers return empty
 * results.
 */
#include "tests/support/TestMachine.h"

#include "schedule/ScheduleDatabaseFile.h"
#include "schedule/ScheduleStore.h"
#include "settings/clsRegistry.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

TestMachine::TestMachine()
{
    // Only these two folders are created; the autostart folder is just named.
    QDir().mkpath(machineDir());
    QDir().mkpath(programDir());
    qputenv("ZORVAT_MACHINE_DIR", QFile::encodeName(machineDir()));
    qputenv("ZORVAT_AUTOSTART_DIR", QFile::encodeName(autostartDir()));
    ScheduleStore::setDatabaseFolder(programDir());
}

TestMachine::~TestMachine()
{
    ScheduleStore::release();
    ScheduleStore::setDatabaseFolder(QString());
}

void TestMachine::createDatabase() const
{
    QString error;
    if (!ScheduleDatabaseFile::create(databaseFile(), &error))
        qFatal("cannot create the test timetable: %s", qPrintable(error));
}

void TestMachine::execSql(const QString& statement) const
{
    const QString name = QStringLiteral("test-machine-sql");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databaseFile());
        if (!db.open())
            qFatal("cannot open the test timetable");
        QSqlQuery query(db);
        if (!query.exec(statement))
            qFatal("test SQL failed: %s", qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(name);
}

void TestMachine::writeSettingsFile(const QByteArray& content) const
{
    QFile file(settingsFile());
    // Opening for writing only truncates the file, so the content replaces what was there; a short
    // write counts as failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the test settings file");
}

QByteArray TestMachine::readFile(const QString& path) const
{
    QFile file(path);
    // An unreadable file and an empty one give the same result.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestMachine::mapPort(qint16 port, const QString& device)
{
    const QString portsKey = QStringLiteral("Software\\Zorvat\\Ports");
    const clsRegistry registry;
    registry.CreateKey(clsRegistry::HKEY_LOCAL_MACHINE, portsKey);
    // Port 3 is stored under the value name COM3.
    if (!registry.SetValue(clsRegistry::HKEY_LOCAL_MACHINE, portsKey, QStringLiteral("COM%1").arg(port), device))
        qFatal("cannot map the test port");
}

QStringList TestMachine::traceEvents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList result;
    // Drops everything up to the first space, so "12 open now" becomes "open now".
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        result << line.section(QLatin1Char(' '), 1);
    return result;
}
