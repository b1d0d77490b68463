/*
 * Carries one ring request over a local socket, blocking the caller while it connects, writes and
 * reads one reply line, whose first word chooses the Answer and whose remainder becomes the
 * reason.
 */
#include "engine/RingNowClient.h"

#include "engine/RingNowProtocol.h"

#include <QLocalSocket>

RingNowClient::Answer RingNowClient::request(const QString& message, QString* reason, int waitMilliseconds)
{
    QLocalSocket socket;
    socket.connectToServer(RingNowProtocol::socketPath());
    if (!socket.waitForConnected(waitMilliseconds)) {
        switch (socket.error()) {
        case QLocalSocket::ServerNotFoundError:
        case QLocalSocket::ConnectionRefusedError:
            return Answer::NotRunning;
        case QLocalSocket::SocketAccessError:
            return Answer::NoAccess;
        default:
            *reason = socket.errorString();
            return Answer::Failed;
        }
    }
    socket.write(RingNowProtocol::line(RingNowProtocol::RingWord, RingNowProtocol::cleaned(message)));
    QByteArray reply;
    // The wait starts afresh for each read, and a timeout or disconnect ends the loop with
    // whatever has come so far.
    while (!reply.contains('\n') && (socket.bytesAvailable() > 0 || socket.waitForReadyRead(waitMilliseconds)))
        reply += socket.readAll();
    // Without a newline the index is -1 and left() gives an empty array, so a reply cut short ends
    // as Failed, not as Rung.
    reply = reply.left(reply.indexOf('\n'));
    const int space = reply.indexOf(' ');
    const QByteArray word = space < 0 ? reply : reply.left(space);
    *reason = space < 0 ? QString() : QString::fromUtf8(reply.mid(space + 1));
    if (word == RingNowProtocol::RungWord)
        return Answer::Rung;
    if (word == RingNowProtocol::RefusedWord)
        return Answer::Refused;
    if (word == RingNowProtocol::DeniedWord)
        return Answer::Denied;
    if (reason->isEmpty())
        *reason = socket.errorString();
    return Answer::Failed;
}
