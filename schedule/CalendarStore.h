#pragma once

#include "schedule/CalendarDate.h"
#include "schedule/DayPlan.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

class Connection;

// The school's calendar beside the weekly timetable, in the same file: the special timetables
// (named tables of bells with the day tables' shape: sequence sw1, time ta3, message sw2) and
// the dated entries that make a day, or a range of days, a day off or a day of a special
// timetable. Its tables are made by the first change; a file without them reads as an empty
// calendar and is left untouched by every read.
//
// Each change is one transaction: it is written whole, or refused with an Arabic reason and
// nothing written. Reads raise AppError with the engine's text, like every other read of the file.
class CalendarStore
{
public:
    enum class Kind
    {
        DayOff,
        Special
    };

    struct Timetable
    {
        qint64 id = 0;
        QString name;
    };

    struct Entry
    {
        qint64 id = 0;
        QDate first;
        // The same as `first` for a single day.
        QDate last;
        Kind kind = Kind::DayOff;
        // The special timetable (Special only).
        qint64 timetable = 0;
        QString note;
    };

    // The rows of a new special timetable: placeholders to fill in edit mode, as in a new file.
    static constexpr int TimetableRows = 20;
    static constexpr int NameLength = 40;
    static constexpr int NoteLength = 100;
    // A longer range is taken for a mistyped year.
    static constexpr int LongestRangeDays = 180;

    explicit CalendarStore(const Connection& connection);

    QList<Timetable> timetables() const;
    std::optional<Timetable> timetable(qint64 id) const;
    // In order of their first day.
    QList<Entry> entries() const;
    // The entry that covers `date`.
    std::optional<Entry> entryOn(const QDate& date) const;
    // What `date`, whose weekday slot is `slot`, rings.
    DayPlan planFor(const QDate& date, qint16 slot) const;

    // The changes: each returns an empty text when done, else why nothing was written. Dates in
    // the reasons are written in `reckoning`.
    QString addTimetable(const QString& name, qint64* id = nullptr);
    QString renameTimetable(qint64 id, const QString& name);
    QString removeTimetable(qint64 id, CalendarDate::Reckoning reckoning);
    // Adds the entry (id 0, which then gets its new id) or changes the stored one with its id.
    QString saveEntry(Entry* entry, CalendarDate::Reckoning reckoning);
    QString removeEntry(qint64 id);
    // Adds all the entries (each id 0, which then gets its new id) in one transaction: all of
    // them, or none and why.
    QString addEntries(QList<Entry>* entries, CalendarDate::Reckoning reckoning);

    // The days of an entry as the list and the messages show them.
    static QString daysText(const Entry& entry, CalendarDate::Reckoning reckoning);

    // The query families of a special timetable's rows, as the day tables have them; each takes
    // the timetable's id as its one bound value.
    static QString TimetableGridQuery();
    static QString TimetableAllRowsQuery();
    static QString TimetableOrderedQuery();
    static QString TimetableRunListQuery();

private:
    bool hasTable(const QString& table) const;
    QString checkName(const QString& name, qint64 id) const;
    QString checkEntry(Entry* entry, CalendarDate::Reckoning reckoning) const;
    QString change(const std::function<QString()>& steps);

    QSqlDatabase m_db;
};
