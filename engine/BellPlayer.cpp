#include "engine/BellPlayer.h"

#include "engine/BellSound.h"
#include "engine/SoundOutputWatch.h"

#include <QAudio>
#include <QAudioFormat>

#include <cmath>
#include <utility>

BellPlayer::BellPlayer(QObject* parent)
    : QObject(parent)
    , m_sound(BellSound::forFile(QString()))
{
}

BellPlayer::~BellPlayer()
{
    stop();
}

bool BellPlayer::outputPresent()
{
    static SoundOutputWatch watch;
    return watch.outputPresent();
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
    QByteArray samples = m_sound->samples();
    // The volume is the samples' own: the server's volume for the stream stays the system's.
    if (m_volume < 1.0f) {
        auto* sample = reinterpret_cast<qint16*>(samples.data());
        for (qsizetype i = 0; i < samples.size() / qsizetype(sizeof(qint16)); ++i)
            sample[i] = qint16(std::lround(sample[i] * m_volume));
    }
    const QAudioFormat format = BellSound::format();
    if (!m_stream.start(std::move(samples), format.sampleRate(), format.channelCount(), BufferMilliseconds))
        return false;
    m_playsFile = m_sound->usesFile();
    return true;
}

void BellPlayer::stop()
{
    m_stream.stop();
}

bool BellPlayer::isPlaying() const
{
    return m_stream.isPlaying();
}
