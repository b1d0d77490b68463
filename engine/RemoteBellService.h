#pragma once

#include "engine/BellServiceView.h"

#include <QHash>
#include <QJsonObject>

class IntervalTimer;
class QLocalSocket;

// The system's bell service as the desktop program sees it: the windows show what it reports
// and pass it what the user does, over the service's channel (ServiceFaceProtocol), and this
// process rings nothing. Nothing here waits for the service: what it answers comes as events, a
// refusal through commandRefused(). A service that goes away (restarted, stopped by an
// administrator) is said in the notes and looked for again every ReconnectMilliseconds; once
// found, what it is doing is shown again.
class RemoteBellService : public BellServiceView
{
    Q_OBJECT

public:
    static constexpr int ConnectMilliseconds = 1000;
    static constexpr int ReconnectMilliseconds = 2000;

    explicit RemoteBellService(QObject* parent = nullptr);
    ~RemoteBellService() override;

    // Connects to the service's channel; false when no service listens there.
    bool attach();
    // Whether the service's state has been read since the last connection.
    bool hasState() const { return !m_hello.isEmpty(); }

    void run() override;
    void stop() override;
    QString ringNow(const QString& message) override;
    void closeRing() override;

    bool isTicking() const override;
    QString nextBellTime() const override;
    QString portProblem() const override;
    bool bellIsSpeakers() const override;
    QString soundProblem() const override;
    QString clockProblem() const override;
    QString settingsProblem() const override;
    QString timetableProblem() const override;
    QString takeDowntimeNote() override { return {}; }
    bool ringsElsewhere() const override { return true; }
    bool mayControl() const override { return m_mayControl; }
    QString serviceProblem() const override { return m_serviceProblem; }
    bool isWatching() const;

    // The notes' text while the service cannot be reached.
    static QString lostText();

private:
    // Sends a command; false when the service cannot be reached.
    bool command(const QString& kind, QJsonObject fields = {});
    void readLines();
    void handle(const QJsonObject& line);
    // What a timer window opened now must see at once.
    void replay();
    void lost();
    void setServiceProblem(const QString& problem);
    QString stateText(const char* key) const;

    QLocalSocket* m_socket;
    IntervalTimer* m_reconnect;
    QJsonObject m_state;
    // The service's state as it said it at the connection, kept up to date by its events.
    QJsonObject m_hello;
    bool m_mayControl = false;
    // A Run asked before the service's state was read: carried out once it is.
    bool m_runWaiting = false;
    int m_lastId = 0;
    // The commands sent and not yet answered, by id.
    QHash<int, QString> m_unanswered;
    QString m_serviceProblem;
};
