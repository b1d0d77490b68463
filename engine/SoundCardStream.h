#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <thread>

// Plays samples (16-bit, in the machine's byte order) in a loop straight through the sound card
// with ALSA, from a thread of its own, until stop(): the way to the speakers when no sound server
// can be reached (the bell service at boot, with nobody logged in). ALSA's own layers convert the
// rate and the channels the card wants. Like SoundStream, a start fills `bufferMilliseconds` at
// once, so the sound starts within a few milliseconds, and the stop drops what is buffered.
//
// The device is ALSA's "default" (the card, or its mixer), else its "sysdefault", the card's own
// default that a desktop's configuration does not redirect to a sound server the service cannot
// reach; or the one device named by the environment variable ZORVAT_ALSA_DEVICE: tests name
// ALSA's "null" device, which takes the samples and plays them nowhere.
class SoundCardStream
{
public:
    // How long a start waits for the device to take the first samples.
    static constexpr int StartMilliseconds = 2000;
    // How often the thread adds samples while the bell sounds.
    static constexpr int FeedMilliseconds = 10;

    SoundCardStream();
    ~SoundCardStream();
    SoundCardStream(const SoundCardStream&) = delete;
    SoundCardStream& operator=(const SoundCardStream&) = delete;

    // The ALSA device the bell plays on, as the journal and the notes name it.
    static QString deviceName();
    // The devices tried, in turn, until one opens.
    static QStringList devicesTried();
    // Opens the device and lets it go at once: 0 when the bell could play there now, else ALSA's
    // error (a negative errno: -EBUSY while another program holds the card).
    static int tryOpen();
    // Why the bell cannot play on the device, in Arabic, from an error of tryOpen() or start();
    // empty for a device that is not there at all (the caller says that there is no output).
    static QString problemText(int error);

    // True once the first samples are with the device; false when it cannot be opened or refused
    // the sound (nothing plays then, and error() says why).
    bool start(QByteArray samples, int sampleRate, int channels, int bufferMilliseconds);
    void stop();
    // Until stop(), or until the device fails (unplugged).
    bool isPlaying() const;
    // ALSA's error of the last start that failed (a negative errno); 0 after a good one.
    int error() const { return m_error; }

private:
    struct Shared;
    static void play(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    int m_error = 0;
};
