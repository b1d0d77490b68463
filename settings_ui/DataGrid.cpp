#include "settings_ui/DataGrid.h"

#include "settings_ui/RecordsetModel.h"
#include "settings_ui/TimeColumnDelegate.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent)
    , m_caption(new QLabel(this))
    , m_view(new QTableView(this))
    , m_model(new RecordsetModel(this))
    , m_timeDelegate(new TimeColumnDelegate(this))
{
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setAutoFillBackground(true);
    m_caption->setBackgroundRole(QPalette::Mid);
    m_caption->setForegroundRole(QPalette::BrightText);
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

void DataGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyWidths();
}

void DataGrid::applyWidths()
{
    for (auto it = m_widths.cbegin(); it != m_widths.cend(); ++it) {
        if (it.value() >= 0 && it.key() < m_model->columnCount())
            m_view->horizontalHeader()->resizeSection(
                it.key(), static_cast<int>(qRound(double(it.value()) * width() / m_layoutWidth)));
    }
}

void DataGrid::reportError(qint16 number)
{
    ++m_refusals;
    qint16 response = DataErrContinue;
    Q_EMIT Error(number, &response);
}
