#pragma once

#include "engine/Bell.h"
#include "engine/RunList.h"
#include "schedule/BellTable.h"
#include "schedule/DayPlan.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class AppError;
class Connection;
class IntervalTimer;

// What rings today and when, apart from the timer window that shows it: loading today's run
// list from the timetable (and with it the ring parameters and the port from the settings), the
// tick that compares the clock with the next bell, bells whose second went by unrung and why,
// the memory of what has rung, and the change of day at midnight. Driven by the clock and the
// interval timer seams; it has no widget.
//
// The bell service (BellService) holds one for the life of the program and starts and stops its
// tick (`Timer1`) as the link test and the ring sequence decide; the timer window shows what it
// reports through its signals.
//
// Once the first load has succeeded, the engine keeps ringing through trouble: a timetable that
// cannot be read keeps the list it has (retried at the next bell or a minute later), settings
// that cannot be read keep the last good ring parameters and port, and each is reported.
class BellEngine : public QObject
{
    Q_OBJECT

public:
    // The running tick wakes at once and then just after each second of the wall clock begins:
    // a bell is found within about a millisecond of its second, and the clock is read once a
    // second instead of at the platform's fastest timer rate.
    static constexpr int TickMilliseconds = 1000;
    // How long a failed reload of the timetable waits before it is tried again.
    static constexpr int TimetableRetrySeconds = 60;
    // How long a reload while the bells run waits for another program's write lock.
    static constexpr int BusyTimeoutMilliseconds = 1000;
    // The most days before today whose bells are reported passed when the watch went on past
    // them unseen (the machine slept for days, the clock was set far ahead).
    static constexpr int UnseenDaysReported = 31;

    // Why a bell's second went by without it being rung.
    enum class PassReason
    {
        // The clock was moved over it, or the machine slept through it.
        ClockStep,
        // A daylight-saving change took its time out of the day.
        DaylightSaving,
        // The tick had not started yet: the device link test was still running.
        LinkTestPending,
        // The tick was stopped because the device link test had failed.
        LinkTestFailed,
        // Another bell was still ringing or waiting for the device.
        BellInProgress,
        // The program was not running (a crash, a power cut, a reboot): found at its start.
        NotRunning
    };
    Q_ENUM(PassReason)

    explicit BellEngine(QObject* parent = nullptr);
    ~BellEngine() override;

    // Timer1: stopped, or running once a wall-clock second (its pace is WallClock).
    IntervalTimer* tickTimer() const { return m_timer1; }
    void setTicking(bool on);
    bool isTicking() const;
    // Stops the tick; bells whose second goes by meanwhile are reported with `reason`. While
    // the link test has failed they are reported as they pass (PassWatch, once a second).
    void stopFor(PassReason reason);
    // Run: the watching starts, with the tick stopped until the link test has passed; the next
    // load is a first load.
    void beginWatching();
    // Stop: the tick stops, the bells that went by unrung are reported, and the list is let go,
    // since nothing is watched until the next Run. What has rung is remembered.
    void endWatching();

    // Loads or reloads today's run list from the current time on and refreshes the ring
    // parameters and port from the settings. A load on a later day than the last one selects
    // the new day first. Bells of the old list whose second has gone by are reported passed.
    // Reports listFilled() (and noTimes() or recordsetClosed()). The first load raises AppError
    // for an engine error of the timetable; later ones keep what they have and report it.
    void load();

    const RunList& runList() const { return m_runList; }
    // The day the list was last loaded for (invalid before the first load).
    QDate listDate() const { return m_listDate; }
    // What that day rings by the school's calendar: its weekday's table, a special timetable or
    // nothing.
    const DayPlan& dayPlan() const { return m_plan; }
    // Why the timetable or the settings could not be read at the last load (Arabic); empty
    // when they could.
    const QString& timetableProblem() const { return m_timetableProblem; }
    const QString& settingsProblem() const { return m_settingsProblem; }
    // The last scheduled bell handed over on `date` ("hhmmss"; empty when none).
    QString rungThrough(const QDate& date) const { return m_rung.value(date); }

