#include "engine/SoundCardStream.h"

#include "settings/BidiText.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

struct SoundCardStream::Shared
{
    QByteArray samples;
    QList<QByteArray> devices;
    unsigned rate = 0;
    unsigned channels = 1;
    unsigned bufferMicroseconds = 0;
    // 0 once the first samples are with the device, else ALSA's error.
    std::promise<int> started;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false; // under mutex
    std::atomic<bool> playing { false };
};

namespace {
void quiet(const char*, int, const char*, int, const char*, ...) { }

// ALSA writes its own messages to stderr, the service's journal: each failure is said once, in
// Arabic, by the caller instead.
void silenceAlsa()
{
    static const bool silenced = [] {
        snd_lib_error_set_handler(&quiet);
        return true;
    }();
    Q_UNUSED(silenced);
}

QString deviceText(const QString& device)
{
    return BidiText::isolated(QStringLiteral("ALSA ") + device);
}

bool absent(int error)
{
    return error == -ENOENT || error == -ENODEV || error == -ENXIO;
}

// Opens the first of the devices that opens, not blocking: a card held by another program answers
// "busy" at once instead of waiting. Else ALSA's error for the last one, the card's own device.
int openFirst(const QList<QByteArray>& devices, snd_pcm_t** pcm)
{
    int error = -ENOENT;
    for (const QByteArray& device : devices) {
        error = snd_pcm_open(pcm, device.constData(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
        if (error >= 0)
            return 0;
    }
    *pcm = nullptr;
    return error;
}

QList<QByteArray> localDevices()
{
    QList<QByteArray> devices;
    for (const QString& device : SoundCardStream::devicesTried())
        devices.append(device.toLocal8Bit());
    return devices;
}
} // namespace

SoundCardStream::SoundCardStream() = default;

SoundCardStream::~SoundCardStream()
{
    stop();
}

QString SoundCardStream::deviceName()
{
    const QString named = qEnvironmentVariable("ZORVAT_ALSA_DEVICE");
    return named.isEmpty() ? QStringLiteral("default") : named;
}

QStringList SoundCardStream::devicesTried()
{
    const QString named = qEnvironmentVariable("ZORVAT_ALSA_DEVICE");
    if (!named.isEmpty())
        return { named };
    return { QStringLiteral("default"), QStringLiteral("sysdefault") };
}

int SoundCardStream::tryOpen()
{
    silenceAlsa();
    snd_pcm_t* pcm = nullptr;
    const int error = openFirst(localDevices(), &pcm);
    if (error < 0)
        return error;
    snd_pcm_close(pcm);
    return 0;
}

QString SoundCardStream::problemText(int error)
{
    if (error == 0 || absent(error))
        return {};
    switch (-error) {
    case EBUSY:
        return QStringLiteral("بطاقة الصوت (%1) مشغولة ببرنامج آخر، غالبا خادم الصوت لجلسة مستخدم على سطح المكتب وهو "
                              "يشغل صوتا، ولا يصل البرنامج إلى خادم صوت يشغل الجرس من خلاله")
            .arg(deviceText(deviceName()));
    case EACCES:
    case EPERM:
        return QStringLiteral("لا يسمح لحساب البرنامج باستعمال بطاقة الصوت (%1)؛ أضف الحساب إلى المجموعة %2")
            .arg(deviceText(deviceName()), BidiText::isolated(QStringLiteral("audio")));
    default:
        return QStringLiteral("تعذر تشغيل بطاقة الصوت (%1): %2")
            .arg(deviceText(deviceName()), BidiText::isolated(QString::fromLocal8Bit(snd_strerror(error))));
    }
}

bool SoundCardStream::start(QByteArray samples, int sampleRate, int channels, int bufferMilliseconds)
{
    stop();
    m_error = 0;
    if (samples.size() < qsizetype(sizeof(qint16)) * channels) {
        m_error = -EINVAL;
        return false;
    }
    silenceAlsa();
    auto shared = std::make_shared<Shared>();
    shared->samples = std::move(samples);
    shared->devices = localDevices();
    shared->rate = unsigned(sampleRate);
    shared->channels = unsigned(channels);
    shared->bufferMicroseconds = unsigned(bufferMilliseconds) * 1000;
    std::future<int> started = shared->started.get_future();
    m_shared = shared;
    m_thread = std::thread(&SoundCardStream::play, shared);
    // A device that does not answer (a plugin waiting on a hung server) must not hold the
    // caller: the thread is left to end by itself.
    if (started.wait_for(std::chrono::milliseconds(StartMilliseconds)) != std::future_status::ready) {
        m_error = -ETIMEDOUT;
    } else {
        m_error = started.get();
        if (m_error == 0)
            return true;
    }
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->stopping = true;
    }
    shared->wake.notify_all();
    m_thread.detach();
    m_shared.reset();
    return false;
}

void SoundCardStream::stop()
{
    if (!m_shared)
        return;
    {
        const std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->stopping = true;
    }
    m_shared->wake.notify_all();
    m_thread.join();
    m_shared.reset();
}

bool SoundCardStream::isPlaying() const
{
    return m_shared && m_shared->playing;
}

void SoundCardStream::play(const std::shared_ptr<Shared>& shared)
{
    snd_pcm_t* pcm = nullptr;
    int error = openFirst(shared->devices, &pcm);
    // ALSA converts the rate and the channels to what the card takes (its plug layer).
    if (error >= 0)
        error = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, shared->channels,
                                   shared->rate, 1, shared->bufferMicroseconds);
    snd_pcm_uframes_t bufferFrames = 0;
    snd_pcm_uframes_t periodFrames = 0;
    if (error >= 0)
        error = snd_pcm_get_params(pcm, &bufferFrames, &periodFrames);
    if (error < 0) {
        if (pcm)
            snd_pcm_close(pcm);
        shared->started.set_value(error);
        return;
    }

