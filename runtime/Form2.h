#pragma once

#include <QWidget>

// The timer window. For now it only says that it is open: the run list, the tick and the
// device link test come with the bell run-time.
class Form2 : public QWidget
{
    Q_OBJECT

public:
    static const QString InitialCaption;

    explicit Form2(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
};
