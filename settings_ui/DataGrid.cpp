#include "settings_ui/DataGrid.h"

#include "schedule/Recordset.h"
#include "settings_ui/RecordsetModel.h"
#include "settings_ui/TimeColumnDelegate.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>
#include <functional>

namespace {
// The table of a grid. Tab in a cell's editor writes the cell and opens the next one; from the
// last cell (Shift+Tab: the first) or with Ctrl held it writes the cell and leaves the grid.
class GridView : public QTableView
{
public:
    GridView(DataGrid* grid, const std::function<void(bool backwards)>& leave)
        : QTableView(grid)
        , m_leave(leave)
    {
    }

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        const bool forwards = hint == QAbstractItemDelegate::EditNextItem;
        const bool backwards = hint == QAbstractItemDelegate::EditPreviousItem;
        const QModelIndex current = currentIndex();
        const bool atEnd = forwards
            ? current.row() == model()->rowCount() - 1 && current.column() == model()->columnCount() - 1
            : current.row() == 0 && current.column() == 0;
        const bool leave
            = (forwards || backwards) && (atEnd || QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
        QTableView::closeEditor(editor, leave ? QAbstractItemDelegate::NoHint : hint);
        if (leave)
            m_leave(backwards);
    }

private:
    std::function<void(bool)> m_leave;
};
} // namespace

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent)
    , m_caption(new QLabel(this))
    , m_view(new GridView(this, [this](bool backwards) { focusOutside(backwards); }))
    , m_model(new RecordsetModel(this))
    , m_timeDelegate(new TimeColumnDelegate(this))
{
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setAutoFillBackground(true);
    // A bar in the selection colour, whose text reads at 7:1.
    m_caption->setBackgroundRole(QPalette::Highlight);
    m_caption->setForegroundRole(QPalette::HighlightedText);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_caption->setContentsMargins(0, 3, 0, 3);

    m_view->setObjectName(QStringLiteral("table"));
    m_view->setModel(m_model);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setMinimumWidth(14);
    m_view->horizontalHeader()->setHighlightSections(false);
    // The columns share the visible width (the first takes what the others leave), so nothing
    // scrolls sideways and no column is cut off; they follow the width when the vertical
    // scroll bar comes and goes.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->viewport()->installEventFilter(this);
    // Tab goes from cell to cell; from the last cell (Shift+Tab from the first) and with Ctrl+Tab
    // it leaves the grid for the window's next control, so the buttons are in reach.
    m_view->installEventFilter(this);
    connect(m_model, &RecordsetModel::dataError, this, &DataGrid::reportError);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_caption);
    layout->addWidget(m_view);
}

void DataGrid::setLayoutWidth(int units)
{
    m_layoutWidth = qMax(1, units);
    applyWidths();
}

void DataGrid::setDataSource(Recordset* recordset)
{
    // The record set bound before may be gone already (a start path replaces them all), so
    // nothing of it is read here.
    if (m_timeColumn >= 0)
        m_view->setItemDelegateForColumn(m_timeColumn, nullptr);
    m_widths.clear();
    m_model->setRecordset(recordset);
    m_timeColumn = m_model->timeColumn();
    if (m_timeColumn >= 0)
        m_view->setItemDelegateForColumn(m_timeColumn, m_timeDelegate);
    const int defaultWidth = m_view->horizontalHeader()->defaultSectionSize();
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_view->horizontalHeader()->resizeSection(column, defaultWidth);
    applyWidths();
}

Recordset* DataGrid::dataSource() const
{
    return m_model->recordset();
}

void DataGrid::setCaption(const QString& caption)
{
    m_caption->setText(caption);
}

QString DataGrid::caption() const
{
    return m_caption->text();
}

void DataGrid::setColumnCaption(int column, const QString& caption)
{
    m_model->setColumnCaption(column, caption);
}

void DataGrid::setBellColumnCaptions()
{
    setColumnCaption(0, QStringLiteral("التسلسل"));
    setColumnCaption(1, QStringLiteral("الوقت"));
    setColumnCaption(2, QStringLiteral(" رسالة الجرس"));
}

QString DataGrid::columnCaption(int column) const
{
    return m_model->columnCaption(column);
}

void DataGrid::setColumnWidth(int column, int units)
{
    m_widths[column] = units;
    applyWidths();
}

int DataGrid::columnWidth(int column) const
{
    return m_widths.value(column, -1);
}

void DataGrid::setColumnLocked(int column, bool locked)
{
    m_model->setColumnLocked(column, locked);
}

bool DataGrid::columnLocked(int column) const
{
    return m_model->columnLocked(column);
}

void DataGrid::setAllowUpdate(bool allow)
{
    if (!allow)
        commitEdit();
    m_model->setAllowUpdate(allow);
    m_view->setEditTriggers(allow ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                                  : QAbstractItemView::NoEditTriggers);
}

