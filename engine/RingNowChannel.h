#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

// The local channel through which an administrator or a script asks the running program to
// ring the bell now (`zorvat-ring`, through RingNowClient; the words are RingNowProtocol's). It is
// a socket in the machine-wide folder, open to the account that runs the program and to the
// staff group only: the socket file allows no one else, and the program checks the credentials
// of every peer against the same rule. It is never a network port.
//
// The program answers only once it has read the request line (or a bound's worth of one), then
// ends its side and lets the peer close, so the answer is never lost to a reset. It answers
// through the receiver the timer window sets; while none is set (the settings window is open)
// every request is refused with the reason.
//
// A peer cannot hold the program's files: a few connections are served at once, one more is
// refused and closed at once, a request that has not come whole within a short wait is refused,
// and a peer that keeps its end open that long again after the answer is cut off.
class RingNowChannel : public QObject
{
    Q_OBJECT

public:
    struct Peer
    {
        uid_t uid = 0;
        gid_t gid = 0;
        // Supplementary groups.
        QList<gid_t> groups;
    };

    // Rings now with `message` (the default one when empty); returns why not, in Arabic, or an
    // empty text when the bell went.
    using Receiver = std::function<QString(const QString& message)>;
    // The credentials of the peer on a connected socket; nothing when they cannot be read.
    using PeerReader = std::function<std::optional<Peer>(qintptr descriptor)>;
    // The staff group's id; nothing when the machine has no such group.
    using StaffGroupReader = std::function<std::optional<gid_t>()>;

    // Root, the account that runs the program, and the members of the staff group (primary or
    // supplementary) may ask; no one else. Without a staff group on the machine, only the first two.
    static bool allows(const Peer& peer, uid_t self, std::optional<gid_t> staffGroup);
    // Connections served at once.
    static constexpr int MostConnections = 4;
    // How long a connection waits for its request, and then for its peer to close.
    static constexpr int RequestWaitMilliseconds = 5000;
    static std::optional<gid_t> staffGroupId();
    // Whether the peer on a connected socket may ask (allows() for this process and the staff
    // group), read through the seams when the tests set them.
    static bool peerAllowed(qintptr descriptor);

    explicit RingNowChannel(QObject* parent = nullptr);
    ~RingNowChannel() override;

    // Starts listening, in place of a socket file left by a program that ended without removing
    // it: call only while holding the single-instance lock. False, with the reason, when the
    // folder cannot hold the socket (the program then runs without the channel).
    bool listen(QString* problem);
    bool isListening() const;

    // The receiver of the one running program; cleared when `owner` is destroyed.
    static void setReceiver(QObject* owner, Receiver receiver);
    // Test seam: reads the peers' credentials in place of the kernel (nullptr: the kernel).
    static void setPeerReader(PeerReader reader);
    // Test seam: names the staff group's id in place of the machine's group database (nullptr:
    // the database), so the kernel's credentials can be checked without adding a group.
    static void setStaffGroupReader(StaffGroupReader reader);

private:
    void accept();
    // Answers once the request is whole, too long, or `timeUp`; until then waits for more.
    void answer(QLocalSocket* socket, bool allowed, bool timeUp);
    // Why the request on `socket` is not rung, read from it; empty when the bell went.
    QString refusalOf(QLocalSocket* socket) const;
    static void end(QLocalSocket* socket);
    static void cutOff(QLocalSocket* socket);
    static void refuseAtOnce(QLocalSocket* socket);

    QLocalServer* m_server;
    int m_openConnections = 0;
};
