#pragma once

#include "schedule/BellTable.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class Connection;

// Copies one table's bells over other tables, and clears a table, in the timetable file. A copy
// makes each target the source's rows exactly (sequence numbers, times, messages, placeholders,
// and each bell's sound): the target's own bells are replaced, which the question shown first
// lists. Each change is one transaction: written whole, or refused with an Arabic reason and
// nothing written. The file keeps its tables; no new table is made, so old files stay as they were.
class BellCopy
{
public:
    explicit BellCopy(const Connection& connection);

    // Why the copy cannot be made (no target, the source among them, no bells in the source, a
    // special timetable gone); empty when it can.
    QString refusal(const BellTable& source, const QList<BellTable>& targets) const;
    // The question asked before the copy: what is copied, and each target's bells that it replaces.
    QString question(const BellTable& source, const QList<BellTable>& targets) const;
    // Empty when done, else why nothing was written.
    QString copy(const BellTable& source, const QList<BellTable>& targets);

    // The question asked before clearing: the bells that go. Empty when the table has none.
    QString clearQuestion(const BellTable& table) const;
    // Makes every row of the table a placeholder (the marker 1, no message), keeping its rows and
    // sequence numbers. Empty when done, else why nothing was written.
    QString clear(const BellTable& table);

private:
    // The bells of a table in one line: "07:00 الطابور، 07:30 الحصة الأولى، ...".
    QString bellsLine(const BellTable& table) const;
    QString change(const std::function<QString()>& steps);
    void replaceRows(const BellTable& source, const BellTable& target, const QList<BellTable::Row>& rows);

    const Connection& m_connection;
    QSqlDatabase m_db;
};
