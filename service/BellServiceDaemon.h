#pragma once

#include "engine/LinkTest.h"

#include <QObject>
#include <QString>

#include <memory>

class AppError;
class BellService;
class IntervalTimer;
class ServiceFaceChannel;

// The bell service with no window, as the system starts it at boot: it takes the machine's
// ringer lock, reads the same settings and timetable as the desktop program, silences the bell,
// reports the bells missed while nothing rang, and watches. The service manager learns that it
// is ready once the first load and link test are done, sees the next bell and the link test in
// its status line, and is fed its watchdog while the tick keeps time.
//
// A failed link test is tried again every LinkTestRetryMilliseconds, for nobody is at a window
// to press Run. What ends the service for good (finished()) is said on standard error, which the
// system journal keeps.
class BellServiceDaemon : public QObject
{
    Q_OBJECT

public:
    // What start() gives when the service watches.
    static constexpr int Watching = -1;
    // Exit statuses (sysexits.h), so that the unit and an admin can tell them apart.
    static constexpr int Failed = 1;
    static constexpr int AnotherRinger = 75; // EX_TEMPFAIL: the desktop program rings meanwhile
    static constexpr int NotSetUp = 78; // EX_CONFIG: the settings were never made
    static constexpr int LinkTestRetryMilliseconds = 5 * 60 * 1000;

    explicit BellServiceDaemon(QObject* parent = nullptr);
    ~BellServiceDaemon() override;

    // Starts watching (Watching), or says why it cannot and gives the exit status.
    int start();

    BellService& service() { return *m_service; }

Q_SIGNALS:
    // The service has ended: by a termination signal (0) or by an error it cannot go on from.
    void finished(int status);

private:
    static int refuse(int status, const QString& why);
    static QString errorText(const AppError& error);
    void reportLinkTest(LinkTest::Outcome outcome);
    void feedWatchdog();
    void updateStatus();
    QString currentStatus() const;

    std::unique_ptr<BellService> m_service;
    ServiceFaceChannel* m_faceChannel;
    IntervalTimer* m_watchdogFeed;
    IntervalTimer* m_linkTestRetry;
    qint64 m_watchdogMilliseconds = 0;
    qint64 m_lastTickMicroseconds = 0;
    bool m_ready = false;
    QString m_linkState;
    QString m_status;
};
