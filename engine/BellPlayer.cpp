#include "engine/BellPlayer.h"

#include "engine/BellSound.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

#include <utility>

BellPlayer::BellPlayer(QObject* parent)
    : QObject(parent)
    , m_sound(BellSound::forFile(QString()))
{
    // The audio output drains the buffer in real time, so this is a real-time timer.
    m_feed.setTimerType(Qt::PreciseTimer);
    m_feed.setInterval(FeedMilliseconds);
    connect(&m_feed, &QTimer::timeout, this, &BellPlayer::feed);
}

BellPlayer::~BellPlayer()
{
    stop();
}

bool BellPlayer::outputPresent()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

bool BellPlayer::prepare()
{
    BellSound::builtIn();
    return outputPresent();
}

void BellPlayer::setSound(std::shared_ptr<BellSound> sound)
{
    m_sound = std::move(sound);
}

void BellPlayer::setVolume(int percent)
{
    m_volume = float(QAudio::convertVolume(qBound(0, percent, 100) / 100.0, QAudio::LogarithmicVolumeScale,
                                           QAudio::LinearVolumeScale));
}

bool BellPlayer::start()
{
    stop();
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull())
        return false;
    m_samples = m_sound->samples();
    m_playsFile = m_sound->usesFile();
    m_position = 0;
    m_sink = std::make_unique<QAudioSink>(output, BellSound::format());
    m_sink->setBufferSize(BellSound::format().bytesForDuration(qint64(BufferMilliseconds) * 1000));
    m_sink->setVolume(m_volume);
    m_stream = m_sink->start();
    if (!m_stream || m_sink->error() != QAudio::NoError) {
        stop();
        return false;
    }
    feed();
    if (m_sink->state() != QAudio::ActiveState) {
        stop();
        return false;
    }
    m_feed.start();
    return true;
}

void BellPlayer::stop()
{
    m_feed.stop();
    if (m_sink) {
        m_sink->reset();
        m_sink.reset();
    }
    m_stream = nullptr;
    m_samples.clear();
}

bool BellPlayer::isPlaying() const
{
    return m_sink && m_sink->state() != QAudio::StoppedState;
}

void BellPlayer::feed()
{
    if (!m_stream || m_samples.isEmpty())
        return;
    // Whole samples only.
    qsizetype room = m_sink->bytesFree() & ~qsizetype(1);
    while (room > 0) {
        const qsizetype written
            = m_stream->write(m_samples.constData() + m_position, qMin(room, m_samples.size() - m_position));
        if (written <= 0)
            return;
        room -= written;
        m_position = (m_position + written) % m_samples.size();
    }
}
