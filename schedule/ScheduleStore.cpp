/*
 * Holds the timetable connection and the state that goes with it in static members, so the whole
 * process shares one set. Open() prepares the record sets and messages, then opens the connection,
 * whose text is built from the suffix Open() has just set. The connection counts as usable once
 * every day table has answered a probing query; otherwise it is closed and an error with a message
 * for the school is raised. SelectToday() is a separate step, and release() drops the record sets
 * and the connection.
 */
#include "schedule/ScheduleStore.h"

#include "schedule/Clock.h"
#include "schedule/DaySlots.h"
#include "schedule/ScheduleDatabaseFile.h"
#include "schedule/TimetableFileMessages.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

const QString ScheduleStore::DatabaseFileName = QStringLiteral("zvt20.mdb");

std::unique_ptr<Connection> ScheduleStore::ScheduleConnection;
QString ScheduleStore::ConnectionString;
QString ScheduleStore::ConnectionSuffix;
std::array<std::unique_ptr<Recordset>, ScheduleStore::RecordsetCount> ScheduleStore::DayRecordsets;
QStringList ScheduleStore::NoTimesMessages;
qint16 ScheduleStore::DaySlot = 0;
QString ScheduleStore::TodayName;

namespace {
// Empty means the executable's own folder; databaseFolder() looks at it on each call, so a change
// affects the next open, not a connection already open.
QString folderOverride;
}

void ScheduleStore::CreateDayRecordsets()
{
    for (auto& recordset : DayRecordsets)
        recordset = std::make_unique<Recordset>();
}

void ScheduleStore::FillNoTimesMessages()
{
    // Cleared first so that a second Open() does not append the messages twice; the index in the
    // list is the day slot.
    NoTimesMessages.clear();
    for (qint16 slot = 0; slot < DaySlots::DayCount; ++slot)
        NoTimesMessages.append(DaySlots::noTimesMessage(slot));
}

void ScheduleStore::OpenScheduleConnection()
{
    ScheduleConnection = std::make_unique<Connection>();
    ConnectionString = Connection::connectionTextFor(databaseFile(), ConnectionSuffix);
    ScheduleConnection->setCursorLocation(Connection::adUseClient);
    ScheduleConnection->setConnectionString(ConnectionString);
    ScheduleConnection->Open(ConnectionString, QString(), QString(), -1);

    // Every later query names one of the seven tables: a file without them is refused now,
    // before any window shows a half-working timetable. The message names every missing day.
    const QString path = Connection::filePathOf(ConnectionString, ConnectionSuffix);
    // Collected before the probing loop, which stops at the first failure, so that the message can
    // still name all the missing days.
    const QList<qint16> missing = ScheduleDatabaseFile::missingTables(ScheduleConnection->database());
    QSqlQuery check(ScheduleConnection->database());
    for (qint16 slot = 0; slot < DaySlots::DayCount; ++slot) {
        // LIMIT 0 fetches no rows: an empty table passes, while an absent table or column makes
        // the statement fail.
        if (!check.exec(QStringLiteral("SELECT sw1, ta3, sw2 FROM %1 LIMIT 0").arg(DaySlots::tableName(slot)))) {
            const QSqlError error = check.lastError();
            // The error is copied first because it goes with the query, and the query lets go of
            // the database before the connection closes.
            check = QSqlQuery();
            ScheduleConnection->Close();
            Connection::raiseEngineError(error,
                                         missing.isEmpty() ? TimetableFileMessages::unusableTable(path, slot)
                                                           : TimetableFileMessages::missingTables(path, missing));
        }
    }
}

void ScheduleStore::Open()
{
    CreateDayRecordsets();
    ConnectionSuffix = QStringLiteral(";");
    FillNoTimesMessages();
    OpenScheduleConnection();
}

void ScheduleStore::SelectToday()
{
    // Qt numbers weekdays alike in QDate and Qt::DayOfWeek (Monday 1 to Sunday 7), so the cast is
    // exact.
    DaySlot = DaySlots::slotForWeekday(static_cast<Qt::DayOfWeek>(Clock::currentDate().dayOfWeek()));
    TodayName = DaySlots::stretchedName(DaySlot);
}

QString ScheduleStore::databaseFile()
{
    return databaseFolder() + QLatin1Char('/') + DatabaseFileName;
}

QString ScheduleStore::readOnlyReason()
{
    return TimetableFileMessages::readOnlyReason(databaseFile());
}

QString ScheduleStore::databaseFolder()
{
    return folderOverride.isEmpty() ? QCoreApplication::applicationDirPath() : folderOverride;
}

void ScheduleStore::setDatabaseFolder(const QString& folder)
{
    folderOverride = folder;
}

void ScheduleStore::release()
{
    for (auto& recordset : DayRecordsets)
        recordset.reset();
    ScheduleConnection.reset();
}
