/*
 * Forces left-to-right direction and centring on both the painted cell and its editor, after the
 * base class has set them up.
 */
#include "settings_ui/TimeColumnDelegate.h"

#include <QLineEdit>

QWidget* TimeColumnDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    editor->setLayoutDirection(Qt::LeftToRight);
    // Only a line edit has this alignment; other editors get the direction alone.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setAlignment(Qt::AlignCenter);
    return editor;
}

void TimeColumnDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->direction = Qt::LeftToRight;
    option->displayAlignment = Qt::AlignCenter;
}
