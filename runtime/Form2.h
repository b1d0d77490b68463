#pragma once

#include "runtime/Bell.h"
#include "runtime/BellEngine.h"
#include "runtime/LinkTest.h"
#include "runtime/RingOutcome.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class IntervalTimer;
class QMessageBox;
class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class RingNowDialog;
class SerialLine;
struct DayPlan;

// The timer window: today's remaining bell times, the countdown in the caption, the device link
// status and the hand-over of each due bell to the ring window. What rings and when is decided
// by its BellEngine; the window shows what the engine reports and drives the link test and the
// serial control MSCom1. Created anew each time it is shown; loading (in the constructor) closes
// the settings window, starts the device link test and loads the run list.
class Form2 : public QWidget
{
    Q_OBJECT

public:
    static const QString InitialCaption;
    // The notes label's backgrounds: as at creation, and for a failure.
    static const QColor NotesNormal;
    static const QColor NotesFailure;
    // The timer window's wait for the device's answer.
    static constexpr int LinkTestWaitMilliseconds = 1500;

    explicit Form2(QWidget* parent = nullptr);
    ~Form2() override;

    // Loads or reloads today's run list from the current time on (through the engine) and
    // refreshes the ring parameters and port number from the settings.
    void ladd2();
    // Starts the device link test; its outcome shows in Labww and the caption and starts or
    // stops the tick.
    void testing();
    // Rings the bell now, by hand, through the same hand-over as a scheduled bell: asked by
    // CommandRingNow and by the ring-now channel. Returns why it did not ring (Arabic), or an
    // empty text.
    QString ringNow(const QString& message);

    BellEngine* engine() const { return m_engine; }
    IntervalTimer* Timer1() const;
    SerialLine* MSCom1() const { return m_comm; }
    LinkTest* linkTest() const { return m_linkTest; }
    bool MinimizedFlag() const { return m_minimizedFlag; }
    bool WasOnTop() const { return m_wasOnTop; }

    // Moves `window` into the topmost band or out of it, keeping its position, size, state and
    // visibility.
    static void alwaysontop(QWidget* window, bool on);

Q_SIGNALS:
    // A due bell went to the ring window; `time` is its "hhmmss".
    void bellHandedOver(const QString& time);
    // The ring window handed the bell back and this window runs again.
    void bellTakenBack(const RingOutcome& outcome);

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
    // Shows the list the engine filled: List1, and Check1 once it holds a bell.
    void ddw1(const QStringList& items);
    void showNoTimes(const QString& message);
    // What today rings by the school's calendar: in the header beside the day's name, and in
    // the notes.
    void showDayPlan(const DayPlan& plan);
    void CommandRingNowClick();
    // The labels' part of the tick: the clock text (and with it the countdown), the count and
    // the day's name.
    void tick(const QDateTime& now);
    void beeelonn(const Bell& bell);
    // The ring window is done: the list reloaded, this window shown, the tick and the port back.
    void takeBack(const RingOutcome& outcome);
    void reportPassed(const Bell& bell, BellEngine::PassReason reason);
    // The notes label: the latest report, under it the day's notice and the trouble that lasts.
    void showNotes();
    void countdown(const QTime& now);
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
    QLabel* m_timetableLabel = nullptr;
    QListWidget* m_list1 = nullptr;
    QCheckBox* m_check1 = nullptr;
    QPushButton* m_command5 = nullptr;
    QPushButton* m_command1 = nullptr;
    QPushButton* m_commandRingNow = nullptr;
    QPointer<RingNowDialog> m_ringNowDialog;
    QLabel* m_labww = nullptr;
    QLabel* m_label7 = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_label8 = nullptr;

    BellEngine* m_engine = nullptr;
    SerialLine* m_comm = nullptr;
    LinkTest* m_linkTest = nullptr;

    bool m_minimizedFlag = false;
    bool m_wasOnTop = false;
    bool m_loading = false;
    // The locale of the clock text, as the window found it.
    QLocale m_clockLocale;
    // The countdown text last made, for position 1's time and the minute it was made in.
    QString m_countdownText;
    QString m_countdownNext;
    int m_countdownMinute = -1;
    QString m_note;
    // What today is by the school's calendar, shown under the note.
    QString m_dayNotice;
    QColor m_noteBackground;
    QString m_soundProblem;
    QString m_settingsProblem;
    QString m_timetableProblem;
    QPointer<QMessageBox> m_noTimesBox;
};
