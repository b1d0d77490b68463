#pragma once

#include "engine/Bell.h"
#include "engine/BellEngine.h"
#include "engine/LinkTest.h"
#include "engine/RingOutcome.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class BellServiceView;
class QMessageBox;
class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class RingNowDialog;
struct DayPlan;

// The timer window: today's remaining bell times, the countdown in the caption, the notes with
// the device link status, and the ring window while a bell rings. Everything about a bell (the
// tick, the port, the link test, the ring sequence, the journal) is the bell service's: the
// window shows what the service reports and passes on Stop, Run and ring now. Created anew each
// time it is shown; loading (in the constructor) closes the settings window and runs the service.
class Form2 : public QWidget
{
    Q_OBJECT

public:
    static const QString InitialCaption;
    // The notes label's backgrounds: as at creation, and for a failure.
    static const QColor NotesNormal;
    static const QColor NotesFailure;
    // Runs `service` (Run) as it loads; a close that is not refused stops it (Stop).
    explicit Form2(BellServiceView& service, QWidget* parent = nullptr);
    ~Form2() override;

    BellServiceView& service() const { return m_service; }
    bool MinimizedFlag() const { return m_minimizedFlag; }
    bool WasOnTop() const { return m_wasOnTop; }

    // Moves `window` into the topmost band or out of it, keeping its position, size, state and
    // visibility.
    static void alwaysontop(QWidget* window, bool on);

    // What the title bar and borders add at most under the usual window managers.
    static constexpr QMargins FrameAllowance { 8, 40, 8, 8 };
    // Where the frame's corner goes for a window of `size` on a screen whose free area (the
    // area no panel takes) is `available`: centred with its frame, never above or left of it.
    static QPoint placement(const QRect& available, const QSize& size, const QMargins& frame);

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
    // Stop and ring now, enabled when this account may use them on the bell service.
    void showControl(bool may);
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
    // A due bell is handed over: this window hides and the ring window shows it.
    void beeelonn(const Bell& bell);
    // How the bell ended, in the notes.
    void showBellEnded(const RingOutcome& outcome);
    void reportPassed(const Bell& bell, BellEngine::PassReason reason);
    // The notes label: the latest report, under it the day's notice and the trouble that lasts.
    void showNotes();
    void countdown(const QTime& now);
    void reportLinkTest(LinkTest::Outcome outcome);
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

    BellServiceView& m_service;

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
    // The latest bell passed while the link test has failed, under that test's report.
    QString m_passedNote;
    // The bells that fell while the program was not running, until a bell rings confirmed.
    QString m_downtimeNote;
    // What today is by the school's calendar, shown under the note.
    QString m_dayNotice;
    QColor m_noteBackground;
    QString m_soundProblem;
    QString m_clockProblem;
    QString m_serviceProblem;
    QString m_settingsProblem;
    QString m_timetableProblem;
    QPointer<QMessageBox> m_noTimesBox;
};
