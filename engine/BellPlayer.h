#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <memory>

class BellSound;
class QAudioSink;
class QIODevice;

// Plays a bell sound in a loop through the system's default audio output, from start() until
// stop(). Each start opens a new stream and fills its buffer at once, so the sound starts within
// a few milliseconds; stop() drops what is buffered, so it ends at once.
class BellPlayer : public QObject
{
    Q_OBJECT

public:
    // How often the stream's buffer is topped up while the bell sounds.
    static constexpr int FeedMilliseconds = 10;
    // What the stream's buffer holds: the sound goes on through a stall of the program this long
    // (a busy machine) instead of breaking off. It costs nothing at the start, which fills the
    // buffer at once, nor at the end, which drops what is buffered.
    static constexpr int BufferMilliseconds = 500;

    explicit BellPlayer(QObject* parent = nullptr);
    ~BellPlayer() override;

    // Whether the system has an audio output (speakers, a PA system on the line output).
    static bool outputPresent();
    // Makes the built-in bell and connects to the audio system ahead of the first ring, so the
    // first ring of a day starts as soon as later ones; outputPresent().
    static bool prepare();

    void setSound(std::shared_ptr<BellSound> sound);
    const std::shared_ptr<BellSound>& sound() const { return m_sound; }
    // 0 to 100, as a loudness scale.
    void setVolume(int percent);

    // True once the sound plays: the first samples are with the audio output. False when there
    // is no output or it refused the stream; nothing plays then.
    bool start();
    void stop();
    bool isPlaying() const;
    // Whether the playing sound is the file's own (false for the built-in bell).
    bool playsFile() const { return m_playsFile; }

private:
    void feed();

    std::shared_ptr<BellSound> m_sound;
    float m_volume = 1.0f;
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice* m_stream = nullptr;
    // The samples of this ring and where the next write takes them from.
    QByteArray m_samples;
    qsizetype m_position = 0;
    bool m_playsFile = false;
    QTimer m_feed;
};
