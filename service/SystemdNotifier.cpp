#include "service/SystemdNotifier.h"

#include <systemd/sd-daemon.h>

namespace {
void notify(const QString& state)
{
    sd_notify(0, state.toUtf8().constData());
}

// The status is one line of the notification's own format: a line break would end it.
QString statusLine(const QString& status)
{
    QString line = status;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral("STATUS=") + line;
}
} // namespace

void SystemdNotifier::ready(const QString& status)
{
    notify(QStringLiteral("READY=1\n") + statusLine(status));
}

void SystemdNotifier::status(const QString& status)
{
    notify(statusLine(status));
}

void SystemdNotifier::feedWatchdog()
{
    notify(QStringLiteral("WATCHDOG=1"));
}

qint64 SystemdNotifier::watchdogMilliseconds()
{
    uint64_t microseconds = 0;
    return sd_watchdog_enabled(0, &microseconds) > 0 ? static_cast<qint64>(microseconds / 1000) : 0;
}
