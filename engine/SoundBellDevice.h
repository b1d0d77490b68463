#pragma once

#include "engine/BellPlayer.h"
#include "engine/BuiltInBellDevice.h"
#include "settings/IntervalTimer.h"

#include <QString>

// The built-in sound bell, selected by the port setting "sound[:options]": the PC's audio output
// (speakers, a PA system) rung like the bell device, through a sound server or the sound card
// itself (BellPlayer). It answers the link test's probe, asserts carrier detect while the system
// has an audio output (the device's supply), and on the first start character "0" after a
// ring-start DTR pulse starts the bell sound and asserts CTS once it plays; raising DTR stops the
// sound and drops CTS. While carrier detect is down no start is tried, and a start that fails
// drops it; note() says why, when a card is there but cannot play the bell (another program
// holds it). Options, comma-separated:
//   file=PATH    the sound to play (WAV, OGG and the other formats the system decodes); without
//                it, the sound file of the settings, else the built-in bell. A file that is
//                missing or cannot be decoded gives way to the built-in bell, and note() says why.
//   volume=N     0 to 100 (100 by default), on top of the system's own volume
//   trace=PATH   as the virtual device's trace, with one more event before each CTS 1:
//                "SOUND file" or "SOUND built-in", the sound that starts.
class SoundBellDevice : public BuiltInBellDevice
{
public:
    struct Options
    {
        QString file; // empty: the settings' sound file
        int volume = 100;
        QString tracePath;
    };

    static const QString Name;
    // How often an open device looks whether an audio output came or went (the system tells of
    // no such change; a sound card found before is not opened again by these looks).
    static constexpr int OutputPollMilliseconds = 500;

    static bool isSound(const QString& device);
    static QString optionText(const QString& device);
    // False with an Arabic reason when a word or value is not understood.
    static bool parseOptions(const QString& text, Options* options, QString* problem);

    SoundBellDevice(qint16 port, const QString& optionText);
    ~SoundBellDevice() override;

    OpenResult open() override;
    SerialLine::DeviceKind kind() const override { return SerialLine::DeviceKind::Sound; }
    QString note() const override;

    const Options& options() const { return m_options; }
    const BellPlayer& player() const { return m_player; }

protected:
    QByteArray probeAnswer() const override;
    bool startCharacter() override;
    void ringEnded() override { m_player.stop(); }
    void closing() override;

private:
    qint16 m_port;
    QString m_optionText;
    Options m_options;
    BellPlayer m_player;
    IntervalTimer m_outputPoll;
};
