#pragma once

#include <QByteArray>

#include <memory>
#include <thread>

// Plays samples (16-bit, in the machine's byte order) in a loop through the sound server's
// default output, from a thread of its own, until stop(). Each start connects to the server
// anew, so a server that ended and came back is used again. The stream holds `bufferMilliseconds`
// of sound: the start fills it at once, so the sound starts within a few milliseconds, and the
// stop drops it, so the sound ends at once.
class SoundStream
{
public:
    // How long a start waits for the server to take the first samples.
    static constexpr int StartMilliseconds = 2000;

    SoundStream();
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // True once the first samples are with the server; false when there is no server, it has no
    // output, or it refused the stream (nothing plays then).
    bool start(QByteArray samples, int sampleRate, int channels, int bufferMilliseconds);
    void stop();
    // Until stop(), or until the server ends the stream.
    bool isPlaying() const;

private:
    struct Shared;
    static void play(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};
