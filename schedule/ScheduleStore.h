#pragma once

#include "schedule/Connection.h"
#include "schedule/Recordset.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

// The process-wide schedule state: the one connection to the timetable file, the nine shared
// record sets, today's day slot and name, and the no-times messages.
class ScheduleStore
{
public:
    static constexpr int RecordsetCount = 9;
    static constexpr int RunListSlot = 7;
    static constexpr int PreviewSlot = 8;

    static const QString DatabaseFileName;

    static std::unique_ptr<Connection> ScheduleConnection;
    static QString ConnectionString;
    static QString ConnectionSuffix;
    static std::array<std::unique_ptr<Recordset>, RecordsetCount> DayRecordsets;
    static QStringList NoTimesMessages;
    static qint16 DaySlot;
    static QString TodayName;

    // Nine new, closed record sets in place of the old ones.
    static void CreateDayRecordsets();
    static void FillNoTimesMessages();
    // A new connection to the file beside the executable; raises AppError with the engine's
    // text when the file is missing, is not a database or lacks one of the seven day tables.
    static void OpenScheduleConnection();
    // Today's slot and stretched name from the clock's weekday.
    static void SelectToday();
    // What every start does before the timetable is used: the record sets, the "no times"
    // messages and the connection (raises AppError as OpenScheduleConnection() does).
    static void Open();

    // The timetable file beside the executable.
    static QString databaseFile();
    // Why the timetable can be read but not changed by this account; empty when it can.
    static QString readOnlyReason();

    // The folder that holds the timetable: the executable's folder unless set (tests).
    static QString databaseFolder();
    static void setDatabaseFolder(const QString& folder);

    // Drops every record set and the connection (end of the program, or between tests).
    static void release();
};
