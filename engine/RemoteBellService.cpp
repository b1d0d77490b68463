/*
 * Turns JSON lines read from a local socket into Qt signals, and the calls of the windows into
 * command lines on the same socket. Two objects hold what was heard: m_state, replaced whenever a
 * line carries a "state", answers the getters, while m_hello holds the greeting of the present
 * connection, patched by later lines. replay() emits signals from both, for a window that comes
 * late. attach() connects, but until handle() has seen a "hello" a run() is only remembered and
 * other lines only refresh m_state. A lost connection empties m_hello and leaves m_state as it
 * was.
 */
#include "engine/RemoteBellService.h"

#include "engine/ServiceFaceProtocol.h"
#include "settings/IntervalTimer.h"

#include <QJsonArray>
#include <QLocalSocket>

namespace {
// Anything but an array gives an empty list; an item that is not a string becomes an empty text,
// so the others keep their positions.
QStringList listFrom(const QJsonValue& items)
{
    QStringList list;
    for (const QJsonValue& item : items.toArray())
        list.append(item.toString());
    return list;
}
} // namespace

RemoteBellService::RemoteBellService(QObject* parent)
    : BellServiceView(parent)
    , m_socket(new QLocalSocket(this))
    , m_reconnect(new IntervalTimer(this))
{
    m_reconnect->setObjectName(QStringLiteral("ServiceReconnect"));
    connect(m_socket, &QLocalSocket::readyRead, this, &RemoteBellService::readLines);
    connect(m_socket, &QLocalSocket::disconnected, this, &RemoteBellService::lost);
    // A connection alone does not clear the service problem: handle() does that when the hello
    // arrives.
    connect(m_reconnect, &IntervalTimer::timeout, this, [this] {
        if (attach())
            m_reconnect->setInterval(0);
    });
}

RemoteBellService::~RemoteBellService()
{
    // The socket is a child, deleted by the QObject base when this class's members are already
    // gone: its closing must reach neither readLines() nor lost().
    disconnect(m_socket, nullptr, this, nullptr);
}

QString RemoteBellService::lostText()
{
    return QStringLiteral("لا يصل البرنامج الى خدمة الجرس في النظام، فلا يعرف ان كان الجرس يقرع، ويعيد "
                          "المحاولة كل لحظات. حالتها: systemctl status zorvat-bell-service");
}

bool RemoteBellService::attach()
{
    // Drops the former connection with its unread bytes, so half a line of it is not joined to the
    // new one. If it was still connected, this runs lost() first; if not, nothing else empties
    // m_hello, hence the next line. True means connected only: hasState() stays false until the
    // hello is read.
    m_socket->abort();
    m_hello = {};
    m_socket->connectToServer(ServiceFaceProtocol::socketPath());
    // A local socket is connected at once or refused: no wait on the service's loop.
    return m_socket->waitForConnected(ConnectMilliseconds);
}

void RemoteBellService::run()
{
    // Asked before isWatching(), because m_state may still be that of an earlier connection.
    if (!hasState()) {
        m_runWaiting = true;
        return;
    }
    // A service that watches already is only shown: a second start line and link test would
    // say nothing new.
    if (!isWatching()) {
        // The outcome of the link test before the stop is out of date: the new one follows.
        m_hello.insert(QStringLiteral("linkOutcome"), -1);
        command(QStringLiteral("run"));
    }
    // Runs without waiting for the answer to the command: it shows what is known now, and the
    // service's later lines correct it.
    replay();
}

void RemoteBellService::stop()
{
    // Otherwise a Run still waiting would be carried out at the next hello, after the user's stop.
    // The stop itself is not kept: without a connection nothing is sent, now or later.
    m_runWaiting = false;
    command(QStringLiteral("stop"));
}

QString RemoteBellService::ringNow(const QString& message)
{
    // An empty text means only that the request was written to the socket; a refusal by the
    // service comes later through commandRefused().
    return command(QStringLiteral("ring"), { { QStringLiteral("message"), message } }) ? QString() : lostText();
}

void RemoteBellService::closeRing()
{
    command(QStringLiteral("close"));
}

bool RemoteBellService::command(const QString& kind, QJsonObject fields)
{
    if (m_socket->state() != QLocalSocket::ConnectedState)
        return false;
    // Ids start at 1 and go on counting across connections, so a late answer is not taken for that
    // of a newer command.
    const int id = ++m_lastId;
    fields.insert(ServiceFaceProtocol::Kind, kind);
    fields.insert(ServiceFaceProtocol::Id, id);
    m_unanswered.insert(id, kind);
    m_socket->write(ServiceFaceProtocol::line(fields));
    return true;
}

