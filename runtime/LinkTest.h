#pragma once

#include <QObject>
#include <QString>

class IntervalTimer;
class SerialLine;

// The device link test: a probe character goes to the device, and after a wait the first byte
// received must be the answer character; carrier detect right after the DTR pulse tells whether
// the device's 12-volt supply is present. The windows report the outcome each in their own way.
class LinkTest : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { NoAnswer, WrongAnswer, NoSupply, Success };

    static const char ProbeChar;
    static const char AnswerChar;

    // `line` is the window's serial control; `waitMilliseconds` the wait before reading
    // (1500 in the timer window, 500 in the settings window).
    LinkTest(SerialLine* line, int waitMilliseconds, QObject* parent = nullptr);

    // The start steps: the port is (re)opened on the numeric value of Module1::PortNumber,
    // RTS raised, DTR pulsed, carrier detect read, the probe written, the wait started.
    void start();

    bool SupplyMissing() const { return m_supplyMissing; }
    void setSupplyMissing(bool missing) { m_supplyMissing = missing; }
    // The received text that is evaluated (the first byte received, or empty).
    const QString& receivedText() const { return m_received; }
    IntervalTimer* waitTimer() const { return m_wait; }

Q_SIGNALS:
    // Emitted when the wait is over, before DTR is raised again on a port still open.
    void finished(LinkTest::Outcome outcome);

private:
    void read();

    SerialLine* m_line;
    IntervalTimer* m_wait;
    QString m_received;
    bool m_supplyMissing = false;
};
