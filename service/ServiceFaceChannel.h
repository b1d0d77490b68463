#pragma once

#include "engine/LinkTest.h"
#include "schedule/DayPlan.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

class BellService;
class QLocalServer;
class QLocalSocket;

// The bell service's side of the channel to the desktop programs that show it
// (ServiceFaceProtocol's words): each program connected gets the state of the service, then
// every event, and may send Run, Stop, ring now and a close of the ring. The socket file allows
// only the service's account and the staff group, and every command is checked against the
// peer's credentials as the ring-now channel checks them, so an account outside the group
// neither stops the bells nor rings them.
class ServiceFaceChannel : public QObject
{
    Q_OBJECT

public:
    // Programs served at once; one more is closed at once.
    static constexpr int MostConnections = 8;

    explicit ServiceFaceChannel(BellService& service, QObject* parent = nullptr);
    ~ServiceFaceChannel() override;

    // Starts listening, in place of a socket file left by a service that ended without removing
    // it: call only while holding the ringer lock. False, with the reason, when it cannot.
    bool listen(QString* problem);
    int connectionCount() const { return static_cast<int>(m_faces.size()); }

Q_SIGNALS:
    // A program's command was carried out (the status line may have changed).
    void commandCarriedOut();

private:
    struct Face
    {
        QLocalSocket* socket = nullptr;
        bool mayControl = false;
    };

    void accept();
    void read(QLocalSocket* socket);
    void carryOut(const Face& face, const QJsonObject& command);
    void send(QLocalSocket* socket, QJsonObject event);
    // Sends `event` with the service's state to every program connected.
    void broadcast(QJsonObject event);
    QJsonObject state() const;
    QJsonObject hello(const Face& face) const;

    BellService& m_service;
    QLocalServer* m_server;
    QList<Face> m_faces;
    // What a program that connects later must see: the day's plan and list, and the last link
    // test's outcome (-1 before the first).
    DayPlan m_plan;
    QStringList m_list;
    int m_linkOutcome = -1;
    QString m_carrier;
};
