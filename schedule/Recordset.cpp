/*
 * Runs a query, copies its rows into memory and serves them by position, so moving and reading
 * need no further database access. Open first tries the query with row ids added and falls back to
 * the plain text. When the ids came along, edits collected by setFieldValue can be written by
 * Update to the row they belong to. Rows and row ids are parallel lists, and whatever reorders one
 * must reorder the other.
 */
#include "schedule/Recordset.h"

#include "schedule/AppError.h"
#include "schedule/Connection.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <numeric>

namespace {
// A plain select on one table can carry the table's row ids, which makes its rows updatable.
QString withRowIds(const QString& source, QString* table)
{
    // Turns "select a, b from t where a=?" into "SELECT rowid, a, b FROM t where a=?" and sets
    // table to t. An empty result means the source did not fit. A select list holding an asterisk,
    // count(*) included, is turned away too.
    static const QRegularExpression plainSelect(QStringLiteral(R"(^\s*select\s+(.+?)\s+from\s+(\w+)(\s.*)?$)"),
                                                QRegularExpression::CaseInsensitiveOption
                                                    | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = plainSelect.match(source);
    if (!match.hasMatch() || match.captured(1).contains(QLatin1Char('*')))
        return {};
    *table = match.captured(2);
    return QStringLiteral("SELECT rowid, %1 FROM %2%3").arg(match.captured(1), match.captured(2), match.captured(3));
}
} // namespace

void Recordset::Open(const QString& source, const Connection& activeConnection, int cursorType, int lockType,
                     long options)
{
    Q_UNUSED(cursorType)
    Q_UNUSED(lockType)
    Q_UNUSED(options)
    Open(source, QVariantList(), activeConnection);
}

void Recordset::Open(const QString& source, const QVariantList& values, const Connection& activeConnection)
{
    Close();

    QSqlDatabase db = activeConnection.database();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // May run twice for one Open. Each prepare starts afresh, so the values are bound again, and
    // the added rowid column has no placeholder to shift them.
    const auto run = [&query, &values](const QString& text) {
        if (!query.prepare(text))
            return false;
        for (const QVariant& value : values)
            query.addBindValue(value);
        return query.exec();
    };
    QString table;
    const QString withIds = withRowIds(source, &table);
    bool hasIds = !withIds.isEmpty() && run(withIds);
    // The engine may reject the rewritten text although the source is valid. With table cleared,
    // the set opens but isUpdatable is false.
    if (!hasIds) {
        table.clear();
        if (!run(source))
            Connection::raiseEngineError(query.lastError());
    }

    const QSqlRecord record = query.record();
    // With ids the engine's column 0 is the rowid. It is kept out of the columns, so index 0 means
    // the caller's first column either way.
    const int first = hasIds ? 1 : 0;
    for (int i = first; i < record.count(); ++i)
        m_columns.append(record.fieldName(i));
    while (query.next()) {
        QVector<QVariant> row;
        row.reserve(m_columns.size());
        for (int i = first; i < record.count(); ++i)
            row.append(query.value(i));
        m_rows.append(row);
        if (hasIds)
            m_rowIds.append(query.value(0).toLongLong());
    }
    // next also returns false when reading breaks off, so the error is checked after the loop.
    // m_open is still false here, and a partly read set counts as closed.
    if (query.lastError().isValid())
        Connection::raiseEngineError(query.lastError());

    m_source = source;
    m_connectionName = activeConnection.name();
    m_table = table;
    m_position = 0;
    m_open = true;
}

void Recordset::sortRows(const std::function<bool(const QVector<QVariant>&, const QVector<QVariant>&)>& less)
{
    // Sorts indexes rather than rows, so that one order can be applied to rows and ids alike. Rows
    // c, a, b give the order 1, 2, 0. If the ids stayed behind, Update would write to the wrong
    // row.
    QVector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(m_rows.at(a), m_rows.at(b)); });
    QVector<QVector<QVariant>> rows;
    QVector<qint64> rowIds;
    rows.reserve(order.size());
    for (int i : order) {
        rows.append(m_rows.at(i));
        if (!m_rowIds.isEmpty())
            rowIds.append(m_rowIds.at(i));
    }
    m_rows = std::move(rows);
    m_rowIds = std::move(rowIds);
    m_pending.clear();
    m_position = 0;
}

void Recordset::Close()
{
    m_open = false;
    m_columns.clear();
    m_rows.clear();
    m_rowIds.clear();
    m_pending.clear();
    m_table.clear();
    m_position = 0;
}

void Recordset::MoveNext()
{
    // Stops one past the last row, the position where AtEOF is true.
    if (m_position < m_rows.size())
        ++m_position;
}

void Recordset::setAbsolutePosition(int row)
{
    // With three rows, 10 becomes 3, which is past the end, and -1 becomes 0.
    m_position = qBound(0, row, static_cast<int>(m_rows.size()));
}

Recordset::Field Recordset::Fields(int index) const
{
    Field field;
    // The name is filled even when there is no current row; only the value then stays empty.
    if (index >= 0 && index < m_columns.size()) {
        field.Name = m_columns.at(index);
        field.Value = value(m_position, index);
    }
    return field;
}

QVariant Recordset::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return {};
    return m_rows.at(row).at(column);
}

void Recordset::setFieldValue(int index, const QVariant& value)
{
    if (index < 0 || index >= m_columns.size())
        return;
    // A second value for a column replaces the first, so a column appears once in the UPDATE. An
    // index outside the columns is ignored.
    for (auto& edit : m_pending) {
        if (edit.first == index) {
            edit.second = value;
            return;
        }
    }
    m_pending.append({ index, value });
}

// Pending edits hold columns but no row, so they go to the row that is current when this is
// called.
void Recordset::Update()
{
    if (m_pending.isEmpty() || AtEOF())
        return;
    if (!isUpdatable())
        throw AppError(-1, QStringLiteral("QSQLITE"), QStringLiteral("The record set cannot be updated"));

    QStringList assignments;
    for (const auto& edit : m_pending)
        assignments.append(m_columns.at(edit.first) + QStringLiteral("=?"));
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(m_table, assignments.join(QLatin1Char(','))));
    // Binding follows the placeholders: the new values in the order of the assignments, then the
    // row id for the WHERE.
    for (const auto& edit : m_pending)
        query.addBindValue(edit.second);
    query.addBindValue(m_rowIds.at(m_position));
    if (!query.exec())
        Connection::raiseEngineError(query.lastError());

    // Reached only after the write succeeded, so the rows in memory do not run ahead of the file.
    for (const auto& edit : m_pending)
        m_rows[m_position][edit.first] = edit.second;
    m_pending.clear();
}
