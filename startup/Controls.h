#pragma once

#include <QString>

class QLabel;
class QWidget;

// Controls carry their own names (Label3, Labww, ...) as object names, so the code, the tests
// and the window's description all find them by the same word.
class Controls
{
public:
    static QLabel* label(const QString& name, const QString& text, QWidget* parent);
};
