#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <functional>

class Connection;

// A static, client-side record set: the query's rows are read into memory when it opens, so
// RecordCount is exact. Rows of a plain one-table query can be edited and written back with Update.
class Recordset
{
public:
    enum CursorType
    {
        adOpenStatic = 3
    };
    enum LockType
    {
        adLockOptimistic = 3
    };
    enum ObjectState
    {
        adStateClosed = 0,
        adStateOpen = 1
    };

    struct Field
    {
        QString Name;
        QVariant Value;
    };

    // Raises AppError with the engine's text when the query fails.
    void Open(const QString& source, const Connection& activeConnection, int cursorType = adOpenStatic,
              int lockType = adLockOptimistic, long options = -1);
    // The same with values bound, in order, to the query's "?" placeholders.
    void Open(const QString& source, const QVariantList& values, const Connection& activeConnection);
    void Close();
    long State() const { return m_open ? adStateOpen : adStateClosed; }

    // True before the first row or past the last; right after opening it means "no rows".
    bool AtEOF() const { return !m_open || m_position >= m_rows.size(); }
    long RecordCount() const { return m_open ? static_cast<long>(m_rows.size()) : -1; }
    void MoveFirst() { m_position = 0; }
    void MoveNext();
    // Zero-based position of the current row.
    int AbsolutePosition() const { return m_position; }
    void setAbsolutePosition(int row);

    int fieldCount() const { return m_columns.size(); }
    // Field of the current row; an empty Value outside the rows.
    Field Fields(int index) const;
    QVariant value(int row, int column) const;

    // Editing the current row: values are kept pending until Update writes them into the file.
    bool isUpdatable() const { return m_open && !m_table.isEmpty(); }
    void setFieldValue(int index, const QVariant& value);
    bool hasPendingEdit() const { return !m_pending.isEmpty(); }
    void CancelUpdate() { m_pending.clear(); }
    // Raises AppError with the engine's text when the write is refused; the row keeps its old
    // values and the edit stays pending.
    void Update();

    const QString& source() const { return m_source; }

    // Puts the rows in the order `less` gives (stable: equal rows keep the query's order); the
    // current row becomes the first. Pending edits are dropped.
    void sortRows(const std::function<bool(const QVector<QVariant>&, const QVector<QVariant>&)>& less);

private:
    QString m_source;
    QString m_connectionName;
    QString m_table;
    QVector<QString> m_columns;
    QVector<QVector<QVariant>> m_rows;
    QVector<qint64> m_rowIds;
    QVector<QPair<int, QVariant>> m_pending;
    int m_position = 0;
    bool m_open = false;
};
