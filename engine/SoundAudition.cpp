/*
 * Pairs the player with a timer set to the sound's length; play() starts both, and stop() or the
 * timeout ends both.
 */
#include "engine/SoundAudition.h"

#include "engine/BellPlayer.h"
#include "engine/BellSound.h"
#include "settings/IntervalTimer.h"

SoundAudition::SoundAudition(QObject* parent)
    : QObject(parent)
    , m_player(new BellPlayer(this))
    , m_end(new IntervalTimer(this, IntervalTimer::Pace::Deadlines))
{
    m_end->setObjectName(QStringLiteral("PlayEnd"));
    connect(m_end, &IntervalTimer::timeout, this, [this] {
        // Comes before the signal, so a slot that calls play() again does not have its new sound
        // cut off.
        stop();
        Q_EMIT ended();
    });
}

SoundAudition::~SoundAudition() = default;

QString SoundAudition::play(const QString& path, const QString& name)
{
    // Runs before the checks, so a refused file also ends the audition under way, without ended().
    stop();
    const std::shared_ptr<BellSound> sound = BellSound::forSchoolFile(path);
    if (!sound->usesFile())
        return QStringLiteral("لا يمكن تشغيل الملف «%1»: لا يوجد في مجلد أصوات المدرسة أو تعذرت قراءة صوته.").arg(name);
    m_player->setSound(sound);
    if (!m_player->start())
        return BellPlayer::notHeardText(BellPlayer::outputProblem());
    // At least 1, because stop() sets 0 to disarm the timer.
    m_end->setInterval(int(qMax<qint64>(1, sound->milliseconds())));
    return {};
}

void SoundAudition::stop()
{
    m_end->setInterval(0);
    m_player->stop();
}

bool SoundAudition::isPlaying() const
{
    return m_player->isPlaying();
}
