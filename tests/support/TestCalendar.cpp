/*
 * Fills a timetable file through CalendarStore over one connection that stays open as long as the
 * object lives. A timetable comes first, since the id addTimetable() returns is what
 * addSpecialDays() needs. The store reports a refusal as text, and a refusal ends the test program
 * through qFatal, so callers have no result to check.
 */
#include "tests/support/TestCalendar.h"

#include "schedule/CalendarStore.h"
#include "schedule/Connection.h"

#include <QSqlQuery>

namespace {
// Takes the entry by value because saveEntry() wants a pointer to one it may change.
void save(const Connection& connection, CalendarStore::Entry entry)
{
    const QString refusal = CalendarStore(connection).saveEntry(&entry, CalendarDate::Reckoning::Gregorian);
    if (!refusal.isEmpty())
        qFatal("cannot save the test calendar entry: %s", qPrintable(refusal));
}
} // namespace

TestCalendar::TestCalendar(const QString& databaseFile)
    : m_connection(std::make_unique<Connection>())
{
    m_connection->Open(Connection::connectionTextFor(databaseFile, QStringLiteral(";")));
}

// Defined here, where Connection is a complete type, as unique_ptr needs for deleting it; the
// header only declares the class.
TestCalendar::~TestCalendar() = default;

qint64 TestCalendar::addTimetable(const QString& name, const QList<QPair<QString, QString>>& bells)
{
    qint64 id = 0;
    const QString refusal = CalendarStore(*m_connection).addTimetable(name, &id);
    if (!refusal.isEmpty())
        qFatal("cannot add the test timetable: %s", qPrintable(refusal));
    QSqlQuery query(m_connection->database());
    for (int i = 0; i < bells.size(); ++i) {
        // UPDATE adds no rows, so the timetable must already have them: the first bell goes to the
        // row with sw1 = 1, the second to sw1 = 2.
        query.prepare(QStringLiteral("UPDATE special_bells SET ta3=?, sw2=? WHERE timetable=? AND sw1=?"));
        query.addBindValue(bells.at(i).first);
        query.addBindValue(bells.at(i).second);
        query.addBindValue(id);
        query.addBindValue(i + 1);
        if (!query.exec())
            qFatal("cannot put the test bells in");
    }
    return id;
}

void TestCalendar::addDayOff(const QDate& first, const QDate& last, const QString& note)
{
    CalendarStore::Entry entry;
    entry.first = first;
    entry.last = last;
    entry.note = note;
    save(*m_connection, entry);
}

void TestCalendar::addSpecialDays(const QDate& first, const QDate& last, qint64 timetable, const QString& note)
{
    CalendarStore::Entry entry;
    entry.first = first;
    entry.last = last;
    // addDayOff() leaves the kind at the entry's default; only special days set it and name a
    // timetable.
    entry.kind = CalendarStore::Kind::Special;
    entry.timetable = timetable;
    entry.note = note;
    save(*m_connection, entry);
}
