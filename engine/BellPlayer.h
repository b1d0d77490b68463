#pragma once

#include "engine/SoundStream.h"

#include <QByteArray>
#include <QObject>

#include <memory>

class BellSound;

// Plays a bell sound in a loop through the system's default audio output, from start() until
// stop(). Each start opens a new stream and fills its buffer at once, so the sound starts within
// a few milliseconds; stop() drops what is buffered, so it ends at once. Each start also finds
// the sound server anew, so the bell sounds again once a server that went away is back.
class BellPlayer : public QObject
{
    Q_OBJECT

public:
    // What the stream's buffer holds: the sound goes on through a stall of the program this long
    // (a busy machine) instead of breaking off. It costs nothing at the start, which fills the
    // buffer at once, nor at the end, which drops what is buffered.
    static constexpr int BufferMilliseconds = 500;

    explicit BellPlayer(QObject* parent = nullptr);
    ~BellPlayer() override;

    // Whether the system has an audio output (speakers, a PA system on the line output) now:
    // false while the sound server is gone, true again once it is back with an output.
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
    std::shared_ptr<BellSound> m_sound;
    float m_volume = 1.0f;
    SoundStream m_stream;
    bool m_playsFile = false;
};
