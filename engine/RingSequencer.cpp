#include "engine/RingSequencer.h"

#include "engine/BellPlayer.h"
#include "engine/BellSound.h"
#include "engine/SerialLine.h"
#include "settings/IntervalTimer.h"
#include "settings/NumericText.h"
#include "settings/Settings.h"

#include <cmath>
#include <limits>

namespace {
const QString Zero = QStringLiteral("0");
const QByteArray StartCharacter = QByteArrayLiteral("0");

template<typename Handler>
IntervalTimer* makeTimer(RingSequencer* owner, const char* name, Handler handler, IntervalTimer::Pace pace)
{
    auto* timer = new IntervalTimer(owner, pace);
    timer->setObjectName(QLatin1String(name));
    QObject::connect(timer, &IntervalTimer::timeout, owner, handler);
    return timer;
}
} // namespace

RingSequencer::RingSequencer(QObject* parent)
    : QObject(parent)
    , m_tim1(Zero)
    , m_tim2(Zero)
    , m_tim3(Zero)
    , m_timerbeel(makeTimer(this, "Timerbeel", &RingSequencer::startPoll, IntervalTimer::Pace::Period))
    // Ring and gap are counted against deadlines: a tick held up by a busy machine (or by the
    // ring window's first paint) is caught up, so the ring does not grow by its lateness.
    , m_timeron(makeTimer(this, "Timeron", &RingSequencer::ringLengthTick, IntervalTimer::Pace::Deadlines))
    , m_timeroff(makeTimer(this, "Timeroff", &RingSequencer::afterRingTick, IntervalTimer::Pace::Deadlines))
    , m_timerbeelstop(makeTimer(this, "Timerbeelstop", &RingSequencer::gapTick, IntervalTimer::Pace::Deadlines))
    , m_timerconfirm(makeTimer(this, "Timerconfirm", &RingSequencer::confirmWaitOver, IntervalTimer::Pace::Period))
{
}

RingSequencer::~RingSequencer() = default;

void RingSequencer::start(SerialLine* comSerial, const QString& ringCount, const QString& ringLength,
                          const QString& ringGap, const QString& portNumber)
{
    m_comSerial = comSerial;
    m_tim1edit = ringCount;
    m_tim2edit = ringLength;
    m_tim3edit = ringGap;
    m_tim1 = m_tim2 = m_tim3 = Zero;
    m_finished = m_notConfirmed = false;
    m_ringsDone = 0;

    comSerial->setCommPort(SerialLine::portNumberOf(portNumber));
    comSerial->setPortOpen(true);
    // The speakers ring too, beside a device that is not the speakers itself.
    delete m_speakers;
    m_speakers = nullptr;
    // A settings file damaged meanwhile must not stop the bell: the last good values ring it.
    m_settingsProblem.clear();
    if (comSerial->deviceKind() != SerialLine::DeviceKind::Sound
        && Settings::readKeepingLastGood(Settings::SpeakersToo, &m_settingsProblem) == Settings::True) {
        m_speakers = new BellPlayer(this);
        m_speakers->setSound(
            BellSound::forFile(Settings::readKeepingLastGood(Settings::SoundFile, &m_settingsProblem)));
    }
    m_ringArmed = false;
    m_gapDone = true;
    comSerial->setRTSEnable(true);
    ringStart();
    // The start poll's first tick comes at once: the first start character goes out with the
    // pulse, before the window that shows the bell is painted.
    startPoll();
}

void RingSequencer::ringStart()
{
    if (m_comSerial) {
        m_comSerial->setDTREnable(true);
        m_comSerial->setDTREnable(false);
        m_comSerial->setRTSEnable(true);
    }
    m_ringArmed = true;
    m_timerbeel->setInterval(StartPollMilliseconds);
}

void RingSequencer::ringStop()
{
    if (!m_comSerial || m_comSerial->DTREnable())
        return;
    m_comSerial->setDTREnable(true);
    if (m_speakers)
        m_speakers->stop();
    Q_EMIT ringEnded();
}

