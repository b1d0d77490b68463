#include "engine/BellSound.h"

#include <QAudioDecoder>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <cmath>
#include <cstdlib>

namespace {
constexpr int SampleRate = 48000;
// Quieter than this, at the start or the end of a file, is the silence around the sound: cut,
// so the bell sounds at once and loops without a pause.
constexpr int SilenceLevel = 160;

QHash<QString, std::shared_ptr<BellSound>>& decodedFiles()
{
    static QHash<QString, std::shared_ptr<BellSound>> files;
    // The decoders are Qt objects: they go before the application does.
    static const bool forgottenAtExit = [] {
        qAddPostRoutine(BellSound::forgetFiles);
        return true;
    }();
    Q_UNUSED(forgottenAtExit);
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
    constexpr int StrikesPerSecond = 16;
    constexpr double Decay = 0.028; // seconds
    constexpr double Attack = 0.001;
    constexpr double Hum = 0.35; // the gong never stops between strikes
    double levels = 0;
    for (const Partial& partial : partials)
        levels += partial.level;
    const double scale = 0.7 * 32767 / levels;

    QByteArray samples(SampleRate * int(sizeof(qint16)), Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(samples.data());
    const int strike = SampleRate / StrikesPerSecond;
    for (int i = 0; i < SampleRate; ++i) {
        const double sinceStrike = double(i % strike) / SampleRate;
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

QAudioFormat BellSound::format()
{
    QAudioFormat format;
    format.setSampleRate(SampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

const QByteArray& BellSound::builtIn()
{
    static const QByteArray samples = makeBuiltIn();
    return samples;
}

std::shared_ptr<BellSound> BellSound::forFile(const QString& path)
{
    const QString key = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    const QFileInfo info(key);
    std::shared_ptr<BellSound>& entry = decodedFiles()[key];
    if (entry && (key.isEmpty() || (entry->m_size == info.size() && entry->m_modified == info.lastModified())))
        return entry;
    entry.reset(new BellSound(key));
    return entry;
}

void BellSound::forgetFiles()
{
    decodedFiles().clear();
}

BellSound::BellSound(const QString& path)
    : m_path(path)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    m_size = info.size();
    m_modified = info.lastModified();
    if (!info.exists())
        fail(QStringLiteral("ملف صوت الجرس غير موجود: %1").arg(path));
    else if (!info.isFile() || !info.isReadable())
        fail(QStringLiteral("لا يمكن قراءة ملف صوت الجرس: %1").arg(path));
    else
        startDecoding();
}

BellSound::~BellSound() = default;

const QByteArray& BellSound::samples() const
{
    return usesFile() ? m_samples : builtIn();
}

void BellSound::startDecoding()
{
    m_loading = true;
    m_decoder = new QAudioDecoder(this);
    m_decoder->setAudioFormat(format());
    m_decoder->setSource(QUrl::fromLocalFile(m_path));
    connect(m_decoder, &QAudioDecoder::bufferReady, this, &BellSound::takeBuffer);
    connect(m_decoder, &QAudioDecoder::finished, this, &BellSound::decodingFinished);
    connect(m_decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), this,
            [this] { fail(QStringLiteral("تعذر تشغيل ملف صوت الجرس %1 (%2)").arg(m_path, m_decoder->errorString())); });
    m_decoder->start();
}

void BellSound::takeBuffer()
{
    const QAudioBuffer buffer = m_decoder->read();
    if (!m_loading || !buffer.isValid())
        return;
    if (buffer.format() != format()) {
        fail(QStringLiteral("تعذر تحويل ملف صوت الجرس %1 إلى صيغة قابلة للتشغيل").arg(m_path));
        return;
    }
    const qsizetype limit = qsizetype(MaxSeconds) * SampleRate * qsizetype(sizeof(qint16));
    m_samples.append(buffer.constData<char>(), qMin(limit - m_samples.size(), qsizetype(buffer.byteCount())));
    if (m_samples.size() >= limit)
        decodingFinished();
}

void BellSound::decodingFinished()
{
    if (!m_loading)
        return;
    endDecoding();
    const auto* samples = reinterpret_cast<const qint16*>(m_samples.constData());
    qsizetype first = 0;
    qsizetype end = m_samples.size() / qsizetype(sizeof(qint16));
    while (first < end && std::abs(samples[first]) < SilenceLevel)
        ++first;
    while (end > first && std::abs(samples[end - 1]) < SilenceLevel)
        --end;
    if (first == end) {
        fail(QStringLiteral("ملف صوت الجرس %1 لا يحتوي على صوت مسموع").arg(m_path));
        return;
    }
    m_samples = m_samples.mid(first * qsizetype(sizeof(qint16)), (end - first) * qsizetype(sizeof(qint16)));
    m_loading = false;
}

void BellSound::fail(const QString& reason)
{
    m_loading = false;
    m_samples.clear();
    m_problem = fallbackText(reason);
    endDecoding();
}

void BellSound::endDecoding()
{
    if (!m_decoder)
        return;
    m_decoder->disconnect(this);
    m_decoder->stop();
    // It may be the sender of the signal being handled.
    m_decoder->deleteLater();
    m_decoder = nullptr;
}
