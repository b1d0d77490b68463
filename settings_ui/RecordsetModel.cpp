/*
 * Feeds a grid from a Recordset that it points to but does not own, and writes edits straight
 * back. Reads go through data(), which turns stored values into text and marks rows with an
 * unreadable time. Edits go through setData(), which checks flags(), normalises the value, skips
 * unchanged ones and calls Update(). Both kinds of refusal end in refuse(), which keeps the
 * details for whoever handles dataError().
 */
#include "settings_ui/RecordsetModel.h"

#include "schedule/AppError.h"
#include "schedule/Recordset.h"
#include "schedule/StoredTime.h"
#include "settings/BidiText.h"
#include "settings_ui/TimeEntry.h"

#include <QColor>

const QString RecordsetModel::TimeField = QStringLiteral("ta3");
const QString RecordsetModel::MessageField = QStringLiteral("sw2");

namespace {
// The light red of the program's failure reports.
const QColor NotATimeBackground(241, 192, 192);
} // namespace

RecordsetModel::RecordsetModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// Locks and captions belong to the old columns and are dropped, so they must be set again after
// each binding. The update permission is kept. The record set must outlive the binding, as only
// its pointer is held.
void RecordsetModel::setRecordset(Recordset* recordset)
{
    beginResetModel();
    m_recordset = recordset;
    m_locked.clear();
    m_captions.clear();
    endResetModel();
}

void RecordsetModel::setAllowUpdate(bool allow)
{
    m_allowUpdate = allow;
    // An empty table has no valid corner cells to name in the signal.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), { Qt::DisplayRole });
}

void RecordsetModel::setColumnLocked(int column, bool locked)
{
    m_locked[column] = locked;
}

bool RecordsetModel::columnLocked(int column) const
{
    return m_locked.value(column, false);
}

void RecordsetModel::setColumnCaption(int column, const QString& caption)
{
    // A caption may be set before its column exists; it is kept, and only the signal is left out.
    m_captions[column] = caption;
    if (column >= 0 && column < columnCount())
        Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

QString RecordsetModel::columnCaption(int column) const
{
    return m_captions.value(column, fieldName(column));
}

// Found by field name on each call, ignoring case, so the column may stand anywhere in the record
// set.
int RecordsetModel::timeColumn() const
{
    for (int column = 0; column < columnCount(); ++column) {
        if (fieldName(column).compare(TimeField, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

QString RecordsetModel::fieldName(int column) const
{
    return m_recordset ? m_recordset->Fields(column).Name : QString();
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a cell, and cells in a flat table have no children.
    if (parent.isValid() || !m_recordset || m_recordset->State() != Recordset::adStateOpen)
        return 0;
    return static_cast<int>(m_recordset->RecordCount());
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_recordset || m_recordset->State() != Recordset::adStateOpen)
        return 0;
    return m_recordset->fieldCount();
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (!m_recordset || !index.isValid())
        return {};
    const QVariant stored = m_recordset->value(index.row(), index.column());
    const int time = timeColumn();
    const bool isTime = index.column() == time;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Display and editing share one text, so an editor opens with exactly what the cell
        // showed. Null becomes an empty string.
        return isTime ? TimeEntry::display(stored) : (stored.isNull() ? QString() : stored.toString());
    case Qt::TextAlignmentRole:
        return isTime ? QVariant(Qt::AlignCenter) : QVariant();
    case Qt::BackgroundRole:
    case Qt::ToolTipRole: {
        // A row whose stored time the bell cannot read stands out, so that it gets corrected.
        const QVariant storedTime = time < 0 ? QVariant() : m_recordset->value(index.row(), time);
        if (time < 0 || !StoredTime::isNotATime(storedTime))
            return {};
        if (role == Qt::BackgroundRole)
            return NotATimeBackground;
        return BidiText::isolated(
            QStringLiteral("الوقت \"%1\" ليس وقتًا، فلا يرن الجرس في هذا السطر. صحّحه في وضع التعديل: اكتب "
                           "الوقت مثل 7:30 أو 13:45، أو 1 ليبقى السطر بدون جرس.")
                .arg(TimeEntry::display(storedTime)));
    }
    default:
        return {};
    }
}

// Returns true also when nothing had to be written. The flags are checked here as well, so a
// locked column refuses calls made from code, not just typing in the grid.
bool RecordsetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;

    QVariant stored = value;
    if (index.column() == timeColumn()) {
        const TimeEntry::Result entry = TimeEntry::parse(value.toString());
        if (entry.kind == TimeEntry::Kind::Refused) {
            refuse(InvalidTimeError, entry.error, index, value);
            return false;
        }
        stored = entry.value;
    } else if (fieldName(index.column()).compare(MessageField, Qt::CaseInsensitive) == 0) {
        // An emptied message is an empty cell, as in a new timetable.
        if (value.toString().isEmpty())
            stored = QVariant();
    }

    // The null test keeps null apart from a value that compares equal to it. Clearing a message
    // that is already null writes nothing, while replacing a stored empty string by null is a
    // change.
    const QVariant current = m_recordset->value(index.row(), index.column());
    if (current == stored && current.isNull() == stored.isNull())
        return true;

    // The position comes first, because setFieldValue() and Update() take no row and work on the
    // current record.
    m_recordset->setAbsolutePosition(index.row());
    m_recordset->setFieldValue(index.column(), stored);
    try {
        m_recordset->Update();
    } catch (const AppError& error) {
        // The row keeps its stored values; the refused value must not be written by a later save.
        m_recordset->CancelUpdate();
        refuse(WriteRefusedError,
               QStringLiteral("لم يتم حفظ التغيير في ملف الجدول:\n%1\nبقيت القيمة المحفوظة كما كانت.")
                   .arg(error.description()),
               index, value);
        return false;
    }
    Q_EMIT dataChanged(index, index, { Qt::DisplayRole, Qt::EditRole });
    return true;
}

// The details are stored before the signal goes out, so that a directly connected handler can
// already read them. The text kept is what was typed, not the normalised value.
void RecordsetModel::refuse(qint16 number, const QString& text, const QModelIndex& cell, const QVariant& typed)
{
    m_errorText = text;
    m_refusedCell = cell;
    m_refusedText = typed.toString();
    Q_EMIT dataError(number);
}

// Editing needs all three: the model's permission, an unlocked column and an updatable record set.
Qt::ItemFlags RecordsetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_allowUpdate && !columnLocked(index.column()) && m_recordset && m_recordset->isUpdatable())
        result |= Qt::ItemIsEditable;
    return result;
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The row selectors at the side carry no text: the sequence number is a column of its own.
    if (orientation == Qt::Vertical)
        return QString();
    return columnCaption(section);
}
