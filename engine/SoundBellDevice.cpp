/*
 * Lets the PC's speakers stand in for a bell on a serial port, with carrier detect telling whether
 * there is an audio output to ring on. open() reads the options, opens the trace, loads the sound
 * and starts a poll that keeps carrier detect in step with the output. startCharacter() plays the
 * sound only while carrier detect is on, and closing() ends both the sound and the poll.
 */
#include "engine/SoundBellDevice.h"

#include "engine/BellSound.h"
#include "engine/DeviceOptions.h"
#include "engine/LinkTest.h"
#include "settings/Settings.h"

const QString SoundBellDevice::Name = QStringLiteral("sound");

bool SoundBellDevice::isSound(const QString& device)
{
    return DeviceOptions::names(device, Name);
}

QString SoundBellDevice::optionText(const QString& device)
{
    return DeviceOptions::optionText(device, Name);
}

bool SoundBellDevice::parseOptions(const QString& text, Options* options, QString* problem)
{
    QList<DeviceOptions::Item> items;
    if (!DeviceOptions::split(text, { QStringLiteral("file"), QStringLiteral("volume"), QStringLiteral("trace") },
                              &items, problem))
        return false;
    // Filled apart from *options, which therefore keeps its old content when an item is refused.
    Options result;
    for (const DeviceOptions::Item& item : std::as_const(items)) {
        if (item.word == QLatin1String("file") || item.word == QLatin1String("trace")) {
            if (item.value.isEmpty()) {
                *problem = DeviceOptions::badValue(item);
                return false;
            }
            (item.word == QLatin1String("file") ? result.file : result.tracePath) = item.value;
        } else if (item.word == QLatin1String("volume")) {
            bool ok = false;
            const int volume = item.value.toInt(&ok);
            // 0 and 100 are both accepted; 101, "80%" and an empty value are refused.
            if (!ok || volume < 0 || volume > 100) {
                *problem = DeviceOptions::badValue(item);
                return false;
            }
            result.volume = volume;
        } else {
            *problem = DeviceOptions::unknownWord(item);
            return false;
        }
    }
    *options = result;
    return true;
}

SoundBellDevice::SoundBellDevice(qint16 port, const QString& optionText)
    : m_port(port)
    , m_optionText(optionText)
{
    m_outputPoll.setObjectName(QStringLiteral("SoundOutputPoll"));
    // The timer is also the context object, so the connection ends with it.
    QObject::connect(&m_outputPoll, &IntervalTimer::timeout, &m_outputPoll,
                     [this] { setCd(BellPlayer::outputStillPresent()); });
}

SoundBellDevice::~SoundBellDevice()
{
    // Has to happen in this destructor, while m_player and m_outputPoll still exist.
    close();
}

SerialBackend::OpenResult SoundBellDevice::open()
{
    const QString port = SerialLine::portName(m_port);
    QString problem;
    // Parsed here and not in the constructor, so that a bad option text comes back as a failed
    // open with its reason.
    if (!parseOptions(m_optionText, &m_options, &problem)) {
        return { SerialLine::OpenError::Other,
                 QStringLiteral("إعداد جرس السماعات على المنفذ %1 غير صحيح: %2").arg(port, problem) };
    }
    if (!openTrace(m_options.tracePath)) {
        return { SerialLine::OpenError::Other,
                 QStringLiteral("تعذر فتح ملف التتبع %1 لجرس السماعات على المنفذ %2: %3")
                     .arg(m_options.tracePath, port, traceError()) };
    }
    // The file option goes before the SoundFile setting. A sound file with a problem does not fail
    // the open; note() passes the problem on.
    m_player.setSound(BellSound::forFile(m_options.file.isEmpty() ? Settings::readKeepingLastGood(Settings::SoundFile)
                                                                  : m_options.file));
    m_player.setVolume(m_options.volume);
    // A missing output does not fail the open either: the port opens, and the poll started next
    // raises carrier detect once an output is there.
    opened(BellPlayer::prepare());
    m_outputPoll.setInterval(OutputPollMilliseconds);
    return {};
}

QString SoundBellDevice::note() const
{
    // Why the speakers are silent, when the machine has a card that cannot play the bell now.
    const QString output = cd() ? QString() : BellPlayer::outputProblem();
    const QString& file = m_player.sound()->problem();
    if (output.isEmpty() || file.isEmpty())
        return file + output;
    // Both texts have something to say here. Above, at least one is empty, so joining them gives
    // the other one alone, or nothing.
    return file + QStringLiteral("؛ ") + output;
}

QByteArray SoundBellDevice::probeAnswer() const
{
    return QByteArray(1, LinkTest::AnswerChar);
}

bool SoundBellDevice::startCharacter()
{
    // Without an output, or refused by it, the ring waits: a start character tries again once
    // the output is back (the poll sees it), not on every one of them.
    if (!cd())
        return false;
    if (!m_player.start()) {
        // Turns away the start characters that follow at the check above, until a poll finds an
        // output present and sets carrier detect again.
        setCd(false);
        return false;
    }
    // Written only after the player has started, so a refused ring leaves no SOUND line in the
    // trace.
    trace(m_player.playsFile() ? QStringLiteral("SOUND file") : QStringLiteral("SOUND built-in"));
    return true;
}

void SoundBellDevice::closing()
{
    m_player.stop();
    // A poll left running would go on changing carrier detect on a closed device.
    m_outputPoll.setInterval(0);
}
