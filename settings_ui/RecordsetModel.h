#pragma once

#include <QAbstractTableModel>
#include <QMap>
#include <QPersistentModelIndex>
#include <QString>

class Recordset;

// A grid's view of a record set: its rows and fields. An accepted change of a cell is written
// into the file at once (Update), so nothing the user typed waits for a later save. A bell time
// is normalised first; text that is no time is refused, and so is a write the engine refuses.
// A refusal leaves the stored value as it was and is reported through dataError().
class RecordsetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Error numbers of the grid's error event.
    enum ErrorNumber : qint16
    {
        InvalidTimeError = 13,
        WriteRefusedError = 6160
    };

    static const QString TimeField;
    static const QString MessageField;

    explicit RecordsetModel(QObject* parent = nullptr);

    // A new binding: the record set's current rows and fields, with the fields' names as
    // captions. The record set may be closed (no rows, no columns) or null.
    void setRecordset(Recordset* recordset);
    Recordset* recordset() const { return m_recordset; }

    void setAllowUpdate(bool allow);
    bool allowUpdate() const { return m_allowUpdate; }
    void setColumnLocked(int column, bool locked);
    bool columnLocked(int column) const;
    void setColumnCaption(int column, const QString& caption);
    QString columnCaption(int column) const;
    // The column of the bell time, or -1.
    int timeColumn() const;

    // The text of the last refusal, the cell refused and what was typed into it.
    const QString& errorText() const { return m_errorText; }
    QModelIndex refusedCell() const { return m_refusedCell; }
    const QString& refusedText() const { return m_refusedText; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void dataError(qint16 number);

private:
    QString fieldName(int column) const;
    void refuse(qint16 number, const QString& text, const QModelIndex& cell, const QVariant& typed);

    Recordset* m_recordset = nullptr;
    bool m_allowUpdate = false;
    QMap<int, bool> m_locked;
    QMap<int, QString> m_captions;
    QString m_errorText;
    QPersistentModelIndex m_refusedCell;
    QString m_refusedText;
};