    // A due bell goes to the ring window: the tick stops, so the bell is detected once, and a
    // scheduled bell is remembered as rung, so no reload or clock step back finds it again.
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

    // Reports passed, for the program was not running, every bell of the day of `from` after
    // `from` and before `to` (the same day) that was not rung; those bells.
    QList<Bell> reportNotRunning(const QDateTime& from, const QDateTime& to);

    // The settings could not be read (`problem`, Arabic) and their last good values are used:
    // reported as settingsProblemChanged() and in the journal, once until it changes.
    void keepLastGoodSettings(const QString& problem);

    // The timer window's note for a bell passed over.
    static QString passedText(const Bell& bell, PassReason reason);
    static QString reasonText(PassReason reason);

Q_SIGNALS:
    // A load found what the day rings (before the list is filled).
    void dayPlanned(const DayPlan& plan);
    // The list was filled anew: its items in time order (empty when nothing is left).
    void listFilled(const QStringList& items);
    // Today has no bell left (or none at all): the day's own message says so.
    void noTimes(const QString& message);
    // The run list's record set was closed when the fill began to read it.
    void recordsetClosed();
    // A tick ran at `now` (after any due bell was reported).
    void ticked(const QDateTime& now);
    // Position 1's second has come: `bell` is due. The receiver hands it over (handOver()).
    void bellDue(const Bell& bell);
    // `bell`'s second went by without it being rung.
    void bellPassed(const Bell& bell, BellEngine::PassReason reason);
    // The timetable could not be read for a reload (`problem` says why, in Arabic), or can be
    // read again (empty `problem`).
    void timetableProblemChanged(const QString& problem);
    // The settings could not be read for a reload and the last good ones are kept (`problem`
    // says why), or they read well again (empty `problem`).
    void settingsProblemChanged(const QString& problem);
    // An engine error stopped the tick; the program cannot go on.
    void failed(const AppError& error);

private:
    void tick();
    // While the link test has failed: reports the bells whose second has gone by.
    void watchPassing();
    void loadTimetable();
    // Names in the journal the rows of today's table whose stored time is no time.
    void journalRowsNotTimes();
    // Opens the run-list rows of `plan` (a special timetable, or the table of day slot `slot`).
    void openRows(const DayPlan& plan, qint16 slot);
    void fill();
    // Reads which of the table's bells have a sound of their own into m_sounds.
    void readSounds(const Connection& connection, const BellTable& table);
    void sayNoTimes(const QString& message);
    // Reports passed every bell of `day` that was not rung: a day the watch went past unseen.
    void reportUnseenDay(const QDate& day);
    void passOver(const QDateTime& now);
    void reportPassed(const Bell& bell);
    PassReason reasonFor(const Bell& bell) const;
    void refreshSettings();
    void setTimetableProblem(const QString& problem);
    void setSettingsProblem(const QString& problem);

    IntervalTimer* m_timer1;
    IntervalTimer* m_passWatch;
    RunList m_runList;
    // The sounds of today's bells that have one, by their "hhmmss": read with the list, so a
    // bell due takes its sound without reading the file in its second.
    QHash<QString, BellSoundStore::Choice> m_sounds;
    QDate m_listDate;
    // The first day whose bells went by unseen and are still to be reported (invalid: none).
    QDate m_unseenFrom;
    DayPlan m_plan;
    Bell m_inProgress;
    // The last bell handed over on each recent day: enough to cover a clock step back over
    // midnight.
    QMap<QDate, QString> m_rung;
    // While the tick is stopped: since when and why. Kept until the first tick after a restart
    // has looked at the bells passed meanwhile.
    QDateTime m_stoppedAt;
    PassReason m_stopReason = PassReason::LinkTestPending;
    QDateTime m_lastTick;
    QDate m_rowsCheckedFor;
    // The day and text of the last "no times" notice of this watch: said once, not at every
    // reload (each bell, each bell by hand) of a day that stays empty.
    QDate m_noTimesSaidFor;
    QString m_noTimesSaid;
    QString m_timetableProblem;
    QDateTime m_timetableRetryAt;
    QString m_settingsProblem;
};
