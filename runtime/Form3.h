#pragma once

#include <QPointer>
#include <QWidget>

class Form2;
class IntervalTimer;
class QLabel;

// The ring window, for now only a stand-in: it shows the bell message and, one short tick
// later, gives the timer window back its place (reload of the run list, tick and port). The
// ring sequence itself (serial ring pulses, counts, lengths and gaps) replaces this soon.
class Form3 : public QWidget
{
    Q_OBJECT

public:
    static const QString Caption;
    // How long the stand-in shows the message before it hands back.
    static constexpr int FinishMilliseconds = 50;

    explicit Form3(Form2* timerWindow);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void finish();

    QPointer<Form2> m_timerWindow;
    QLabel* m_label8;
    IntervalTimer* m_timeroff;
};
