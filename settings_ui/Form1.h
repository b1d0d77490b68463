#pragma once

#include <QWidget>

class QTabWidget;

// The settings window. For now it shows its tab strip on the tab of the current day slot and
// the Run and Exit buttons; the day grids and the options panel come with the window itself.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    static const QString Caption;

    explicit Form1(QWidget* parent = nullptr);

private:
    void run();

    QTabWidget* m_tabs;
};
