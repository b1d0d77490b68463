#pragma once

#include "engine/Bell.h"
#include "engine/BellServiceView.h"
#include "engine/LinkTest.h"
#include "engine/RingOutcome.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class AppError;
class BellEngine;
class BellPlayer;
class BellSound;
class ClockWatch;
class IntervalTimer;
class RingNowChannel;
class RingSequencer;
class SerialLine;
class TerminationSignals;

// The bell service: everything a bell needs, from the tick to the journal, without a window.
// It holds the engine (what rings today and when, and its memory of the bells rung), the port of
// the bell device while watching (`MSCom1`) with the link test and what its outcome does, the
// ring sequence of each bell on a port of its own (`comSerial`, opened at the hand-over and
// closed before the take-back), the receiver of the ring-now channel, and every journal event.
//
// The application makes one (AppWindows) and it lives until the program ends; the timer window
// Form2 and the ring window Form3 are made anew over it and only show what it reports and pass
// on what the user does: Run (run()), Stop (stop()), ring now (ringNow()) and a close request on
// the ring window (closeRing()). Stop ends the watching until the next Run; the engine's memory
// of what has rung outlives both.
class BellService : public BellServiceView
{
    Q_OBJECT

public:
    // The timer window's wait for the device's answer.
    static constexpr int LinkTestWaitMilliseconds = 1500;
    // How often the settings file is looked at for a changed port mapping while watching.
    static constexpr int SettingsWatchMilliseconds = 1000;
    // The carrier-detect indicator before the first line event of a run.
    static const QString CarrierUnknown;
    // The detail of the journal's stop line when the user stops the watching.
    static const QString UserStopText;

    explicit BellService(QObject* parent = nullptr);
    ~BellService() override;

    // Opens the ring-now channel for zorvat-ring; call only while holding the single-instance
    // lock. False, with the reason, when the folder cannot hold it (the bells do not depend on it).
    bool listenForRingNow(QString* problem);
    // From now on SIGTERM, SIGINT and SIGHUP end the program in order (terminated()) instead of
    // at once: a bell ringing is ended as a close request ends it, and the journal gets its
    // outcome and a stop line. False when the signals cannot be watched.
    bool endOnTerminationSignals();
    // From now on the PC's clock is watched: a step, or a clock not synchronised for an hour,
    // goes into the journal and clockProblem().
    void watchClock();

    // Opens the watched port and raises DTR: a bell left sounding by a process that ended in
    // the middle of a ring stops before anything else is done. The link test opens the port anew.
    void silenceBell();
    // Run: the journal's start line, the link test (its success starts the tick) and today's run
    // list. The first load of a run raises AppError for a timetable that cannot be read.
    void run() override;
    // Stop: the tick stops, the journal's stop line, the port closed; nothing is watched until
    // the next run().
    void stop() override;
    bool isWatching() const { return m_watching; }

    // The timer window's device link test (`testing`): the outcome decides the tick.
    void testing();
    // At the program's start, once the schedule store is open: reports passed, for the program
    // was not running, each of today's bells between the journal's last line and the start.
    void reportDowntime();
    // What reportDowntime() found, for the first timer window's notes (Arabic); empty when
    // nothing. Given once.
    QString takeDowntimeNote() override { return std::exchange(m_downtimeNote, QString()); }

    // Rings the bell now, by hand, through the same hand-over as a scheduled bell: asked by the
    // timer window's button and by the ring-now channel. Returns why it did not ring (Arabic), or
    // an empty text.
    QString ringNow(const QString& message) override;
    // A close request on the ring window: the bell ends as its finish would, DTR raised and the
    // port closed, and the watching goes on.
    void closeRing() override;

    BellEngine* engine() const { return m_engine; }
    // The tick (Timer1, the engine's).
    IntervalTimer* Timer1() const;
    // The port watched between bells.
    SerialLine* MSCom1() const { return m_comm; }
    LinkTest* linkTest() const { return m_linkTest; }
    // The port and the sequence of the bell in progress; nullptr between bells.
    SerialLine* comSerial() const { return m_comSerial; }
    RingSequencer* sequencer() const { return m_sequencer; }
    // The bell handed over and not yet taken back; invalid when none.
    const Bell& bellInProgress() const;

