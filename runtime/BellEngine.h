#pragma once

#include "runtime/Bell.h"
#include "runtime/RunList.h"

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
    // The running tick wakes at once and then just after each second of the wall clock begins:
    // a bell is found within about a millisecond of its second, and the clock is read once a
    // second instead of at the platform's fastest timer rate.
    static constexpr int TickMilliseconds = 1000;

    explicit BellEngine(QObject* parent = nullptr);
    ~BellEngine() override;

    // Timer1: stopped, or running once a wall-clock second (its pace is WallClock).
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

    // A due bell goes to the ring window: the tick stops, so the bell is detected once, and the
    // bell is remembered as rung, so a reload within its second does not find it again.
    void handOver(const Bell& bell);

Q_SIGNALS:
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
    // The last bell rung and its day.
    QDate m_rungDate;
    QString m_rungTime;
};
