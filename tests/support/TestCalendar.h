#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class Connection;

// Calendar data for a test, written through the program's own store into a timetable file:
// special timetables with their bells, days off and special days.
class TestCalendar
{
public:
    explicit TestCalendar(const QString& databaseFile);
    ~TestCalendar();

    // A special timetable whose first rows hold `bells` (time "HH:MM:SS", message).
    qint64 addTimetable(const QString& name, const QList<QPair<QString, QString>>& bells = {});
    void addDayOff(const QDate& first, const QDate& last, const QString& note = {});
    void addSpecialDays(const QDate& first, const QDate& last, qint64 timetable, const QString& note = {});

private:
    std::unique_ptr<Connection> m_connection;
};
