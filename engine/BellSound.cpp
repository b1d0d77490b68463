/*
 * Supplies the bell's sound as one channel of 16-bit samples, either synthesised here or decoded
 * from a file through libsndfile. forFile() and forSchoolFile() look a file up in a table of
 * decoded sounds and build a new object when it is absent or its size or time has changed. The
 * constructor then runs decode(), which hands its samples to keep() for trimming. A failure along
 * that path goes to fail(), whose non-empty problem text makes usesFile() false, so samples(),
 * sampleRate() and milliseconds() turn to the built-in bell together.
 */
#include "engine/BellSound.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {
constexpr int SampleRate = 48000;
// Quieter than this, at the start or the end of a file, is the silence around the sound: cut,
// so the bell sounds at once and loops without a pause.
constexpr int SilenceLevel = 160;

QHash<QString, std::shared_ptr<BellSound>>& decodedFiles()
{
    static QHash<QString, std::shared_ptr<BellSound>> files;
    return files;
}

// Apart from the looped bell sounds: the same file is kept longer when it is played once.
QHash<QString, std::shared_ptr<BellSound>>& decodedSchoolFiles()
{
    static QHash<QString, std::shared_ptr<BellSound>> files;
    return files;
}

QString fallbackText(const QString& reason)
{
    return reason + QStringLiteral("، لذلك يرن الجرس بالصوت المدمج في البرنامج");
}

QByteArray makeBuiltIn()
{
    // Whole-hertz partials repeat exactly in one second, and so does the hammer.
    struct Partial
    {
        int hertz;
        double level;
    };
    const Partial partials[] = { { 950, 1.0 }, { 2600, 0.55 }, { 3850, 0.3 }, { 5200, 0.15 } };
    // 48000 / 16 gives 3000 samples per strike with no remainder, so the last strike ends exactly
    // where the loop restarts. A count that does not divide SampleRate would cut a strike short
    // there.
    constexpr int StrikesPerSecond = 16;
    constexpr double Decay = 0.028; // seconds
    constexpr double Attack = 0.001;
    constexpr double Hum = 0.35; // the gong never stops between strikes
    double levels = 0;
    for (const Partial& partial : partials)
        levels += partial.level;
    // The levels add up to 2.0, so even with every partial at its peak and the envelope at 1 a
    // sample stays within 70% of the 16-bit range and needs no clamping.
    const double scale = 0.7 * 32767 / levels;

    QByteArray samples(SampleRate * int(sizeof(qint16)), Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(samples.data());
    const int strike = SampleRate / StrikesPerSecond;
    for (int i = 0; i < SampleRate; ++i) {
        const double sinceStrike = double(i % strike) / SampleRate;
        // A linear rise over the first 48 samples, then an exponential fall to about 0.11 by the
        // end of the 62.5 ms strike.
        const double hammer = sinceStrike < Attack ? sinceStrike / Attack : std::exp(-(sinceStrike - Attack) / Decay);
        const double envelope = Hum + (1 - Hum) * hammer;
        double value = 0;
        for (const Partial& partial : partials)
            value += partial.level * std::sin(2 * M_PI * partial.hertz * i / SampleRate);
        out[i] = static_cast<qint16>(std::lround(scale * envelope * value));
    }
    return samples;
}
} // namespace

const QByteArray& BellSound::builtIn()
{
    static const QByteArray samples = makeBuiltIn();
    return samples;
}

std::shared_ptr<BellSound> BellSound::forFile(const QString& path)
{
    const QString key = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    const QFileInfo info(key);
    // A new key gets a null pointer here. The reference points into the table, so nothing may
    // insert into that table before the entry is filled.
    std::shared_ptr<BellSound>& entry = decodedFiles()[key];
    if (entry && (key.isEmpty() || (entry->m_size == info.size() && entry->m_modified == info.lastModified())))
        return entry;
    // Replaces the table's share; a caller still holding the old sound keeps it alive.
    entry.reset(new BellSound(key, MaxSeconds));
    return entry;
}

std::shared_ptr<BellSound> BellSound::forSchoolFile(const QString& path)
{
    // The length limit is not part of the key, so with a single table a file first decoded for
    // looping would come back here cut to 30 seconds.
    const QString key = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    const QFileInfo info(key);
    std::shared_ptr<BellSound>& entry = decodedSchoolFiles()[key];
    if (entry && (key.isEmpty() || (entry->m_size == info.size() && entry->m_modified == info.lastModified())))
        return entry;
    entry.reset(new BellSound(key, MaxSchoolFileSeconds));
    return entry;
}

void BellSound::forgetFiles()
{
    decodedFiles().clear();
    decodedSchoolFiles().clear();
}

void BellSound::forgetFile(const QString& path)
{
    // The key has to be formed as in forFile(), or a relative path would match nothing.
    const QString key = QFileInfo(path).absoluteFilePath();
    decodedFiles().remove(key);
    decodedSchoolFiles().remove(key);
}

