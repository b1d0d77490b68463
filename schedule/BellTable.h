#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class Connection;

// One table of bells in the timetable file: a weekday's table (sabt .. qamah) or the rows of one
// special timetable. Both have the same rows: sequence sw1, time ta3 (or the marker 1), message
// sw2. Copying a day and printing read them through here, so a special timetable is read as a day is.
class BellTable
{
public:
    struct Row
    {
        QVariant sequence; // sw1
        QVariant stored; // ta3
        QVariant message; // sw2
    };

    static BellTable day(qint16 slot);
    static BellTable special(qint64 timetable);

    bool isDay() const { return m_special == 0; }
    qint16 slot() const { return m_slot; }
    qint64 timetable() const { return m_special; }
    bool operator==(const BellTable& other) const { return m_slot == other.m_slot && m_special == other.m_special; }
    bool operator!=(const BellTable& other) const { return !(*this == other); }

    // "يوم السبت", or "الجدول الخاص «اختبارات»"; an empty text for a special timetable that is gone.
    QString title(const Connection& connection) const;
    // False for a special timetable that is gone.
    bool exists(const Connection& connection) const;
    // Every row, placeholders too, in the order of their sequence numbers.
    QList<Row> rows(const Connection& connection) const;
    // The rows that hold a bell (not the marker), in the order of their times of day; rows whose
    // time is no time come last.
    QList<Row> bells(const Connection& connection) const;

    // The bell's time as lists and the printed page show it: "07:30", "07:30:15" when its seconds
    // count, the stored text when it is no time.
    static QString timeText(const QVariant& stored);

private:
    BellTable(qint16 slot, qint64 special)
        : m_slot(slot)
        , m_special(special)
    {
    }

    qint16 m_slot = 0;
    // 0 for a weekday's table: special timetables are numbered from 1.
    qint64 m_special = 0;
};
