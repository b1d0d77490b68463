#include "engine/BellPlayer.h"

#include "engine/BellJournal.h"
#include "engine/BellSound.h"
#include "engine/SoundOutput.h"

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
    return SoundOutput::instance().look() != SoundOutput::Way::None;
}

bool BellPlayer::outputStillPresent()
{
    return SoundOutput::instance().look(SoundOutput::Look::Quiet) != SoundOutput::Way::None;
}

QString BellPlayer::outputProblem()
{
    return SoundOutput::instance().problem();
}

QString BellPlayer::notHeardText(const QString& problem)
{
    return QStringLiteral("لم يسمع الجرس عبر السماعات: %1")
        .arg(problem.isEmpty() ? QStringLiteral("لا يوجد مخرج صوت في هذا الجهاز") : problem);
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
    SoundOutput& output = SoundOutput::instance();
    switch (output.look()) {
    case SoundOutput::Way::Server:
        if (!m_stream.start(std::move(samples), m_sound->sampleRate(), 1, BufferMilliseconds)) {
            sayNotHeard(QStringLiteral("رفض خادم الصوت تشغيل الجرس"));
            return false;
        }
        break;
    case SoundOutput::Way::Card:
        if (!m_card.start(std::move(samples), m_sound->sampleRate(), 1, BufferMilliseconds)) {
            output.cardFailed(m_card.error());
            sayNotHeard(output.problem());
            return false;
        }
        m_onCard = true;
        output.cardTaken();
        break;
    case SoundOutput::Way::None:
        sayNotHeard(output.problem());
        return false;
    }
    m_notHeardSaid = false;
    m_playsFile = m_sound->usesFile();
    return true;
}

void BellPlayer::stop()
{
    m_stream.stop();
    if (std::exchange(m_onCard, false)) {
        m_card.stop();
        SoundOutput::instance().cardGiven();
    }
}

bool BellPlayer::isPlaying() const
{
    return m_stream.isPlaying() || m_card.isPlaying();
}

void BellPlayer::sayNotHeard(const QString& problem)
{
    // A start tried again and again while the speakers stay silent is one line, not one a try.
    if (std::exchange(m_notHeardSaid, true))
        return;
    BellJournal::record(BellJournal::Event::Sound, {}, notHeardText(problem));
}
