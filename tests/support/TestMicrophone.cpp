/*
 * Loads a microphone into the sound server through pactl and takes it out again. The constructor
 * keeps the module index that pactl prints; an empty index means that no microphone came up, and
 * both seenBy() and the destructor go by it. The noisy kind also needs a pacat process, which must
 * run as long as the source does.
 */
#include "tests/support/TestMicrophone.h"

#include <QDeadlineTimer>
#include <QTest>

#include <optional>

// Single words, since they go unquoted into module arguments, where a space would end the value.
const QString TestMicrophone::SilentDescription = QStringLiteral("SilentMicrophone");
const QString TestMicrophone::NoiseDescription = QStringLiteral("NoiseMicrophone");

namespace {
// What pactl printed; nothing when it failed.
std::optional<QString> pactl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    // Also false when pactl could not be started, so a missing tool counts as a refusal.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}
} // namespace

TestMicrophone::TestMicrophone(Hears hears)
    : m_hears(hears)
    , m_description(hears == Hears::Nothing ? SilentDescription : NoiseDescription)
{
    if (hears == Hears::Nothing) {
        m_module = pactl({ QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                           QStringLiteral("source_name=silent"), QStringLiteral("description=") + m_description })
                       .value_or(QString());
        return;
    }
    // Played in real time by the sink for as long as the microphone lives.
    m_noise.setStandardInputFile(QStringLiteral("/dev/urandom"));
    // Random bytes read as 16-bit samples are white noise, and the input never ends, so pacat
    // plays until it is killed.
    m_noise.start(QStringLiteral("pacat"),
                  { QStringLiteral("--playback"), QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                    QStringLiteral("--rate=48000"), QStringLiteral("--channels=1"),
                    QStringLiteral("--device=") + qEnvironmentVariable("SOUND_SINK", QStringLiteral("bell")) });
    // m_module stays empty here, so isPresent() is false and the destructor unloads nothing.
    if (!m_noise.waitForStarted(10000))
        return;
    m_module
        = pactl({ QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                  QStringLiteral("source_name=noise"),
                  QStringLiteral("master=") + qEnvironmentVariable("SOUND_MONITOR", QStringLiteral("bell.monitor")),
                  QStringLiteral("source_properties=device.description=") + m_description })
              .value_or(QString());
}

TestMicrophone::~TestMicrophone()
{
    if (!m_module.isEmpty())
        pactl({ QStringLiteral("unload-module"), m_module });
    if (m_noise.state() != QProcess::NotRunning) {
        m_noise.kill();
        m_noise.waitForFinished(10000);
    }
}

bool TestMicrophone::seenBy(const std::function<QString()>& microphone, int milliseconds) const
{
    if (!isPresent())
        return false;
    const QDeadlineTimer deadline(milliseconds);
    // qWait runs the event loop between questions, so news of the device can be delivered.
    while (microphone() != m_description && !deadline.hasExpired())
        QTest::qWait(20);
    return microphone() == m_description;
}
