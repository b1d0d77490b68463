#include "engine/RingNowChannel.h"

#include "engine/RingNowProtocol.h"
#include "settings/IntervalTimer.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <grp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace {
QPointer<QObject> receiverOwner;
RingNowChannel::Receiver receiver;
RingNowChannel::PeerReader peerReader;
RingNowChannel::StaffGroupReader staffGroupReader;

std::optional<RingNowChannel::Peer> kernelPeer(qintptr descriptor)
{
    ucred credentials {};
    socklen_t size = sizeof credentials;
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    RingNowChannel::Peer peer;
    peer.uid = credentials.uid;
    peer.gid = credentials.gid;
    // The peer's own supplementary groups, as they were when it connected.
    std::vector<gid_t> groups(64);
    socklen_t bytes = static_cast<socklen_t>(groups.size() * sizeof(gid_t));
    const auto readGroups = [&] {
        return getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERGROUPS, groups.data(), &bytes) == 0;
    };
    bool read = readGroups();
    if (!read && errno == ERANGE) {
        groups.resize(bytes / sizeof(gid_t));
        read = readGroups();
    }
    // Without them only the peer's own group counts.
    if (!read)
        bytes = 0;
    for (size_t i = 0; i < bytes / sizeof(gid_t) && i < groups.size(); ++i)
        peer.groups.append(groups[i]);
    return peer;
}
} // namespace

bool RingNowChannel::allows(const Peer& peer, uid_t self, std::optional<gid_t> staffGroup)
{
    if (peer.uid == 0 || peer.uid == self)
        return true;
    return staffGroup && (peer.gid == *staffGroup || peer.groups.contains(*staffGroup));
}

std::optional<gid_t> RingNowChannel::staffGroupId()
{
    group entry {};
    group* found = nullptr;
    std::vector<char> buffer(16384);
    if (getgrnam_r(RingNowProtocol::StaffGroup.toLocal8Bit().constData(), &entry, buffer.data(), buffer.size(), &found)
            != 0
        || !found)
        return std::nullopt;
    return found->gr_gid;
}

bool RingNowChannel::peerAllowed(qintptr descriptor)
{
    const std::optional<Peer> peer = peerReader ? peerReader(descriptor) : kernelPeer(descriptor);
    return peer && allows(*peer, geteuid(), staffGroupReader ? staffGroupReader() : staffGroupId());
}

RingNowChannel::RingNowChannel(QObject* parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
    // The socket file is made in a private folder, given these rights and only then moved into
    // place, so no one else can reach it even for a moment.
    m_server->setSocketOptions(QLocalServer::UserAccessOption | QLocalServer::GroupAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &RingNowChannel::accept);
}

RingNowChannel::~RingNowChannel() = default;

bool RingNowChannel::listen(QString* problem)
{
    QLocalServer::removeServer(RingNowProtocol::socketPath());
    if (m_server->listen(RingNowProtocol::socketPath()))
        return true;
    *problem = m_server->errorString();
    return false;
}

bool RingNowChannel::isListening() const
{
    return m_server->isListening();
}

void RingNowChannel::setReceiver(QObject* owner, Receiver ringNow)
{
    receiverOwner = owner;
    receiver = std::move(ringNow);
}

void RingNowChannel::setPeerReader(PeerReader reader)
{
    peerReader = std::move(reader);
}

void RingNowChannel::setStaffGroupReader(StaffGroupReader reader)
{
    staffGroupReader = std::move(reader);
}

void RingNowChannel::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (m_openConnections >= MostConnections) {
            refuseAtOnce(socket);
            continue;
        }
        ++m_openConnections;
        connect(socket, &QObject::destroyed, this, [this] { --m_openConnections; });
        // Decided from the credentials the peer had when it connected, but said only once its
        // request is read: a close with the request unread resets the connection, and the peer
        // loses the answer with it.
        const bool allowed = peerAllowed(socket->socketDescriptor());
        auto* deadline = new IntervalTimer(socket);
        deadline->setObjectName(QStringLiteral("RingNowRequestWait"));
        connect(deadline, &IntervalTimer::timeout, this, [this, socket, allowed] { answer(socket, allowed, true); });
        deadline->setInterval(RequestWaitMilliseconds);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, allowed] { answer(socket, allowed, false); });
        answer(socket, allowed, false);
    }
}

