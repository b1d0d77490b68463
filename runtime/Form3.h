#pragma once

#include "runtime/Bell.h"
#include "runtime/RingOutcome.h"

#include <QString>
#include <QWidget>

class BulbPicture;
class IntervalTimer;
class QLabel;
class QPushButton;
class RingSequencer;
class SerialLine;

// The ring window: shows the message of the due bell across the screen and rings the bell
// through its own serial control `comSerial`, RingCount times with RingLength and RingGap as the
// sequencer counts them. The window caption and Label9 count the rings, Image3 is lit while a
// ring sounds. After the last ring it unloads: it closes its port and reports how the bell
// ended (finished()), and the timer window takes its place again.
//
// Created anew by the timer window for each bell event (loading is the constructor) and deleted
// when it closes. A ring start the device does not confirm ends the event in the same way, and
// so does a close request.
class Form3 : public QWidget
{
    Q_OBJECT

public:
    static const QString Caption;
    // Timer2: the window minimizes itself once, this long after it opened.
    static constexpr int MinimizeMilliseconds = 3000;

    explicit Form3(const Bell& bell, QWidget* parent = nullptr);
    ~Form3() override;

    // The hidden parameters, counters and ring timers of this bell event.
    RingSequencer* sequencer() const { return m_sequencer; }
    SerialLine* comSerial() const { return m_comSerial; }
    IntervalTimer* Timer2() const { return m_timer2; }
    // The bell this window rings.
    const Bell& bell() const { return m_bell; }

Q_SIGNALS:
    // The window has unloaded its bell event and closed its port: how it ended.
    void finished(const RingOutcome& outcome);

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void load();
    void minimize();
    void ringStarted();
    void ringEnded();
    void finish();
    void stopTimers();

    QLabel* m_label8 = nullptr;
    QPushButton* m_command1 = nullptr;
    BulbPicture* m_image3 = nullptr;
    QLabel* m_label9 = nullptr;
    IntervalTimer* m_timer2 = nullptr;
    SerialLine* m_comSerial = nullptr;
    RingSequencer* m_sequencer = nullptr;
    Bell m_bell;
    bool m_unloaded = false;
};
