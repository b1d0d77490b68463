#pragma once

#include <QString>

// What the service manager is told of the bell service (sd_notify): that it is ready, a status
// line for `systemctl status`, and the watchdog's feed. Outside systemd (no NOTIFY_SOCKET in the
// environment) every call does nothing.
class SystemdNotifier
{
public:
    static void ready(const QString& status);
    static void status(const QString& status);
    static void feedWatchdog();
    // The watchdog's period in milliseconds; 0 when nothing watches the service.
    static qint64 watchdogMilliseconds();
};
