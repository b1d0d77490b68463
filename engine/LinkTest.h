#pragma once

#include "engine/SerialLine.h"

#include <QObject>
#include <QString>

#include <memory>

class BellSound;
class IntervalTimer;

// The device link test: a probe character goes to the device, and after a wait the first byte
// received must be the answer character; carrier detect right after the DTR pulse tells whether
// the device's 12-volt supply is present. The windows report the outcome each in their own way.
class LinkTest : public QObject
{
    Q_OBJECT

public:
    enum class Outcome
    {
        NoAnswer,
        WrongAnswer,
        NoSupply,
        Success
    };
    Q_ENUM(Outcome)

    static const char ProbeChar;
    static const char AnswerChar;
    // The report of a wrong answer, the same in both windows.
    static const QString WrongAnswerText;
    // The report of a missing supply when the device is the sound bell: its supply is an audio
    // output, not 12 volts.
    static const QString NoAudioOutputText;
    // The note when the bell is to ring through the speakers too and there are none.
    static const QString NoSpeakersTooText;
    // The same after BellPlayer::outputPresent() said false: with why, when a card is there but
    // cannot play the bell (another program holds it).
    static QString noSpeakersTooText();

    // `line` is the window's serial control; `waitMilliseconds` the wait before reading
    // (1500 in the timer window, 500 in the settings window).
    LinkTest(SerialLine* line, int waitMilliseconds, QObject* parent = nullptr);

    // The start steps: the port is (re)opened on the numeric value of Settings::PortNumber,
    // RTS raised, DTR pulsed, carrier detect read, the probe written, the wait started.
    // Starting again during the wait starts over (the wait is set again).
    void start();
    // Stops a pending wait: no read, no outcome (the port is left as it is).
    void cancel();
    bool isWaiting() const;

    bool SupplyMissing() const { return m_supplyMissing; }
    void setSupplyMissing(bool missing) { m_supplyMissing = missing; }
    // The received text that is evaluated (the first byte received, or empty).
    const QString& receivedText() const { return m_received; }
    IntervalTimer* waitTimer() const { return m_wait; }
    // Why the port could not be opened at the last start (Arabic); empty when it opened. Such a
    // test ends as NoAnswer, since nothing can be received.
    const QString& portProblem() const { return m_portProblem; }
    // The kind of device on the port at the last start.
    SerialLine::DeviceKind deviceKind() const { return m_deviceKind; }
    // About the bell's sound when the wait ended (Arabic), empty when all is well: the sound
    // bell's file that gives way to the built-in bell, or, with the speakers ringing too beside
    // another device, their file or the lack of an audio output. Shown beside the outcome.
    const QString& soundNote() const { return m_soundNote; }
    // Why the settings could not be read at the last start (Arabic): the last good values were
    // used. Empty when they were read.
    const QString& settingsProblem() const { return m_settingsProblem; }

Q_SIGNALS:
    // Emitted when the wait is over, before DTR is raised again on a port still open.
    void finished(LinkTest::Outcome outcome);

private:
    void read();
    void setReceivedText(const QString& text);
    void evaluate();

    SerialLine* m_line;
    IntervalTimer* m_wait;
    int m_waitMilliseconds;
    QString m_received;
    QString m_portProblem;
    SerialLine::DeviceKind m_deviceKind = SerialLine::DeviceKind::Port;
    // The speakers' sound when they ring too, decoding during the wait.
    std::shared_ptr<BellSound> m_speakersSound;
    QString m_soundNote;
    QString m_settingsProblem;
    bool m_supplyMissing = false;
};