void RemoteBellService::readLines()
{
    while (m_socket->canReadLine())
        handle(ServiceFaceProtocol::parse(m_socket->readLine(ServiceFaceProtocol::LongestLine)));
    // No whole line is left here, so this much unread data is one line past the bound. The abort
    // emits disconnected, and lost() then starts the search for the service again.
    if (m_socket->bytesAvailable() > ServiceFaceProtocol::LongestLine)
        m_socket->abort();
}

void RemoteBellService::handle(const QJsonObject& line)
{
    // Taken before the kind is looked at, so that a receiver of the signals below finds the
    // getters already up to date. A line of unknown kind still refreshes the state.
    if (line.contains(QStringLiteral("state")))
        m_state = line.value(QStringLiteral("state")).toObject();
    const QString kind = line.value(ServiceFaceProtocol::Kind).toString();
    const auto text = [&line](const char* key) { return line.value(QLatin1String(key)).toString(); };
    const auto object = [&line](const char* key) { return line.value(QLatin1String(key)).toObject(); };
    if (kind == QLatin1String("hello")) {
        // Must come before run() below: it makes hasState() true, without which run() would only
        // set m_runWaiting again.
        m_hello = line;
        if (const bool may = line.value(QStringLiteral("mayControl")).toBool(); may != m_mayControl) {
            m_mayControl = may;
            Q_EMIT mayControlChanged(may);
        }
        setServiceProblem({});
        // A window that waited for the service, or one open while it was away, sees it now.
        if (std::exchange(m_runWaiting, false))
            run();
        else
            replay();
        return;
    }
    // Until the service has said its state, nothing else it says can be placed.
    if (!hasState())
        return;
    if (kind == QLatin1String("answer")) {
        const QString refusal = text("refusal");
        // take() comes first so that an accepted command leaves the table too. An id not in it
        // gives an empty kind and is ignored: a line without an id reads as 0, which is never
        // given out.
        if (m_unanswered.take(line.value(ServiceFaceProtocol::Id).toInt()).isEmpty() || refusal.isEmpty())
            return;
        Q_EMIT commandRefused(refusal);
    } else if (kind == QLatin1String("dayPlanned")) {
        // Kept as well as signalled, here and in the next three kinds, so that a later replay()
        // shows the present value and not the one of the greeting.
        m_hello.insert(QStringLiteral("plan"), object("plan"));
        Q_EMIT dayPlanned(ServiceFaceProtocol::planFrom(object("plan")));
    } else if (kind == QLatin1String("listFilled")) {
        m_hello.insert(QStringLiteral("items"), line.value(QStringLiteral("items")));
        Q_EMIT listFilled(listFrom(line.value(QStringLiteral("items"))));
    } else if (kind == QLatin1String("linkTest")) {
        const int outcome = line.value(QStringLiteral("outcome")).toInt();
        m_hello.insert(QStringLiteral("linkOutcome"), outcome);
        Q_EMIT linkTestReported(static_cast<LinkTest::Outcome>(outcome));
    } else if (kind == QLatin1String("carrier")) {
        m_hello.insert(QStringLiteral("carrier"), text("indicator"));
        Q_EMIT carrierIndicatorChanged(text("indicator"));
    } else if (kind == QLatin1String("noTimes")) {
        Q_EMIT noTimes(text("message"));
    } else if (kind == QLatin1String("recordsetClosed")) {
        Q_EMIT recordsetClosed();
    } else if (kind == QLatin1String("ticked")) {
        Q_EMIT ticked(QDateTime::fromString(text("now"), Qt::ISODateWithMs));
    } else if (kind == QLatin1String("bellPassed")) {
        Q_EMIT bellPassed(ServiceFaceProtocol::bellFrom(object("bell")),
                          static_cast<BellEngine::PassReason>(line.value(QStringLiteral("reason")).toInt()));
    } else if (kind == QLatin1String("settingsProblem")) {
        // For this and the next three problems replay() reads the text from m_state, which this
        // field does not change.
        Q_EMIT settingsProblemChanged(text("problem"));
    } else if (kind == QLatin1String("timetableProblem")) {
        Q_EMIT timetableProblemChanged(text("problem"));
    } else if (kind == QLatin1String("soundProblem")) {
        Q_EMIT soundProblemChanged(text("problem"));
    } else if (kind == QLatin1String("clockProblem")) {
        Q_EMIT clockProblemChanged(text("problem"));
    } else if (kind == QLatin1String("journalProblem")) {
        Q_EMIT journalProblem(text("problem"));
    } else if (kind == QLatin1String("handedOver")) {
        Q_EMIT bellHandedOver(ServiceFaceProtocol::bellFrom(object("bell")));
    } else if (kind == QLatin1String("ringStarted")) {
        Q_EMIT ringStarted();
    } else if (kind == QLatin1String("ringEnded")) {
        Q_EMIT ringEnded();
    } else if (kind == QLatin1String("filePlaying")) {
        // Read as a double because toInt() gives 0 for a number beyond int, such as 3000000000.
        Q_EMIT filePlaying(text("name"), qint64(line.value(QStringLiteral("milliseconds")).toDouble()));
    } else if (kind == QLatin1String("fileEnded")) {
        Q_EMIT fileEnded();
    } else if (kind == QLatin1String("bellEnded")) {
        Q_EMIT bellEnded(ServiceFaceProtocol::outcomeFrom(object("outcome")));
    } else if (kind == QLatin1String("takenBack")) {
        Q_EMIT bellTakenBack(ServiceFaceProtocol::outcomeFrom(object("outcome")));
    }
}