bool DataGrid::allowUpdate() const
{
    return m_model->allowUpdate();
}

int DataGrid::columnCount() const
{
    return m_model->columnCount();
}

QString DataGrid::errorText() const
{
    return m_model->errorText();
}

bool DataGrid::commitEdit()
{
    // The view gives the open editor of a cell as that cell's index widget.
    QWidget* editor = m_view->indexWidget(m_view->currentIndex());
    if (!editor)
        return true;
    const int refusalsBefore = m_refusals;
    // Protected slots of the view: the same steps as when the user presses Enter in the cell.
    QMetaObject::invokeMethod(m_view, "commitData", Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(m_view, "closeEditor", Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    return m_refusals == refusalsBefore;
}

bool DataGrid::writeOpenCell()
{
    if (!commitEdit())
        return false;
    Recordset* recordset = dataSource();
    if (recordset && recordset->hasPendingEdit())
        recordset->Update();
    return true;
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        applyWidths();
    if (watched == m_view && event->type() == QEvent::KeyPress && leavesTheGrid(*static_cast<QKeyEvent*>(event))) {
        const bool backwards = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backtab
            || static_cast<QKeyEvent*>(event)->modifiers().testFlag(Qt::ShiftModifier);
        focusOutside(backwards);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool DataGrid::leavesTheGrid(const QKeyEvent& key) const
{
    if (key.key() != Qt::Key_Tab && key.key() != Qt::Key_Backtab)
        return false;
    if (key.modifiers().testFlag(Qt::ControlModifier))
        return true;
    const QAbstractItemModel* model = m_view->model();
    const QModelIndex current = m_view->currentIndex();
    if (model->rowCount() == 0 || !current.isValid())
        return true;
    const bool backwards = key.key() == Qt::Key_Backtab || key.modifiers().testFlag(Qt::ShiftModifier);
    return backwards ? current.row() == 0 && current.column() == 0
                     : current.row() == model->rowCount() - 1 && current.column() == model->columnCount() - 1;
}

void DataGrid::focusOutside(bool backwards)
{
    QWidget* next = m_view;
    do {
        next = backwards ? next->previousInFocusChain() : next->nextInFocusChain();
    } while (next != m_view
             && (isAncestorOf(next) || next == this || !next->isVisible() || !next->isEnabled()
                 || !(next->focusPolicy() & Qt::TabFocus) || next->window() != window()));
    if (next != m_view)
        next->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

void DataGrid::applyWidths()
{
    QHeaderView* header = m_view->horizontalHeader();
    const int visible = m_view->viewport()->width();
    int used = 0;
    for (auto it = m_widths.cbegin(); it != m_widths.cend(); ++it) {
        if (it.value() >= 0 && it.key() > 0 && it.key() < m_model->columnCount()) {
            const int pixels = static_cast<int>(qRound(double(it.value()) * visible / m_layoutWidth));
            header->resizeSection(it.key(), pixels);
            used += pixels;
        }
    }
    // The first column, the sequence number, takes what the others leave, unless given a width;
    // it never pushes them out of sight.
    if (m_model->columnCount() > 0) {
        const int first = m_widths.value(0, -1) >= 0
            ? static_cast<int>(qRound(double(m_widths.value(0)) * visible / m_layoutWidth))
            : visible - used;
        header->resizeSection(0, qMax(header->minimumSectionSize(), qMin(first, visible - used)));
    }
}

void DataGrid::reportError(qint16 number)
{
    ++m_refusals;
    const QPersistentModelIndex cell = m_model->refusedCell();
    const QString typed = m_model->refusedText();
    qint16 response = DataErrContinue;
    Q_EMIT Error(number, &response);
    // Once the view has finished closing the editor (and perhaps opened the next cell's), the
    // user is back in the refused cell with the refused text, to correct it.
    QMetaObject::invokeMethod(
        this, [this, cell, typed] { reopenRefused(cell, typed); }, Qt::QueuedConnection);
}

void DataGrid::reopenRefused(const QPersistentModelIndex& cell, const QString& typed)
{
    if (!cell.isValid() || !m_model->allowUpdate())
        return;
    if (QWidget* other = m_view->indexWidget(m_view->currentIndex()))
        QMetaObject::invokeMethod(m_view, "closeEditor", Q_ARG(QWidget*, other),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::RevertModelCache));
    m_view->setCurrentIndex(cell);
    m_view->setFocus(Qt::OtherFocusReason);
    m_view->edit(cell);
    if (auto* editor = qobject_cast<QLineEdit*>(m_view->indexWidget(cell))) {
        editor->setText(typed);
        editor->setFocus(Qt::OtherFocusReason);
    }
}
