#pragma once

#include "runtime/Bell.h"
#include "runtime/RunList.h"
#include "schedule/DayPlan.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

class AppError;
class IntervalTimer;

// What rings today and when, apart from the timer window that shows it: loading today's run
// list from the timetable (and with it the ring parameters and the port from the settings), the
// tick that compares the clock with the next bell, bells whose second went by unrung, the memory
// of what has rung, and the change of day at midnight. Driven by the clock and the interval
// timer seams; it has no widget.
//
// The timer window holds one, starts and stops its tick (`Timer1`) as the link test and the
// ring window decide, and shows what it reports through its signals.
class BellEngine : public QObject
{
    Q_OBJECT

public:
    // The period of the running tick.
    static constexpr int TickMilliseconds = 1;

    explicit BellEngine(QObject* parent = nullptr);
    ~BellEngine() override;

    // Timer1: stopped, or running with TickMilliseconds.
    IntervalTimer* tickTimer() const { return m_timer1; }
    void setTicking(bool on);
    bool isTicking() const;

    // Loads or reloads today's run list from the current time on and refreshes the ring
    // parameters and port from the settings. A load on a later day than the last one selects
    // the new day first. Reports listFilled() (and noTimes() or recordsetClosed()); raises
    // AppError for an engine error of the timetable.
    void load();

    const RunList& runList() const { return m_runList; }
    // The day the list was last loaded for (invalid before the first load).
    QDate listDate() const { return m_listDate; }
    // What that day rings by the school's calendar: its weekday's table, a special timetable or
    // nothing.
    const DayPlan& dayPlan() const { return m_plan; }

    // A due bell goes to the ring window: the tick stops, so the bell is detected once, and a
    // scheduled bell is remembered as rung, so a reload within its second does not find it again.
    void handOver(const Bell& bell);
    // The ring window handed the bell back (call after the reload that follows it).
    void handBack();
    // The bell handed over and not yet handed back; invalid when none.
    const Bell& bellInProgress() const { return m_inProgress; }

    // The message of a bell rung by hand when none is given.
    static const QString ManualBellMessage;
    // Rings now, by hand: a bell of the current second goes the way of a scheduled one
    // (bellDue). Refused while another bell is in progress and while the tick is stopped (the
    // device link is not confirmed); returns why, in Arabic, or an empty text when the bell went.
    QString ringNow(const QString& message);

Q_SIGNALS:
    // A load found what the day rings (before the list is filled).
    void dayPlanned(const DayPlan& plan);
    // The list was filled anew: its items in query order (empty when nothing is left).
    void listFilled(const QStringList& items);
    // Today has no bell left (or none at all): the day's own message says so.
    void noTimes(const QString& message);
    // The run list's record set was closed when the fill began to read it.
    void recordsetClosed();
    // A tick ran at `now` (after any due bell was reported).
    void ticked(const QDateTime& now);
    // Position 1's second has come: `bell` is due. The receiver hands it over (handOver()).
    void bellDue(const Bell& bell);
    // An engine error stopped the tick; the program cannot go on.
    void failed(const AppError& error);

private:
    void tick();
    void fill();

    IntervalTimer* m_timer1;
    RunList m_runList;
    QDate m_listDate;
    DayPlan m_plan;
    Bell m_inProgress;
    // The last bell rung and its day.
    QDate m_rungDate;
    QString m_rungTime;
};
