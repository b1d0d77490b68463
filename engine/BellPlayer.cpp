#include "engine/BellPlayer.h"

#include "engine/BellSound.h"
#include "engine/SoundOutputWatch.h"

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
    // A volume as the ear hears it, turned into a factor of the samples (Qt's logarithmic volume
    // scale to its linear one): half way is far less than half of each sample.
    const double heard = qBound(0, percent, 100) / 100.0;
    constexpr double Log100 = 4.60517018599;
    m_volume = heard > 0.99 ? 1.0f : float(-std::log(1 - heard) / Log100);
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
    if (!m_stream.start(std::move(samples), m_sound->sampleRate(), 1, BufferMilliseconds))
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