BellSound::BellSound(const QString& path, int maxSeconds)
    : m_path(path)
    , m_maxSeconds(maxSeconds)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // Size and time are taken before decoding, so a file rewritten meanwhile differs at the next
    // lookup and is decoded again.
    m_size = info.size();
    m_modified = info.lastModified();
    if (!info.exists())
        fail(QStringLiteral("ملف صوت الجرس غير موجود: %1").arg(path));
    else if (!info.isFile() || !info.isReadable())
        fail(QStringLiteral("لا يمكن قراءة ملف صوت الجرس: %1").arg(path));
    else
        decode();
}

BellSound::~BellSound() = default;

const QByteArray& BellSound::samples() const
{
    return usesFile() ? m_samples : builtIn();
}

int BellSound::sampleRate() const
{
    return usesFile() ? m_sampleRate : SampleRate;
}

qint64 BellSound::milliseconds() const
{
    // Multiplying in 64 bits matters: 300 seconds at 48000 Hz is 14,400,000 samples, and times
    // 1000 that overflows 32 bits.
    return qint64(samples().size() / qsizetype(sizeof(qint16))) * 1000 / sampleRate();
}

void BellSound::decode()
{
    // libsndfile reads WAV, FLAC, OGG (Vorbis, Opus) and MP3 with no sound server or media
    // framework, so the bell service decodes a school's file as the desktop program does.
    SF_INFO info {};
    SNDFILE* file = sf_open(QFile::encodeName(m_path).constData(), SFM_READ, &info);
    if (!file) {
        // With no handle after a failed open, libsndfile gives the reason through a null one.
        fail(QStringLiteral("تعذر تشغيل ملف صوت الجرس %1 (%2)").arg(m_path, QString::fromUtf8(sf_strerror(nullptr))));
        return;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        sf_close(file);
        fail(QStringLiteral("تعذر تحويل ملف صوت الجرس %1 إلى صيغة قابلة للتشغيل").arg(m_path));
        return;
    }
    // One channel, the others mixed into it, at the file's own rate: the sound server resamples.
    const sf_count_t most = sf_count_t(m_maxSeconds) * info.samplerate;
    // Room for one second of interleaved frames, which is also the most a single read asks for.
    std::vector<float> frames(size_t(info.samplerate) * size_t(info.channels));
    QByteArray samples;
    sf_count_t kept = 0;
    while (kept < most) {
        const sf_count_t read = sf_readf_float(file, frames.data(), qMin<sf_count_t>(info.samplerate, most - kept));
        if (read <= 0)
            break;
        samples.resize(qsizetype(kept + read) * qsizetype(sizeof(qint16)));
        // Taken anew each round, since the resize may have moved the data.
        auto* out = reinterpret_cast<qint16*>(samples.data()) + kept;
        for (sf_count_t frame = 0; frame < read; ++frame) {
            float sum = 0;
            for (int channel = 0; channel < info.channels; ++channel)
                sum += frames[size_t(frame * info.channels + channel)];
            // The channels are averaged: 0.5 and -0.1 give 0.2, stored as 6553. Float files can
            // exceed 1.0, hence the bound before the conversion.
            out[frame] = qint16(std::lround(qBound(-1.0f, sum / float(info.channels), 1.0f) * 32767));
        }
        kept += read;
    }
    // The error and its text must be fetched before sf_close() frees the handle.
    const int error = sf_error(file);
    const QString errorText = QString::fromUtf8(sf_strerror(file));
    sf_close(file);
    // An error after some frames still lets the part already decoded play.
    if (error != SF_ERR_NO_ERROR && kept == 0) {
        fail(QStringLiteral("تعذر تشغيل ملف صوت الجرس %1 (%2)").arg(m_path, errorText));
        return;
    }
    m_sampleRate = info.samplerate;
    keep(std::move(samples));
}

void BellSound::keep(QByteArray samples)
{
    const auto* values = reinterpret_cast<const qint16*>(samples.constData());
    qsizetype first = 0;
    // Counted in samples, one past the last kept. For 0, 159, -160, 500, 20 the loops stop at
    // first = 2 and end = 4, keeping two samples; quiet stretches between loud ones stay.
    qsizetype end = samples.size() / qsizetype(sizeof(qint16));
    while (first < end && std::abs(values[first]) < SilenceLevel)
        ++first;
    while (end > first && std::abs(values[end - 1]) < SilenceLevel)
        --end;
    // Also reached when the file held no frames at all.
    if (first == end) {
        fail(QStringLiteral("ملف صوت الجرس %1 لا يحتوي على صوت مسموع").arg(m_path));
        return;
    }
    m_samples = samples.mid(first * qsizetype(sizeof(qint16)), (end - first) * qsizetype(sizeof(qint16)));
}

void BellSound::fail(const QString& reason)
{
    m_samples.clear();
    m_problem = fallbackText(reason);
}