void RingSequencer::startPoll()
{
    if (!(m_gapDone && m_ringArmed))
        return;
    // The wait for the confirmation starts with the first start character, so a long gap
    // before it does not count.
    if (!m_timerconfirm->isActive())
        m_timerconfirm->setInterval(RingStartTimeout);
    if (m_comSerial)
        m_comSerial->setOutput(StartCharacter);
    if (!m_comSerial || !m_comSerial->CTSHolding())
        return;

    m_timerconfirm->setInterval(0);
    m_timeron->setInterval(TickMilliseconds);
    m_ringArmed = false;
    m_timerbeel->setInterval(0);
    m_gapDone = false;
    ++m_ringsDone;
    if (m_speakers)
        m_speakers->start();
    Q_EMIT ringStarted();
}

void RingSequencer::ringLengthTick()
{
    if (NumericText::value(m_tim2edit) > NumericText::value(m_tim2)) {
        m_tim2 = NumericText::plusOne(m_tim2);
        return;
    }
    ringStop();
    m_tim2 = Zero;
    m_timeroff->setInterval(TickMilliseconds);
    m_timeron->setInterval(0);
    m_tim1 = NumericText::plusOne(m_tim1);
    m_timerbeelstop->setInterval(TickMilliseconds);
}

void RingSequencer::afterRingTick()
{
    if (NumericText::value(m_tim1edit) > NumericText::value(m_tim1)) {
        m_timeroff->setInterval(0);
        // The start poll waits for the gap before it writes.
        ringStart();
        return;
    }
    finish();
}

void RingSequencer::gapTick()
{
    if (NumericText::value(m_tim3edit) > NumericText::value(m_tim3)) {
        m_tim3 = NumericText::plusOne(m_tim3);
        return;
    }
    m_gapDone = true;
    m_tim3 = Zero;
    m_timerbeelstop->setInterval(0);
}

void RingSequencer::confirmWaitOver()
{
    m_timerconfirm->setInterval(0);
    m_timerbeel->setInterval(0);
    m_ringArmed = false;
    m_notConfirmed = true;
    // Raising DTR takes back the start, as at the end of a ring.
    ringStop();
    Q_EMIT ringNotConfirmed();
    finish();
}

void RingSequencer::finish()
{
    m_tim1 = m_tim2 = m_tim3 = Zero;
    m_timeroff->setInterval(0);
    m_timeron->setInterval(0);
    m_timerbeel->setInterval(0);
    // The window unloads next, which ends its other timers too; stopping them here keeps the
    // sequencer quiet while its owner still holds it.
    m_timerbeelstop->setInterval(0);
    m_timerconfirm->setInterval(0);
    m_finished = true;
    Q_EMIT finished();
}

int RingSequencer::ringsAsked() const
{
    return ringsAskedFor(m_tim1edit);
}

int RingSequencer::ringsAskedFor(const QString& ringCount)
{
    const double count = std::ceil(NumericText::value(ringCount));
    if (count < 1)
        return 1;
    return count < std::numeric_limits<int>::max() ? static_cast<int>(count) : std::numeric_limits<int>::max();
}

qint64 RingSequencer::millisecondsFor(const QString& ringCount, const QString& ringLength, const QString& ringGap)
{
    // A counter goes up while the parameter is above it, then one tick more ends the ring or gap.
    // Beyond a million ticks (half a day) the length means nothing more, and the sum stays in range.
    const auto ticks = [](const QString& parameter) {
        return 1 + qint64(qBound(0.0, std::ceil(NumericText::value(parameter)), 1e6));
    };
    const qint64 rings = ringsAskedFor(ringCount);
    return (rings * ticks(ringLength) + (rings - 1) * ticks(ringGap) + 1) * TickMilliseconds;
}

bool RingSequencer::ringHeld() const
{
    return m_timeron->isActive();
}
