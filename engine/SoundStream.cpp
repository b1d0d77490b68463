#include "engine/SoundStream.h"

#include <pulse/simple.h>

#include <atomic>
#include <chrono>
#include <future>

struct SoundStream::Shared
{
    QByteArray samples;
    pa_sample_spec spec {};
    pa_buffer_attr buffer {};
    std::promise<bool> started;
    std::atomic<bool> stopping { false };
    std::atomic<bool> playing { false };
};

namespace {
// What the first write gives the server: playing starts with it. The server takes this much
// at once, whatever it makes of the buffer's length.
constexpr int FirstMilliseconds = 100;
// How much each later write adds: the thread wakes this often while the bell sounds.
constexpr int FeedMilliseconds = 10;
} // namespace

SoundStream::SoundStream() = default;

SoundStream::~SoundStream()
{
    stop();
}

bool SoundStream::start(QByteArray samples, int sampleRate, int channels, int bufferMilliseconds)
{
    stop();
    if (samples.isEmpty())
        return false;
    auto shared = std::make_shared<Shared>();
    shared->samples = std::move(samples);
    shared->spec.format = PA_SAMPLE_S16NE;
    shared->spec.rate = uint32_t(sampleRate);
    shared->spec.channels = uint8_t(channels);
    const auto bytes = [&](int ms) { return uint32_t(pa_usec_to_bytes(pa_usec_t(ms) * 1000, &shared->spec)); };
    shared->buffer.maxlength = uint32_t(-1);
    shared->buffer.tlength = bytes(bufferMilliseconds);
    // Playing starts with the first write; the writes after it fill the rest of the buffer.
    shared->buffer.prebuf = bytes(FirstMilliseconds);
    shared->buffer.minreq = bytes(FeedMilliseconds);
    shared->buffer.fragsize = uint32_t(-1);
    std::future<bool> started = shared->started.get_future();
    m_shared = shared;
    m_thread = std::thread(&SoundStream::play, shared);
    // A server that does not answer (stopped, hung) must not hold the caller: the thread is left
    // to end by itself.
    if (started.wait_for(std::chrono::milliseconds(StartMilliseconds)) != std::future_status::ready || !started.get()) {
        shared->stopping = true;
        m_thread.detach();
        m_shared.reset();
        return false;
    }
    return true;
}

void SoundStream::stop()
{
    if (!m_shared)
        return;
    m_shared->stopping = true;
    m_thread.join();
    m_shared.reset();
}

bool SoundStream::isPlaying() const
{
    return m_shared && m_shared->playing;
}

void SoundStream::play(const std::shared_ptr<Shared>& shared)
{
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "Zorvat", PA_STREAM_PLAYBACK, nullptr, "bell", &shared->spec, nullptr,
                                      &shared->buffer, &error);
    if (!stream) {
        shared->started.set_value(false);
        return;
    }
    const QByteArray& samples = shared->samples;
    qsizetype position = 0;
    // Writes `count` bytes of the loop; blocks while the stream's buffer is full.
    const auto write = [&](qsizetype count) {
        while (count > 0) {
            const qsizetype part = qMin(count, samples.size() - position);
            if (pa_simple_write(stream, samples.constData() + position, size_t(part), &error) < 0)
                return false;
            position = (position + part) % samples.size();
            count -= part;
        }
        return true;
    };
    shared->playing = true;
    bool ok = write(qsizetype(shared->buffer.prebuf));
    if (!ok)
        shared->playing = false;
    shared->started.set_value(ok);
    const qsizetype feed = qsizetype(shared->buffer.minreq);
    while (ok && !shared->stopping)
        ok = write(feed);
    shared->playing = false;
    if (ok)
        pa_simple_flush(stream, &error);
    pa_simple_free(stream);
}
