#pragma once

#include "runtime/LinkTest.h"
#include "runtime/RunList.h"

#include <QDate>
#include <QString>
#include <QWidget>

class IntervalTimer;
class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class SerialLine;

// The timer window: today's remaining bell times, the countdown in the caption, the device link
// status and the tick that hands each due bell to the ring window. Created anew each time it is
// shown; loading (in the constructor) closes the settings window, starts the device link test
// and loads the run list.
class Form2 : public QWidget
{
    Q_OBJECT

public:
    static const QString InitialCaption;
    // The period of the running tick.
    static constexpr int TickMilliseconds = 1;
    // The timer window's wait for the device's answer.
    static constexpr int LinkTestWaitMilliseconds = 1500;

    explicit Form2(QWidget* parent = nullptr);
    ~Form2() override;

    // Loads or reloads today's run list from the current time on and refreshes the ring
    // parameters and port number from the settings. A load on a later day than the last one
    // selects the new day first.
    void ladd2();
    // Starts the device link test; its outcome shows in Labww and the caption and starts or
    // stops the tick.
    void testing();
    // Shows `text` in the notes label Labww on `background`, as the window's own reports do; the
    // ring window tells this way of a ring the device did not confirm.
    void reportNote(const QString& text, const QColor& background);

    IntervalTimer* Timer1() const { return m_timer1; }
    SerialLine* MSCom1() const { return m_comm; }
    LinkTest* linkTest() const { return m_linkTest; }
    const RunList& runList() const { return m_runList; }
    bool MinimizedFlag() const { return m_minimizedFlag; }
    bool WasOnTop() const { return m_wasOnTop; }

    // Moves `window` into the topmost band or out of it, keeping its position, size, state and
    // visibility.
    static void alwaysontop(QWidget* window, bool on);

Q_SIGNALS:
    // A due bell went to the ring window; `time` is its "hhmmss".
    void bellHandedOver(const QString& time);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Lets the window follow the mouse as if its title bar had been pressed.
    virtual bool beginSystemMove();

private:
    void buildControls();
    void load();
    void ddw1();
    void showNoTimes();
    void tick();
    void beeelonn();
    void countdown();
    void reportLinkTest(LinkTest::Outcome outcome);
    void carrierChanged();
    void windowStateChanged();
    void setNotes(const QString& text, const QColor& background);
    bool overControl(const QPoint& framePosition) const;

    QFrame* m_frame2 = nullptr;
    QLabel* m_label3 = nullptr;
    QLabel* m_label6 = nullptr;
    QLabel* m_label5 = nullptr;
    QLabel* m_label4 = nullptr;
    QListWidget* m_list1 = nullptr;
    QCheckBox* m_check1 = nullptr;
    QPushButton* m_command5 = nullptr;
    QPushButton* m_command1 = nullptr;
    QLabel* m_labww = nullptr;
    QLabel* m_label7 = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_label8 = nullptr;

    IntervalTimer* m_timer1 = nullptr;
    SerialLine* m_comm = nullptr;
    LinkTest* m_linkTest = nullptr;
    RunList m_runList;

    bool m_minimizedFlag = false;
    bool m_wasOnTop = false;
    bool m_loading = false;
    // The day the list was last loaded for, and the last bell rung on a day: a bell rings once
    // per scheduled time even when its ring ends within its own second.
    QDate m_listDate;
    // "hhmmss" of the last tick that wrote the clock label.
    QString m_clockSecond;
    QDate m_rungDate;
    QString m_rungTime;
};
