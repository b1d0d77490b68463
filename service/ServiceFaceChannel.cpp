/*
 * Puts the bell service on a local socket so that other programs can follow it and, where their
 * account allows, control it. Service signals become JSON events, one per line, broadcast to the
 * connected programs; lines coming back are parsed, carried out on the service and answered. Each
 * message sent also carries a fresh snapshot of the service's state, so a receiver need not piece
 * it together from earlier events. The last day plan, list, link-test outcome and carrier text are
 * kept here, because a program that connects later gets them in its greeting.
 */
#include "service/ServiceFaceChannel.h"

#include "engine/BellService.h"
#include "engine/RingNowChannel.h"
#include "engine/RingNowProtocol.h"
#include "engine/ServiceFaceProtocol.h"
#include "schedule/AppError.h"

#include <QJsonArray>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
// The kind goes in last, so it replaces a field that happens to use the same key.
QJsonObject faceEvent(const QString& kind, QJsonObject fields = {})
{
    fields.insert(ServiceFaceProtocol::Kind, kind);
    return fields;
}
} // namespace

ServiceFaceChannel::ServiceFaceChannel(BellService& service, QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_server(new QLocalServer(this))
    , m_carrier(BellService::CarrierUnknown)
{
    // Has to come before listen(): the options set the access rights of the socket as it is
    // created, for the service's own user and its group.
    m_server->setSocketOptions(QLocalServer::UserAccessOption | QLocalServer::GroupAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &ServiceFaceChannel::accept);

    // Builds converters for signals that carry a single text. For noTimes with the text "x", the
    // result is an event of kind "noTimes" whose field "message" is "x".
    const auto text = [](const QString& kind, const QString& key) {
        return [kind, key](const QString& value) { return faceEvent(kind, { { key, value } }); };
    };
    // The tick comes once a second: with no program connected nothing is built for it.
    const auto relay = [this](auto signal, auto toEvent) {
        // `toEvent` is captured by copy, since it is called long after relay() has returned. The
        // variadic lambda lets one helper serve signals with no values, such as ringStarted, and
        // with two, such as bellPassed.
        connect(&m_service, signal, this, [this, toEvent](const auto&... values) {
            if (!m_faces.isEmpty())
                broadcast(toEvent(values...));
        });
    };
    // This signal and the next three bypass relay(): their values must be stored even while nobody
    // is connected, or hello() would greet the next program with outdated ones.
    connect(&m_service, &BellServiceView::dayPlanned, this, [this](const DayPlan& plan) {
        m_plan = plan;
        broadcast(
            faceEvent(QStringLiteral("dayPlanned"), { { QStringLiteral("plan"), ServiceFaceProtocol::toJson(plan) } }));
    });
    connect(&m_service, &BellServiceView::listFilled, this, [this](const QStringList& items) {
        m_list = items;
        broadcast(faceEvent(QStringLiteral("listFilled"),
                            { { QStringLiteral("items"), QJsonArray::fromStringList(items) } }));
    });
    connect(&m_service, &BellServiceView::linkTestReported, this, [this](LinkTest::Outcome outcome) {
        // Kept and sent as the enumerator's number, so renumbering LinkTest::Outcome changes what
        // connected programs read. The same holds for the pass reason in bellPassed.
        m_linkOutcome = static_cast<int>(outcome);
        broadcast(faceEvent(QStringLiteral("linkTest"), { { QStringLiteral("outcome"), m_linkOutcome } }));
    });
    connect(&m_service, &BellServiceView::carrierIndicatorChanged, this, [this](const QString& indicator) {
        m_carrier = indicator;
        broadcast(faceEvent(QStringLiteral("carrier"), { { QStringLiteral("indicator"), indicator } }));
    });
    relay(&BellServiceView::noTimes, text(QStringLiteral("noTimes"), QStringLiteral("message")));
    relay(&BellServiceView::recordsetClosed, [] { return faceEvent(QStringLiteral("recordsetClosed")); });
    relay(&BellServiceView::ticked, [](const QDateTime& now) {
        return faceEvent(QStringLiteral("ticked"), { { QStringLiteral("now"), now.toString(Qt::ISODateWithMs) } });
    });
    relay(&BellServiceView::bellPassed, [](const Bell& bell, BellEngine::PassReason reason) {
        return faceEvent(QStringLiteral("bellPassed"),
                         { { QStringLiteral("bell"), ServiceFaceProtocol::toJson(bell) },
                           { QStringLiteral("reason"), static_cast<int>(reason) } });
    });
    relay(&BellServiceView::settingsProblemChanged, text(QStringLiteral("settingsProblem"), QStringLiteral("problem")));
    relay(&BellServiceView::timetableProblemChanged,
          text(QStringLiteral("timetableProblem"), QStringLiteral("problem")));
    relay(&BellServiceView::soundProblemChanged, text(QStringLiteral("soundProblem"), QStringLiteral("problem")));
    relay(&BellServiceView::clockProblemChanged, text(QStringLiteral("clockProblem"), QStringLiteral("problem")));
    relay(&BellServiceView::journalProblem, text(QStringLiteral("journalProblem"), QStringLiteral("problem")));
    relay(&BellServiceView::bellHandedOver, [](const Bell& bell) {
        return faceEvent(QStringLiteral("handedOver"),
                         { { QStringLiteral("bell"), ServiceFaceProtocol::toJson(bell) } });
    });
    relay(&BellServiceView::ringStarted, [] { return faceEvent(QStringLiteral("ringStarted")); });
    relay(&BellServiceView::ringEnded, [] { return faceEvent(QStringLiteral("ringEnded")); });
    relay(&BellServiceView::filePlaying, [](const QString& name, qint64 milliseconds) {
        return faceEvent(QStringLiteral("filePlaying"),
                         { { QStringLiteral("name"), name }, { QStringLiteral("milliseconds"), milliseconds } });
    });
    relay(&BellServiceView::fileEnded, [] { return faceEvent(QStringLiteral("fileEnded")); });
    relay(&BellServiceView::bellEnded, [](const RingOutcome& outcome) {
        return faceEvent(QStringLiteral("bellEnded"),
                         { { QStringLiteral("outcome"), ServiceFaceProtocol::toJson(outcome) } });
    });
    relay(&BellServiceView::bellTakenBack, [](const RingOutcome& outcome) {
        return faceEvent(QStringLiteral("takenBack"),
                         { { QStringLiteral("outcome"), ServiceFaceProtocol::toJson(outcome) } });
    });
}

ServiceFaceChannel::~ServiceFaceChannel() = default;

// On failure `problem` gets the server's text and must not be null; on success it is left
// untouched.
bool ServiceFaceChannel::listen(QString* problem)
{
    // A socket file left behind by a process that ended abruptly would make listen() fail with the
    // address in use.
    QLocalServer::removeServer(ServiceFaceProtocol::socketPath());
    if (m_server->listen(ServiceFaceProtocol::socketPath()))
        return true;
    *problem = m_server->errorString();
    return false;
}

void ServiceFaceChannel::accept()
{
    // One newConnection signal may stand for several waiting connections, so the queue is emptied
    // each time.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A connection over the limit is dropped before it is registered: it gets no greeting and
        // its input is never read.
        if (m_faces.size() >= MostConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The right to control is settled once, from the peer of the socket, and holds for the
        // whole connection.
        const Face face { socket, RingNowChannel::peerAllowed(socket->socketDescriptor()) };
        m_faces.append(face);
        connect(socket, &QObject::destroyed, this,
                [this, socket] { m_faces.removeIf([socket](const Face& known) { return known.socket == socket; }); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        // Sent before control returns to the event loop, so the greeting comes ahead of any answer
        // to the program's commands.
        send(socket, hello(face));
    }
}

void ServiceFaceChannel::read(QLocalSocket* socket)
{
    const auto found
        = std::find_if(m_faces.cbegin(), m_faces.cend(), [socket](const Face& face) { return face.socket == socket; });
    if (found == m_faces.cend())
        return;
    // A copy, because carrying out a command can lead to changes in m_faces, which would leave the
    // iterator dangling.
    const Face face = *found;
    // An incomplete line stays in the socket's buffer until more bytes arrive and readyRead fires
    // again.
    while (socket->canReadLine())
        carryOut(face, ServiceFaceProtocol::parse(socket->readLine(ServiceFaceProtocol::LongestLine)));
    // A peer that sends no end of line within the bound is not a program of ours.
    if (socket->bytesAvailable() > ServiceFaceProtocol::LongestLine)
        socket->abort();
}

// Every command is answered under the Id it came with; an empty refusal means it was accepted.
// Permission is checked before the kind, so an account without the right gets the same refusal
// whatever it asks.
void ServiceFaceChannel::carryOut(const Face& face, const QJsonObject& command)
{
    const QString kind = command.value(ServiceFaceProtocol::Kind).toString();
    QString refusal;
    if (!face.mayControl) {
        refusal = QStringLiteral("هذا الحساب ليس من مجموعة %1، فلا يمكنه ايقاف خدمة الجرس ولا قرع الجرس.")
                      .arg(RingNowProtocol::StaffGroup);
    } else if (kind == QLatin1String("run")) {
        // The first load of a run may meet a timetable that cannot be read: said to the program,
        // and the service waits for the next Run.
        try {
            // Run while already watching, like stop while not watching, does nothing and is still
            // answered as accepted.
            if (!m_service.isWatching())
                m_service.run();
        } catch (const AppError& error) {
            // The error has to end here as text: this runs inside a slot, and Qt does not support
            // exceptions passing through its event loop.
            refusal = QStringLiteral("خطأ رقم %1\n%2").arg(error.number()).arg(error.description());
            if (!error.detail().isEmpty())
                refusal += QStringLiteral("\n\n") + error.detail();
        }
    } else if (kind == QLatin1String("stop")) {
        if (m_service.isWatching())
            m_service.stop();
    } else if (kind == QLatin1String("ring")) {
        const QString message = RingNowProtocol::cleaned(command.value(QStringLiteral("message")).toString());
        // The length is measured on the cleaned message, not on what was sent. ringNow() returns
        // its own refusal text, which goes back unchanged.
        refusal = message.size() > RingNowProtocol::MessageLength ? RingNowProtocol::messageTooLong()
                                                                  : m_service.ringNow(message);
    } else if (kind == QLatin1String("close")) {
        m_service.closeRing();
    } else {
        refusal = QStringLiteral("طلب غير معروف.");
    }
    // Events the service emits during the command are written first, so a program may see the
    // effect of its command before the answer to it.
    if (face.socket)
        send(face.socket,
             faceEvent(QStringLiteral("answer"),
                       { { ServiceFaceProtocol::Id, command.value(ServiceFaceProtocol::Id) },
                         { QStringLiteral("refusal"), refusal } }));
    // Emitted for refused commands too, and also when there is no socket left to answer.
    Q_EMIT commandCarriedOut();
}

// Read from the service at the moment of sending, never cached, so it reflects what the command or
// signal has already changed.
QJsonObject ServiceFaceChannel::state() const
{
    return { { QStringLiteral("watching"), m_service.isWatching() },
             { QStringLiteral("ticking"), m_service.isTicking() },
             { QStringLiteral("next"), m_service.nextBellTime() },
             { QStringLiteral("portProblem"), m_service.portProblem() },
             { QStringLiteral("speakers"), m_service.bellIsSpeakers() },
             { QStringLiteral("soundProblem"), m_service.soundProblem() },
             { QStringLiteral("clockProblem"), m_service.clockProblem() },
             { QStringLiteral("settingsProblem"), m_service.settingsProblem() },
             { QStringLiteral("timetableProblem"), m_service.timetableProblem() } };
}

QJsonObject ServiceFaceChannel::hello(const Face& face) const
{
    QJsonObject fields { { QStringLiteral("mayControl"), face.mayControl },
                         { QStringLiteral("plan"), ServiceFaceProtocol::toJson(m_plan) },
                         { QStringLiteral("items"), QJsonArray::fromStringList(m_list) },
                         { QStringLiteral("linkOutcome"), m_linkOutcome },
                         { QStringLiteral("carrier"), m_carrier } };
    // Without a bell in progress these three fields are left out altogether; the receiver tells
    // the cases apart by their absence.
    if (m_service.bellInProgress().isValid()) {
        fields.insert(QStringLiteral("bell"), ServiceFaceProtocol::toJson(m_service.bellInProgress()));
        // A program that connects in the middle of the rings counts on from those already rung.
        fields.insert(QStringLiteral("ringsDone"), m_service.ringsDone());
        fields.insert(QStringLiteral("ringSounds"), m_service.ringSounds());
    }
    // A program that connects while the bell's file plays counts down from what is left of it.
    if (m_service.filePlays())
        fields.insert(QStringLiteral("filePlaying"),
                      QJsonObject { { QStringLiteral("name"), m_service.fileInPlay() },
                                    { QStringLiteral("milliseconds"), m_service.fileMillisecondsLeft() } });
    return faceEvent(QStringLiteral("hello"), fields);
}

// Writes to one program only: its greeting and its answers. `event` is taken by value so the state
// can be added without touching the caller's object.
void ServiceFaceChannel::send(QLocalSocket* socket, QJsonObject event)
{
    event.insert(QStringLiteral("state"), state());
    socket->write(ServiceFaceProtocol::line(event));
}

// The state is read and the line built once, so all programs get identical bytes, whether or not
// they may control the service.
void ServiceFaceChannel::broadcast(QJsonObject event)
{
    if (m_faces.isEmpty())
        return;
    event.insert(QStringLiteral("state"), state());
    const QByteArray line = ServiceFaceProtocol::line(event);
    // as_const keeps the loop from detaching the implicitly shared container, which would copy it.
    for (const Face& face : std::as_const(m_faces))
        face.socket->write(line);
}