void RingNowChannel::answer(QLocalSocket* socket, bool allowed, bool timeUp)
{
    if (!timeUp && !socket->canReadLine() && socket->bytesAvailable() <= RingNowProtocol::LongestRequest)
        return;
    // One request per connection, answered now: nothing that comes while the kernel's bytes are
    // read below answers it a second time, and a longer one is not read to its end.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    // What the kernel holds counts too: a busy program may see its wait end before it has read a
    // request that came in time.
    if (timeUp)
        socket->waitForReadyRead(0);
    QByteArray reply;
    if (!allowed) {
        reply = RingNowProtocol::line(
            RingNowProtocol::DeniedWord,
            QStringLiteral("هذا الحساب ليس من مجموعة %1، فلا يمكنه قرع الجرس.").arg(RingNowProtocol::StaffGroup));
    } else {
        const QString refusal = refusalOf(socket);
        reply = refusal.isEmpty() ? RingNowProtocol::line(RingNowProtocol::RungWord)
                                  : RingNowProtocol::line(RingNowProtocol::RefusedWord, refusal);
    }
    socket->write(reply);
    end(socket);
}

QString RingNowChannel::refusalOf(QLocalSocket* socket) const
{
    QByteArray request = socket->canReadLine() ? socket->readLine(RingNowProtocol::LongestRequest + 1) : QByteArray();
    if (!request.endsWith('\n')) {
        if (request.size() > RingNowProtocol::LongestRequest
            || socket->bytesAvailable() > RingNowProtocol::LongestRequest)
            return QStringLiteral("الطلب أطول من %1 بايت، فلم يقرأ ولم يقرع الجرس.")
                .arg(RingNowProtocol::LongestRequest);
        return QStringLiteral("لم يصل طلب كامل ينتهي بنهاية سطر خلال %1 ثوان، فلم يقرع الجرس.")
            .arg(RequestWaitMilliseconds / 1000);
    }
    request = request.trimmed();
    if (request != RingNowProtocol::RingWord && !request.startsWith(RingNowProtocol::RingWord + ' '))
        return QStringLiteral("طلب غير معروف.");
    const QString message = RingNowProtocol::cleaned(QString::fromUtf8(request.mid(RingNowProtocol::RingWord.size())));
    if (message.size() > RingNowProtocol::MessageLength)
        return RingNowProtocol::messageTooLong();
    if (!receiverOwner || !receiver)
        return QStringLiteral("نافذة المؤقت غير مفتوحة (البرنامج على نافذة الاعدادات)، فلا يقرع الجرس الآن.");
    return receiver(message);
}

void RingNowChannel::end(QLocalSocket* socket)
{
    // An orderly end: the answer, then the end of this side, while whatever the peer still sends
    // is read and dropped until it closes, so that no unread byte turns the close into a reset.
    // A peer that goes on sending past the bound is cut off.
    const int descriptor = static_cast<int>(socket->socketDescriptor());
    const auto endWhenSent = [socket, descriptor] {
        if (socket->bytesToWrite() == 0)
            ::shutdown(descriptor, SHUT_WR);
    };
    auto dropped = std::make_shared<qint64>(0);
    const auto drop = [socket, dropped] {
        *dropped += socket->skip(socket->bytesAvailable());
        if (*dropped > RingNowProtocol::LongestRequest)
            cutOff(socket);
    };
    connect(socket, &QLocalSocket::bytesWritten, socket, endWhenSent);
    connect(socket, &QLocalSocket::readyRead, socket, drop);
    // A peer that does not close in its turn is cut off after one more wait.
    if (auto* deadline = socket->findChild<IntervalTimer*>()) {
        disconnect(deadline, &IntervalTimer::timeout, nullptr, nullptr);
        connect(deadline, &IntervalTimer::timeout, socket, [socket] { cutOff(socket); });
        deadline->setInterval(RequestWaitMilliseconds);
    }
    socket->flush();
    endWhenSent();
    drop();
}

void RingNowChannel::cutOff(QLocalSocket* socket)
{
    socket->abort();
    socket->deleteLater();
}

void RingNowChannel::refuseAtOnce(QLocalSocket* socket)
{
    socket->write(
        RingNowProtocol::line(RingNowProtocol::RefusedWord,
                              QStringLiteral("برنامج الجرس مشغول بطلبات أخرى الآن، فلم يقرع الجرس. حاول بعد لحظات.")));
    socket->flush();
    // Whatever the peer has sent already is read, so that the close is an end and not a reset
    // that would take the answer with it.
    const int descriptor = static_cast<int>(socket->socketDescriptor());
    ::shutdown(descriptor, SHUT_WR);
    char unread[1024];
    for (qint64 dropped = 0; dropped <= RingNowProtocol::LongestRequest;) {
        const ssize_t n = ::recv(descriptor, unread, sizeof unread, MSG_DONTWAIT);
        if (n <= 0)
            break;
        dropped += n;
    }
    cutOff(socket);
}