    const QByteArray& samples = shared->samples;
    const auto frameBytes = qsizetype(sizeof(qint16) * shared->channels);
    const auto loopFrames = snd_pcm_uframes_t(samples.size() / frameBytes);
    snd_pcm_uframes_t position = 0;
    snd_pcm_uframes_t written = 0;
    // Writes up to `count` frames of the loop, as many as the device has room for; 0, or an
    // error the device cannot get over (unplugged).
    const auto write = [&](snd_pcm_uframes_t count) {
        while (count > 0) {
            const snd_pcm_uframes_t part = std::min(count, loopFrames - position);
            snd_pcm_sframes_t done = snd_pcm_writei(pcm, samples.constData() + qsizetype(position) * frameBytes, part);
            if (done == -EAGAIN)
                return 0;
            if (done < 0) {
                // The buffer ran dry while the machine stalled, or the machine slept: start again.
                const int recovered = snd_pcm_recover(pcm, int(done), 1);
                if (recovered < 0)
                    return recovered;
                continue;
            }
            position = (position + snd_pcm_uframes_t(done)) % loopFrames;
            written += snd_pcm_uframes_t(done);
            count -= snd_pcm_uframes_t(done);
        }
        return 0;
    };

    const auto began = std::chrono::steady_clock::now();
    // The buffer's worth at once: the card starts playing once it is full.
    error = write(bufferFrames);
    shared->playing = error == 0;
    shared->started.set_value(error);
    std::unique_lock<std::mutex> lock(shared->mutex);
    while (error == 0 && !shared->stopping) {
        shared->wake.wait_for(lock, std::chrono::milliseconds(FeedMilliseconds), [&] { return shared->stopping; });
        if (shared->stopping)
            break;
        lock.unlock();
        // Never more than the buffer ahead of the clock: a card takes no more anyway, and a
        // device that takes everything at once (ALSA's null device) is held to the pace of a card.
        const auto elapsed
            = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
        const auto due = snd_pcm_uframes_t(quint64(elapsed.count()) * shared->rate / 1000000) + bufferFrames;
        if (due > written)
            error = write(due - written);
        lock.lock();
    }
    lock.unlock();
    shared->playing = false;
    // What is buffered is dropped: the bell ends at once.
    snd_pcm_drop(pcm);
    snd_pcm_close(pcm);
}
