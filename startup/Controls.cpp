/*
 * Builds a label that its parent owns, findable by name.
 */
#include "startup/Controls.h"

#include <QLabel>

QLabel* Controls::label(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}