    // Carrier detect as the watch last saw it: "0" asserted, "1" not, CarrierUnknown before the
    // first line event of a run.
    const QString& carrierIndicator() const { return m_carrierIndicator; }
    // Whether the bell device of the last link test is the PC's speakers (the sound bell).
    bool bellIsSpeakers() const override;
    // What the bell's sound has to say (Arabic); empty when all is well.
    QString soundProblem() const override { return m_soundProblem; }
    // What the PC's clock has to say (Arabic); empty when all is well.
    QString clockProblem() const override;
    QString settingsProblem() const override;
    QString timetableProblem() const override;
    bool isTicking() const override;
    QString nextBellTime() const override;
    QString portProblem() const override;

    // The timer window's note for a bell whose ring the device did not confirm. `bellTime` is the
    // bell's time, "hhmmss" (shown as hh:mm:ss) or any other text (shown as it is).
    static QString notConfirmedText(const QString& bellTime);
    // The timer window's note for a bell whose port could not be opened, with why (`problem`).
    static QString portNotOpenedText(const QString& bellTime, const QString& problem);
    // The notes' and the journal's words for a bell whose school file was not played, and why.
    static QString fileNotPlayedText(const Bell& bell, const QString& why);
    // "1:05": a file's length as people read it.
    static QString durationText(qint64 milliseconds);
    // Whether the bell's school file plays now (the bell in progress is not over until it ends).
    bool filePlays() const { return m_filePlays; }
    // The school file that plays now (empty when none), and the milliseconds left of it, counted
    // to its end on the timers' monotonic clock: what a window that opens in the middle shows.
    QString fileInPlay() const;
    qint64 fileMillisecondsLeft() const;
    // The rings of the bell in progress the device has confirmed so far (all of them once its
    // file plays), and whether one sounds now: what a window that opens in the middle counts.
    int ringsDone() const;
    bool ringSounds() const;

private:
    // Runs a handler of an event; an AppError stops the tick and is reported by failed().
    void guarded(const std::function<void()>& handler);
    void handOver(const Bell& due);
    void endBell();
    // Ends the bell's sequence (DTR raised if a ring sounds), closes its port and lets go of
    // the sequencer; the outcome.
    RingOutcome endSequence();
    void endWatching(const QString& why);
    void terminate(int signal);
    void takeBack(RingOutcome outcome);
    // After the rings (or in their place), the bell's school file; the bell is taken back at its
    // end. A file that cannot play takes the bell back at once.
    void playFile(const RingOutcome& outcome);
    void endFile(bool closed);
    void reportLinkTest(LinkTest::Outcome outcome);
    void carrierChanged();
    // Tests the link again when the settings name another device for the watched port than the
    // last link test reached (looked at only when the settings file changed, unless `now`).
    void checkPortMapping(bool now);
    // Reads today's bells again when the timetable file changed while watching.
    void checkTimetable();

    BellEngine* m_engine;
    SerialLine* m_comm;
    LinkTest* m_linkTest;
    IntervalTimer* m_settingsWatch;
    ClockWatch* m_clockWatch;
    SerialLine* m_comSerial = nullptr;
    RingSequencer* m_sequencer = nullptr;
    // The bell's school file: chosen at the hand-over, played after the rings.
    std::shared_ptr<BellSound> m_file;
    BellPlayer* m_filePlayer;
    IntervalTimer* m_fileEnd;
    bool m_filePlays = false;
    // Why the bell's file was not played, given with its outcome.
    QString m_fileProblem;
    // The outcome of the rings, given with the bell's end once the file is over.
    RingOutcome m_ringsOutcome;
    std::unique_ptr<RingNowChannel> m_channel;
    std::unique_ptr<TerminationSignals> m_signals;
    bool m_watching = false;
    bool m_terminating = false;
    bool m_retestAfterBell = false;
    // The moment the service was made (the program's start), and whether the bells fallen
    // before it have been looked for.
    QDateTime m_startedAt;
    bool m_downtimeReported = false;
    QString m_downtimeNote;
    QString m_carrierIndicator;
    // The device of the watched port at the last link test, and the settings file as last seen.
    QString m_testedDevice;
    QDateTime m_settingsModified;
    qint64 m_settingsSize = -1;
    // The timetable file as last seen; size -2 before the first look.
    QDateTime m_timetableModified;
    qint64 m_timetableSize = -2;
    QString m_soundProblem;
    // The settings problem met by the ring sequence's start, said once the bell is over.
    QString m_settingsKept;
};
