#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class BellPlayer;
class IntervalTimer;
class SerialLine;

// The ring sequence of one bell event, run by the bell service (BellService) apart from the ring
// window that shows it: a DTR pulse and RTS, then the start character "0" on every start-poll
// tick until CTS confirms the ring, the ring held for the ring length, DTR raised to end it, the
// gap, and so on for the ring count.
// Ring length and gap are counted in ticks of 50 ms: a ring lasts L + 1 ticks (one for L below
// 1), a gap G + 1 ticks; N rings are rung (one for N below 1) and the sequence finishes one tick
// after the last ring, with no gap after it.
//
// Parameters and counters are kept as texts and compared by their numeric value, as the window's
// hidden fields they stand for. One object serves one bell event.
//
// With the stored option SpeakersToo, the PC's speakers ring too: they sound from each ring's
// confirmation until its end, beside whatever device is on the port (unless it is the sound bell
// itself).
//
// A device that never confirms a ring start is given up after RingStartTimeout: the sequencer
// reports ringNotConfirmed() and then finishes as after the last ring, so the watching goes on and
// later bells are tried as usual.
class RingSequencer : public QObject
{
    Q_OBJECT

public:
    // Period of the start poll.
    static constexpr int StartPollMilliseconds = 1;
    // Period of the ring length, after-ring and gap timers.
    static constexpr int TickMilliseconds = 50;
    // How long the start poll may write start characters without CTS before the bell is given
    // up; counted from the first start character of each ring start.
    static constexpr int RingStartTimeout = 30000;

    explicit RingSequencer(QObject* parent = nullptr);
    ~RingSequencer() override;

    // The ring window's load, steps 1, 2 and 4 to 7: copies the ring parameters, sets the port
    // number of `comSerial` to the numeric value of `portNumber`, opens the port, sets
    // RingArmed False and GapDone True, raises RTS and runs the ring-start procedure. The
    // sequencer only drives `comSerial`; its owner keeps it open until after finished() and
    // closes it. A port that does not open gets no start character and so ends, after the
    // bounded wait, as a ring start that was not confirmed.
    void start(SerialLine* comSerial, const QString& ringCount, const QString& ringLength, const QString& ringGap,
               const QString& portNumber);

    // Ring-start procedure (the hidden button Command5): DTR raised and lowered at once, RTS
    // raised, RingArmed True, the start poll started.
    void ringStart();
    // Ring-stop procedure (the hidden button Command3): if DTR is low, raise it and emit
    // ringEnded(); if it is already high, nothing.
    void ringStop();

    // The hidden fields.
    const QString& tim1edit() const { return m_tim1edit; }
    const QString& tim2edit() const { return m_tim2edit; }
    const QString& tim3edit() const { return m_tim3edit; }
    const QString& tim1() const { return m_tim1; }
    const QString& tim2() const { return m_tim2; }
    const QString& tim3() const { return m_tim3; }
    bool RingArmed() const { return m_ringArmed; }
    bool GapDone() const { return m_gapDone; }

    IntervalTimer* Timerbeel() const { return m_timerbeel; }
    IntervalTimer* Timeron() const { return m_timeron; }
    IntervalTimer* Timeroff() const { return m_timeroff; }
    IntervalTimer* Timerbeelstop() const { return m_timerbeelstop; }
    // The bounded wait for a ring start's confirmation.
    IntervalTimer* Timerconfirm() const { return m_timerconfirm; }

    // The speakers that ring too; nullptr when they do not.
    const BellPlayer* speakers() const { return m_speakers; }
    // Why the settings could not be read at the start (Arabic): the last good values were
    // used. Empty when they were read.
    const QString& settingsProblem() const { return m_settingsProblem; }

    bool isFinished() const { return m_finished; }
    // Rings the device confirmed in this event.
    int ringsDone() const { return m_ringsDone; }
    // Rings the ring count asks for: N, and one for N below 1 (the first ring is started
    // whatever N is; a fraction asks for one ring more, as the counting compares with it).
    int ringsAsked() const;
    // The same for the ring count `ringCount`.
    static int ringsAskedFor(const QString& ringCount);
    // How long a sequence of these parameters lasts, from the first ring's confirmation to
    // finished(), with every ring confirmed at once: each ring's L + 1 ticks, each gap's G + 1
    // ticks and the tick after the last ring.
    static qint64 millisecondsFor(const QString& ringCount, const QString& ringLength, const QString& ringGap);
    // Whether a ring sounds now: from its confirmation to its end (ringStarted() to ringEnded()).
    bool ringHeld() const;
    // Whether the sequence ended because a ring start was not confirmed.
    bool notConfirmed() const { return m_notConfirmed; }

Q_SIGNALS:
    // CTS confirmed a ring start: the caption and Label9 become their numeric value plus one
    // (NumericText::plusOne) and Image3 is shown.
    void ringStarted();
    // The ring-stop procedure raised DTR: Image3 is hidden.
    void ringEnded();
    // The ring start was not confirmed within RingStartTimeout; finished() follows at once.
    void ringNotConfirmed();
    // The counters are cleared and every timer is stopped; the owner closes the port, reloads the
    // run list and watches again. Slots must not delete the sequencer directly (deleteLater is
    // fine).
    void finished();

private:
    void startPoll();
    void ringLengthTick();
    void afterRingTick();
    void gapTick();
    void confirmWaitOver();
    void finish();

    QPointer<SerialLine> m_comSerial;
    QString m_tim1edit;
    QString m_tim2edit;
    QString m_tim3edit;
    QString m_tim1;
    QString m_tim2;
    QString m_tim3;
    bool m_ringArmed = false;
    bool m_gapDone = true;
    bool m_finished = false;
    bool m_notConfirmed = false;
    int m_ringsDone = 0;
    IntervalTimer* m_timerbeel;
    IntervalTimer* m_timeron;
    IntervalTimer* m_timeroff;
    IntervalTimer* m_timerbeelstop;
    IntervalTimer* m_timerconfirm;
    BellPlayer* m_speakers = nullptr;
    QString m_settingsProblem;
};
