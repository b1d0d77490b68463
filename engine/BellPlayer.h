#pragma once

#include "engine/SoundCardStream.h"
#include "engine/SoundStream.h"

#include <QByteArray>
#include <QObject>

#include <memory>

class BellSound;

// Plays a bell sound in a loop through the system's default audio output, from start() until
// stop(). Each start opens a new stream and fills its buffer at once, so the sound starts within
// a few milliseconds; stop() drops what is buffered, so it ends at once. Each start also finds
// its way anew (SoundOutput): the sound server when one can be reached, so the bell sounds again
// once a server that went away is back, else the sound card itself. A start that finds no way is
// written to the journal, with why, once until a start plays again.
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
    // through a sound server, or the sound card itself when no server can be reached; false
    // while neither plays, and true again once one does.
    static bool outputPresent();
    // The same for a watch that looks often: a sound card found before is not opened again until
    // a start on it fails (SoundOutput::Look::Quiet).
    static bool outputStillPresent();
    // Why there is no output after outputPresent() said so (Arabic: a card that another program
    // holds, say); empty when the machine simply has none.
    static QString outputProblem();
    // Makes the built-in bell and connects to the audio system ahead of the first ring, so the
    // first ring of a day starts as soon as later ones; outputPresent().
    static bool prepare();

    void setSound(std::shared_ptr<BellSound> sound);
    const std::shared_ptr<BellSound>& sound() const { return m_sound; }
    // 0 to 100, as a loudness scale.
    void setVolume(int percent);

    // True once the sound plays: the first samples are with the audio output. False when there
    // is no output or it refused the stream; nothing plays then, and the journal says why.
    bool start();
    void stop();
    bool isPlaying() const;
    // Whether the playing sound is the file's own (false for the built-in bell).
    bool playsFile() const { return m_playsFile; }

    // The journal's line for a start that found no way to the speakers; `problem` says why
    // (empty: no output at all).
    static QString notHeardText(const QString& problem);

private:
    void sayNotHeard(const QString& problem);

    std::shared_ptr<BellSound> m_sound;
    float m_volume = 1.0f;
    SoundStream m_stream;
    SoundCardStream m_card;
    bool m_onCard = false;
    bool m_playsFile = false;
    bool m_notHeardSaid = false;
};