void RemoteBellService::replay()
{
    Q_EMIT dayPlanned(ServiceFaceProtocol::planFrom(m_hello.value(QStringLiteral("plan")).toObject()));
    Q_EMIT listFilled(listFrom(m_hello.value(QStringLiteral("items"))));
    Q_EMIT carrierIndicatorChanged(m_hello.value(QStringLiteral("carrier")).toString());
    Q_EMIT soundProblemChanged(soundProblem());
    Q_EMIT clockProblemChanged(clockProblem());
    Q_EMIT settingsProblemChanged(settingsProblem());
    Q_EMIT timetableProblemChanged(timetableProblem());
    // A missing outcome and the -1 set by run() both mean that there is no result to show.
    const int outcome = m_hello.value(QStringLiteral("linkOutcome")).toInt(-1);
    if (outcome >= 0)
        Q_EMIT linkTestReported(static_cast<LinkTest::Outcome>(outcome));
    // A bell that rings as the window opens is shown as a bell handed over, once, with its file
    // and what is left of it when the file plays already.
    if (m_hello.contains(QStringLiteral("bell"))) {
        // take() removes the bell from m_hello, so a second run() on this connection does not hand
        // it over again.
        Q_EMIT bellHandedOver(ServiceFaceProtocol::bellFrom(m_hello.take(QStringLiteral("bell")).toObject()));
        // The rings already rung are counted as they were, and the bulb is lit only while one
        // still sounds.
        const int rings = m_hello.take(QStringLiteral("ringsDone")).toInt();
        const bool sounds = m_hello.take(QStringLiteral("ringSounds")).toBool();
        // With 3 rings done and one sounding, ringStarted() goes out three times and the bulb
        // stays lit; with none sounding, one ringEnded() follows. With 0 rings neither is sent.
        for (int ring = 0; ring < rings; ++ring)
            Q_EMIT ringStarted();
        if (rings > 0 && !sounds)
            Q_EMIT ringEnded();
        const QJsonObject file = m_hello.take(QStringLiteral("filePlaying")).toObject();
        if (!file.isEmpty())
            Q_EMIT filePlaying(file.value(QStringLiteral("name")).toString(),
                               qint64(file.value(QStringLiteral("milliseconds")).toDouble()));
    }
}

void RemoteBellService::lost()
{
    // From here run() waits for the next hello. m_runWaiting is left alone, so a Run asked earlier
    // survives the loss.
    m_hello = {};
    // Answers to these commands cannot come over a new connection.
    m_unanswered.clear();
    setServiceProblem(lostText());
    m_reconnect->setInterval(ReconnectMilliseconds);
}

void RemoteBellService::setServiceProblem(const QString& problem)
{
    // Repeated losses carry the same text and are signalled once; an empty text means the service
    // is reached.
    if (problem == m_serviceProblem)
        return;
    m_serviceProblem = problem;
    Q_EMIT serviceProblemChanged(problem);
}

// Empty when the key is missing or no state has come yet; while the service is away, the last text
// it reported.
QString RemoteBellService::stateText(const char* key) const
{
    return m_state.value(QLatin1String(key)).toString();
}

bool RemoteBellService::isWatching() const
{
    return m_state.value(QStringLiteral("watching")).toBool();
}

bool RemoteBellService::isTicking() const
{
    return m_state.value(QStringLiteral("ticking")).toBool();
}

QString RemoteBellService::nextBellTime() const
{
    return stateText("next");
}

QString RemoteBellService::portProblem() const
{
    return stateText("portProblem");
}

bool RemoteBellService::bellIsSpeakers() const
{
    return m_state.value(QStringLiteral("speakers")).toBool();
}

QString RemoteBellService::soundProblem() const
{
    return stateText("soundProblem");
}

QString RemoteBellService::clockProblem() const
{
    return stateText("clockProblem");
}

QString RemoteBellService::settingsProblem() const
{
    return stateText("settingsProblem");
}

QString RemoteBellService::timetableProblem() const
{
    return stateText("timetableProblem");
}
