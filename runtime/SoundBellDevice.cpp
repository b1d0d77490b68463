/*
 * Rings the bell through the computer's sound output while acting toward the program like a bell
 * device on a serial port. open() parses the option text, opens the trace, loads the sound and
 * starts polling for an output, whose presence becomes CD. Lowering DTR after a raise arms the
 * device, the next '0' given to write() starts the player and raises CTS, and raising DTR ends
 * both. Probe characters are answered through m_input, which readAll() empties.
 */
#include "runtime/SoundBellDevice.h"

#include "runtime/BellSound.h"
#include "runtime/DeviceOptions.h"
#include "runtime/LinkTest.h"
#include "startup/Settings.h"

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
    // Filled apart from *options, so a refused text leaves the caller's options as they were. If a
    // word comes twice in items, the later value stands.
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
            // 0 and 100 are both accepted; 101, -1 and text that is not a whole number, such as
            // "5x", are refused.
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

// Keeps the option text unparsed; a mistake in it is reported by open().
SoundBellDevice::SoundBellDevice(qint16 port, const QString& optionText)
    : m_port(port)
    , m_optionText(optionText)
{
    m_outputPoll.setObjectName(QStringLiteral("SoundOutputPoll"));
    QObject::connect(&m_outputPoll, &IntervalTimer::timeout, &m_outputPoll,
                     [this] { setCd(BellPlayer::outputPresent()); });
}

SoundBellDevice::~SoundBellDevice()
{
    close();
}

SerialBackend::OpenResult SoundBellDevice::open()
{
    const QString port = SerialLine::portName(m_port);
    QString problem;
    if (!parseOptions(m_optionText, &m_options, &problem)) {
        return { SerialLine::OpenError::Other,
                 QStringLiteral("إعداد جرس السماعات على المنفذ %1 غير صحيح: %2").arg(port, problem) };
    }
    // Comes before m_open is set, so a failure here leaves the device closed and close() returns
    // at once.
    if (!m_options.tracePath.isEmpty() && !m_trace.open(m_options.tracePath)) {
        return { SerialLine::OpenError::Other,
                 QStringLiteral("تعذر فتح ملف التتبع %1 لجرس السماعات على المنفذ %2: %3")
                     .arg(m_options.tracePath, port, m_trace.errorString()) };
    }
    // The port's own file option goes before the file chosen in the settings. A problem with the
    // sound does not fail the open; note() passes it on.
    m_player.setSound(
        BellSound::forFile(m_options.file.isEmpty() ? Settings::read(Settings::SoundFile) : m_options.file));
    m_player.setVolume(m_options.volume);
    m_open = true;
    trace(QStringLiteral("open"));
    setCd(BellPlayer::outputPresent());
    m_outputPoll.setInterval(OutputPollMilliseconds);
    return {};
}

void SoundBellDevice::close()
{
    if (!m_open)
        return;
    m_player.stop();
    m_outputPoll.setInterval(0);
    trace(QStringLiteral("close"));
    m_open = false;
    // Cleared directly and not through setCd() and setCts(), so closing adds no CD 0 or CTS 0 to
    // the trace and sends no notification.
    m_dtr = m_rts = m_cd = m_cts = m_armed = false;
    m_input.clear();
    m_trace.close();
}

void SoundBellDevice::setDtr(bool level)
{
    // A device just opened has DTR low, so lowering it first is no change and arms nothing; a
    // raise must come before.
    if (!m_open || level == m_dtr)
        return;
    m_dtr = level;
    trace(level ? QStringLiteral("DTR 1") : QStringLiteral("DTR 0"));
    if (level) {
        // Raising DTR ends a ring, or a ring start not confirmed yet.
        m_armed = false;
        m_player.stop();
        setCts(false);
    } else {
        m_armed = true;
    }
}

void SoundBellDevice::setRts(bool level)
{
    if (!m_open || level == m_rts)
        return;
    m_rts = level;
    trace(level ? QStringLiteral("RTS 1") : QStringLiteral("RTS 0"));
}

void SoundBellDevice::write(const QByteArray& data)
{
    if (!m_open)
        return;
    // With "000" after a pulse, the first '0' that gets the player started clears m_armed. The
    // later ones do nothing, because m_armed is tested before start() is called, so they cannot
    // restart the sound.
    for (const char byte : data) {
        m_trace.byte("TX", byte);
        if (byte == LinkTest::ProbeChar) {
            m_input.append(LinkTest::AnswerChar);
            m_trace.byte("RX", LinkTest::AnswerChar);
        } else if (byte == '0' && m_armed && m_player.start()) {
            // Not armed any more until the next pulse; without an output the next start
            // character tries again.
            m_armed = false;
            trace(m_player.playsFile() ? QStringLiteral("SOUND file") : QStringLiteral("SOUND built-in"));
            setCts(true);
        }
    }
}

QByteArray SoundBellDevice::readAll()
{
    QByteArray data;
    data.swap(m_input);
    return data;
}

QString SoundBellDevice::note() const
{
    return m_player.sound()->problem();
}

void SoundBellDevice::setCd(bool level)
{
    // The output poll repeats the same level at most ticks; stopping here keeps those out of the
    // trace and the notifications.
    if (level == m_cd)
        return;
    m_cd = level;
    trace(level ? QStringLiteral("CD 1") : QStringLiteral("CD 0"));
    notifyLinesChanged();
}

void SoundBellDevice::setCts(bool level)
{
    if (level == m_cts)
        return;
    m_cts = level;
    trace(level ? QStringLiteral("CTS 1") : QStringLiteral("CTS 0"));
    notifyLinesChanged();
}

void SoundBellDevice::trace(const QString& event)
{
    m_trace.event(event);
}
