/*
 * Runs parec as a child process and gathers its raw output in one growing buffer, which the level
 * checks read as 16-bit samples. take() fills the buffer both on the ready signal and at each
 * samples() call, so positions stay valid as the recording grows. The static functions are
 * separate from a recording: they run pactl or bash and wait for the exit code.
 */
#include "tests/support/SoundRecorder.h"

#include <QProcess>
#include <QThread>
#include <QtGlobal>

#include <cstdlib>

namespace {
bool pactl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    // A program that cannot be started, crashes, exits non-zero or takes over ten seconds counts
    // as failure.
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString environment(const char* name, const char* fallback)
{
    const QString value = qEnvironmentVariable(name);
    // A variable that is set but empty also gets the fallback.
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}
} // namespace

SoundRecorder::SoundRecorder(QObject* parent)
    : QObject(parent)
{
    connect(&m_parec, &QProcess::readyReadStandardOutput, this, &SoundRecorder::take);
}

SoundRecorder::~SoundRecorder()
{
    if (m_parec.state() != QProcess::NotRunning) {
        m_parec.kill();
        m_parec.waitForFinished(5000);
    }
}

bool SoundRecorder::start()
{
    // Raw s16le mono output has no header and one channel, which lets soundFrom() index the buffer
    // directly as qint16.
    m_parec.start(QStringLiteral("parec"),
                  { QStringLiteral("--device=") + environment("SOUND_MONITOR", "bell.monitor"), QStringLiteral("--raw"),
                    QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(SampleRate),
                    QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=5") });
    if (!m_parec.waitForStarted(10000)) {
        m_error = m_parec.errorString();
        return false;
    }
    return true;
}

void SoundRecorder::take()
{
    m_data.append(m_parec.readAllStandardOutput());
}

qsizetype SoundRecorder::samples()
{
    take();
    // Rounds down, so half a sample at the end of the buffer waits for its other byte.
    return m_data.size() / qsizetype(sizeof(qint16));
}

bool SoundRecorder::soundFrom(qsizetype from)
{
    // Must come before constData(), because samples() may append and move the buffer.
    const qsizetype end = samples();
    const auto* data = reinterpret_cast<const qint16*>(m_data.constData());
    for (qsizetype i = qMax<qsizetype>(0, from); i < end; ++i) {
        // The sign does not matter: -1200 counts as sound, while exactly 1000 does not.
        if (std::abs(data[i]) > Level)
            return true;
    }
    return false;
}

bool SoundRecorder::silentAtEnd(qsizetype count)
{
    const qsizetype end = samples();
    // A recording shorter than the count is not taken for silence: 4800 samples need at least 0.1
    // s recorded.
    return end >= count && !soundFrom(end - count);
}

bool SoundRecorder::removeSink()
{
    return pactl({ QStringLiteral("unload-module"), QStringLiteral("module-null-sink") });
}

bool SoundRecorder::endServer()
{
    if (!pactl({ QStringLiteral("exit") }))
        return false;
    // Gone once it no longer answers.
    for (int tries = 0; tries < 100; ++tries) {
        if (!pactl({ QStringLiteral("info") }))
            return true;
        QThread::msleep(50);
    }
    return false;
}

bool SoundRecorder::startServerAgain()
{
    QProcess bash;
    // Bash expands the two variables from the inherited environment, and the start function exists
    // only once the script is sourced.
    bash.start(QStringLiteral("bash"),
               { QStringLiteral("-c"),
                 QStringLiteral("source \"$SOUND_SERVER_SCRIPT\" && start_sound_server \"$SOUND_SERVER_FOLDER\"") });
    return bash.waitForFinished(30000) && bash.exitStatus() == QProcess::NormalExit && bash.exitCode() == 0;
}

bool SoundRecorder::restoreSink()
{
    QStringList arguments { QStringLiteral("load-module"), QStringLiteral("module-null-sink") };
    // Each key=value pair has to be an argument of its own; the default text gives four.
    arguments += environment("SOUND_SINK_MODULE_ARGS", "sink_name=bell rate=48000 channels=1 format=s16le")
                     .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return pactl(arguments);
}
