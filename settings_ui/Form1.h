#pragma once

#include <QWidget>

class QTabWidget;

// The settings window. For now it shows its tab strip on the tab of the current day slot; the
// day grids, the options panel and the buttons come with the settings window itself.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    static const QString Caption;

    explicit Form1(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QTabWidget* m_tabs;
};
