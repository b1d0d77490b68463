#include "tests/support/TestMicrophone.h"

#include <QProcess>

const QString TestMicrophone::SilentDescription = QStringLiteral("SilentMicrophone");
const QString TestMicrophone::HearingDescription = QStringLiteral("HearingMicrophone");

namespace {
QString pactl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}
} // namespace

TestMicrophone::TestMicrophone(Hears hears)
    : m_description(hears == Hears::Nothing ? SilentDescription : HearingDescription)
{
    m_module = hears == Hears::Nothing
        ? pactl({ QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                  QStringLiteral("source_name=silent"), QStringLiteral("description=") + m_description })
        : pactl({ QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                  QStringLiteral("source_name=hearing"),
                  QStringLiteral("master=") + qEnvironmentVariable("SOUND_MONITOR", QStringLiteral("bell.monitor")),
                  QStringLiteral("source_properties=device.description=") + m_description });
}

TestMicrophone::~TestMicrophone()
{
    if (!m_module.isEmpty())
        pactl({ QStringLiteral("unload-module"), m_module });
}
