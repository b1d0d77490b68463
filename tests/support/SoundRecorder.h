#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>

// Records what the test's sound server plays: parec on the monitor of its null sink (the
// server of tests/support/sound_server.sh, reached through PULSE_SERVER), 48000 Hz mono 16-bit.
// Positions are sample counts from the start of the recording.
class SoundRecorder : public QObject
{
    Q_OBJECT

public:
    static constexpr int SampleRate = 48000;
    // Louder than this counts as sound (about -30 dB of full scale).
    static constexpr int Level = 1000;

    explicit SoundRecorder(QObject* parent = nullptr);
    ~SoundRecorder() override;

    // False with the reason in errorText() when parec does not run.
    bool start();
    QString errorText() const { return m_error; }

    // Samples recorded so far (reading what parec has sent).
    qsizetype samples();
    // Whether any sample from `from` on is louder than Level.
    bool soundFrom(qsizetype from);
    // Whether the last `count` samples recorded are all quieter than Level.
    bool silentAtEnd(qsizetype count);

    // The test's sound server through pactl: its only sink taken away and given back.
    static bool removeSink();
    static bool restoreSink();
    // Ends the sound server, as a crash or a restart of the desktop's sound does, and starts it
    // again in its folder (tests/support/sound_server.sh).
    static bool endServer();
    static bool startServerAgain();

private:
    void take();

    QProcess m_parec;
    QByteArray m_data;
    QString m_error;
};
