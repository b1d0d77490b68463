#pragma once

#include <QMap>
#include <QPersistentModelIndex>
#include <QWidget>

class QKeyEvent;
class QLabel;
class QTableView;
class Recordset;
class RecordsetModel;
class TimeColumnDelegate;

// A data grid bound to a record set: a caption bar over a table of the record set's rows. Per
// column a caption, a width in layout units and a lock against editing; grid-wide permission to
// change existing rows (off until given). Rows are never added or deleted here. A value the grid
// cannot write raises Error() with the grid's current error text in errorText().
class DataGrid : public QWidget
{
    Q_OBJECT

public:
    // The response of the error event: the grid shows no report of its own after its owner's.
    static constexpr qint16 DataErrContinue = 0;

    explicit DataGrid(QWidget* parent = nullptr);

    // The grid's full width in layout units; column widths are its shares of it.
    void setLayoutWidth(int units);
    int layoutWidth() const { return m_layoutWidth; }

    // Binds the grid: its columns are replaced by fresh ones named after the fields, with the
    // default captions and widths and no locks.
    void setDataSource(Recordset* recordset);
    Recordset* dataSource() const;

    void setCaption(const QString& caption);
    QString caption() const;
    void setColumnCaption(int column, const QString& caption);
    QString columnCaption(int column) const;
    // The captions of a bell table's three columns (sequence, time, message), as every grid of
    // a day's bells shows them.
    void setBellColumnCaptions();
    // Width in layout units; -1 for the grid's default.
    void setColumnWidth(int column, int units);
    int columnWidth(int column) const;
    void setColumnLocked(int column, bool locked);
    bool columnLocked(int column) const;
    void setAllowUpdate(bool allow);
    bool allowUpdate() const;
    int columnCount() const;

    QString errorText() const;

    // Writes the cell still being edited, if any. False when that value was refused (the
    // error event has reported it); true otherwise.
    bool commitEdit();
    // Writes the cell still being edited and a change of the record set's row not yet written,
    // so the file holds what the grid shows; false when the cell was refused.
    bool writeOpenCell();

    QTableView* view() const { return m_view; }
    RecordsetModel* model() const { return m_model; }

Q_SIGNALS:
    // `response` may be changed by the owner; it starts as DataErrContinue.
    void Error(qint16 dataError, qint16* response);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyWidths();
    bool leavesTheGrid(const QKeyEvent& key) const;
    void focusOutside(bool backwards);
    void reportError(qint16 number);
    void reopenRefused(const QPersistentModelIndex& cell, const QString& typed);

    QLabel* m_caption;
    QTableView* m_view;
    RecordsetModel* m_model;
    TimeColumnDelegate* m_timeDelegate;
    QMap<int, int> m_widths;
    int m_layoutWidth = 6000;
    int m_timeColumn = -1;
    int m_refusals = 0;
};
