// zorvat-ring run as a process against a program of the test's own: with the program running,
// not running, and asked by an account outside the staff group.

#include "engine/RingNowChannel.h"
#include "engine/RingNowProtocol.h"
#include "runtime/Form3.h"
#include "tests/runtime/tst_Form2Fixture.h"
#include "tests/support/ManualTimeline.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

Q_DECLARE_METATYPE(RingNowChannel::Peer)

namespace {
struct Result
{
    int exitCode = -1;
    QString err;
};

// Runs the tool while this process goes on serving its channel.
Result ring(const QStringList& arguments, const QString& program = QStringLiteral(ZORVAT_RING_PATH),
            const QStringList& before = {})
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(program, before + arguments);
    if (!finished.wait(30000))
        qFatal("zorvat-ring did not finish");
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
             QString::fromUtf8(process.readAllStandardError()) };
}

// A client of the test's own on the channel's socket, so that the test chooses when it writes.
struct RawClient
{
    int descriptor = -1;
    QByteArray received;
    bool ended = false;
    int error = 0;

    explicit RawClient(const QString& path)
    {
        descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
        if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            error = errno;
        ::fcntl(descriptor, F_SETFL, O_NONBLOCK);
    }
    ~RawClient() { ::close(descriptor); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool send(const QByteArray& data)
    {
        if (::send(descriptor, data.constData(), size_t(data.size()), MSG_NOSIGNAL) == data.size())
            return true;
        error = errno;
        return false;
    }

    // Takes what has come; true once the other side has ended the connection, in order or not.
    bool readToEnd()
    {
        char buffer[512];
        while (!ended) {
            const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
            if (n > 0) {
                received.append(buffer, int(n));
            } else if (n == 0) {
                ended = true;
            } else if (errno == EAGAIN) {
                return false;
            } else {
                error = errno;
                ended = true;
            }
        }
        return true;
    }
};

// The program's side has sent all it would send so far, and closed its end if it meant to.
bool settled(const RingNowChannel& channel)
{
    for (const QLocalSocket* socket : channel.findChildren<QLocalSocket*>()) {
        if (socket->bytesToWrite() > 0 || socket->state() == QLocalSocket::ClosingState)
            return false;
    }
    return true;
}

// The tool where an account of the test's can start it, whatever folder the build tree is in.
QString reachableTool(const TestMachine& machine)
{
    const QString root = QFileInfo(machine.machineDir()).absolutePath();
    const QString tool = root + QStringLiteral("/zorvat-ring");
    if (!QFileInfo::exists(tool) && !QFile::copy(QStringLiteral(ZORVAT_RING_PATH), tool))
        qFatal("cannot copy zorvat-ring into the test's folder");
    return tool;
}

// The folders on the way to the socket are open to all, as the machine folder is; the socket
// is not.
void openTheWay(const TestMachine& machine)
{
    for (const QString& folder : { machine.machineDir(), QFileInfo(machine.machineDir()).absolutePath() })
        QFile::setPermissions(folder, QFile::Permissions(0x7755));
}

// The connections the program holds open.
int openConnections(const RingNowChannel& channel)
{
    return int(channel.findChildren<QLocalSocket*>().size());
}

// A channel whose receiver rings whatever comes and keeps the last message, on virtual time.
struct ServingChannel
{
    TestMachine machine;
    ManualTimeline timeline;
    RingNowChannel channel;
    QObject owner;
    QStringList rung;

    ServingChannel()
    {
        QString problem;
        if (!channel.listen(&problem))
            qFatal("%s", qPrintable(problem));
        RingNowChannel::setReceiver(&owner, [this](const QString& message) {
            rung.append(message);
            return QString();
        });
    }
};

Form3* ringWindow()
{
    auto* ring = qobject_cast<Form3*>(TimerWindowFixture::topLevel("Form3"));
    return ring && ring->isVisible() ? ring : nullptr;
}
} // namespace

class tst_ZorvatRing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        RingNowChannel::setPeerReader(nullptr);
        RingNowChannel::setStaffGroupReader(nullptr);
        RingNowChannel::setReceiver(nullptr, nullptr);
    }
    void whoMayAsk_data();
    void whoMayAsk();
    void withTheProgramRunningTheBellRings();
    void aRefusalIsPassedOnWithItsReason();
    void withTheSettingsWindowOpenNothingRings();
    void withoutAProgramItSaysSo();
    void aSocketLeftByAnEndedProgramIsReplaced();
    void anAccountOutsideTheGroupIsDenied();
    void theAnswerFollowsTheRequestAndIsNotLost_data();
    void theAnswerFollowsTheRequestAndIsNotLost();
    void onlyTheOwnerAndTheGroupCanOpenTheSocket_data();
    void onlyTheOwnerAndTheGroupCanOpenTheSocket();
    void aRequestNotAsAgreedIsRefusedWithWhy_data();
    void aRequestNotAsAgreedIsRefusedWithWhy();
    void aRequestThatComesAsTheWaitEndsIsAnsweredOnce();
    void idleConnectionsHoldNoMoreThanAFewFilesAndTheBellStillRings();
    void theKernelsCredentialsOfAnotherAccountDecide_data();
    void theKernelsCredentialsOfAnotherAccountDecide();
};

void tst_ZorvatRing::whoMayAsk_data()
{
    QTest::addColumn<RingNowChannel::Peer>("peer");
    QTest::addColumn<int>("staffGroup");
    QTest::addColumn<bool>("allowed");
    // The program runs as account 1000; the staff group is 120.
    QTest::newRow("root") << RingNowChannel::Peer { 0, 0, {} } << 120 << true;
    QTest::newRow("the account that runs the program") << RingNowChannel::Peer { 1000, 1000, {} } << 120 << true;
    QTest::newRow("a member whose own group is the staff group")
        << RingNowChannel::Peer { 1001, 120, {} } << 120 << true;
    QTest::newRow("a member through a supplementary group")
        << RingNowChannel::Peer { 1001, 1001, { 24, 120 } } << 120 << true;
    QTest::newRow("an account outside the group") << RingNowChannel::Peer { 1001, 1001, { 24, 100 } } << 120 << false;
    QTest::newRow("anyone else on a machine without the group")
        << RingNowChannel::Peer { 1001, 1001, { 120 } } << -1 << false;
}

void tst_ZorvatRing::whoMayAsk()
{
    QFETCH(RingNowChannel::Peer, peer);
    QFETCH(int, staffGroup);
    QFETCH(bool, allowed);
    const std::optional<gid_t> staff = staffGroup < 0 ? std::nullopt : std::optional<gid_t>(gid_t(staffGroup));
    QCOMPARE(RingNowChannel::allows(peer, 1000, staff), allowed);
}

void tst_ZorvatRing::withTheProgramRunningTheBellRings()
{
    TimerWindowFixture fixture(QDateTime(QDate(2026, 12, 19), QTime(9, 10, 0)));
    RingNowChannel channel;
    QString problem;
    QVERIFY2(channel.listen(&problem), qPrintable(problem));
    fixture.open();
    fixture.finishLinkTest();
    const Result result = ring({ QStringLiteral("تدريب"), QStringLiteral("الاخلاء") });
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.err.contains(QStringLiteral("بدأ قرع الجرس")), qPrintable(result.err));
    Form3* ring = ringWindow();
    QVERIFY(ring);
    QVERIFY(ring->bell().manual);
    QCOMPARE(ring->findChild<QLabel*>(QStringLiteral("Label8"))->text(), QStringLiteral("تدريب الاخلاء"));
}

void tst_ZorvatRing::aRefusalIsPassedOnWithItsReason()
{
    TimerWindowFixture fixture(QDateTime(QDate(2026, 12, 19), QTime(9, 10, 0)));
    RingNowChannel channel;
    QString problem;
    QVERIFY(channel.listen(&problem));
    fixture.open();
    // The link test is still waiting for the device.
    const Result result = ring({});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(QStringLiteral("اختبار الاتصال بجهاز الجرس جار الآن")), qPrintable(result.err));
    QVERIFY(!ringWindow());
}

void tst_ZorvatRing::withTheSettingsWindowOpenNothingRings()
{
    TestMachine machine;
    RingNowChannel channel;
    QString problem;
    QVERIFY(channel.listen(&problem));
    const Result result = ring({});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(QStringLiteral("نافذة المؤقت غير مفتوحة")), qPrintable(result.err));
}

void tst_ZorvatRing::withoutAProgramItSaysSo()
{
    TestMachine machine;
    const Result result = ring({});
    QCOMPARE(result.exitCode, 3);
    QVERIFY2(result.err.contains(QStringLiteral("برنامج الجرس لا يعمل الآن")), qPrintable(result.err));
    QVERIFY2(result.err.contains(QStringLiteral("not running")), qPrintable(result.err));
}

void tst_ZorvatRing::aSocketLeftByAnEndedProgramIsReplaced()
{
    TestMachine machine;
    // A socket bound and never removed, as by a program that was killed.
    const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(RingNowProtocol::socketPath());
    qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
    QCOMPARE(::bind(left, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(left);
    QVERIFY(QFileInfo::exists(RingNowProtocol::socketPath()));
    QCOMPARE(ring({}).exitCode, 3);

    RingNowChannel channel;
    QString problem;
    QVERIFY2(channel.listen(&problem), qPrintable(problem));
    QCOMPARE(ring({}).exitCode, 1);
}

void tst_ZorvatRing::anAccountOutsideTheGroupIsDenied()
{
    TimerWindowFixture fixture(QDateTime(QDate(2026, 12, 19), QTime(9, 10, 0)));
    RingNowChannel channel;
    QString problem;
    QVERIFY(channel.listen(&problem));
    fixture.open();
    fixture.finishLinkTest();
    // The tool runs as root here; the program sees the peer as another account, in no group of
    // the program's.
    RingNowChannel::setPeerReader([](qintptr) { return RingNowChannel::Peer { 4242, 4242, { 4242 } }; });
    const Result result = ring({});
    QCOMPARE(result.exitCode, 4);
    QVERIFY2(result.err.contains(QStringLiteral("هذا الحساب ليس من مجموعة zorvat")), qPrintable(result.err));
    // The command to mend it names this account.
    const QString command
        = QStringLiteral("sudo adduser %1 zorvat").arg(QString::fromLocal8Bit(getpwuid(geteuid())->pw_name));
    QVERIFY2(result.err.contains(command), qPrintable(result.err));
    QVERIFY(!ringWindow());
}

void tst_ZorvatRing::theAnswerFollowsTheRequestAndIsNotLost_data()
{
    QTest::addColumn<bool>("member");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("an account outside the group") << false << QByteArray("RING\n") << QByteArray("DENIED ");
    QTest::newRow("an account outside the group, a request without its end")
        << false << QByteArray(5000, 'x') << QByteArray("DENIED ");
    QTest::newRow("a member, a request without its end") << true << QByteArray(5000, 'x') << QByteArray("REFUSED ");
}

// A client may be slow to write: the answer waits for its request, since a close on an unread
// request resets the connection and takes the answer with it. Here the request comes only after
// the program has done all it would do without it.
void tst_ZorvatRing::theAnswerFollowsTheRequestAndIsNotLost()
{
    QFETCH(bool, member);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    TestMachine machine;
    // The request waits on virtual time, so a slow machine cannot end the wait.
    ManualTimeline timeline;
    RingNowChannel channel;
    QString problem;
    QVERIFY(channel.listen(&problem));
    if (!member)
        RingNowChannel::setPeerReader([](qintptr) { return RingNowChannel::Peer { 4242, 4242, { 4242 } }; });
    QSignalSpy accepted(channel.findChild<QLocalServer*>(), &QLocalServer::newConnection);

    RawClient client(RingNowProtocol::socketPath());
    QVERIFY2(client.error == 0, strerror(client.error));
    QVERIFY(accepted.wait(30000));
    QTRY_VERIFY_WITH_TIMEOUT(settled(channel), 30000);
    QVERIFY2(client.send(request), strerror(client.error));
    QTRY_VERIFY_WITH_TIMEOUT(client.readToEnd(), 30000);
    QVERIFY2(client.error == 0, strerror(client.error));
    QVERIFY2(client.received.startsWith(answer), client.received.constData());
    QCOMPARE(client.received.indexOf('\n'), client.received.size() - 1);
}

void tst_ZorvatRing::onlyTheOwnerAndTheGroupCanOpenTheSocket_data()
{
    QTest::addColumn<bool>("folderOpen");
    QTest::addColumn<QString>("said");
    QTest::newRow("the folder open, the socket not") << true << QStringLiteral("ليس من مجموعة zorvat");
    // No group membership would help here: the tool says what failed.
    QTest::newRow("the folder closed") << false << QStringLiteral("لا يملك هذا الحساب إذن الدخول إلى المجلد");
}

void tst_ZorvatRing::onlyTheOwnerAndTheGroupCanOpenTheSocket()
{
    QFETCH(bool, folderOpen);
    QFETCH(QString, said);
    TestMachine machine;
    RingNowChannel channel;
    QString problem;
    QVERIFY(channel.listen(&problem));
    const QFileInfo socket(RingNowProtocol::socketPath());
    QCOMPARE(socket.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther), QFile::Permissions());
    QVERIFY(socket.permissions().testFlag(QFile::WriteGroup));
    QVERIFY(socket.permissions().testFlag(QFile::WriteOwner));

    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (geteuid() != 0 || setpriv.isEmpty())
        QSKIP("running the tool as another account needs root and setpriv");
    openTheWay(machine);
    if (!folderOpen)
        QFile::setPermissions(machine.machineDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const Result result = ring({}, setpriv,
                               { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                 QStringLiteral("--clear-groups"), reachableTool(machine) });
    QCOMPARE(result.exitCode, 4);
    QVERIFY2(result.err.contains(said), qPrintable(result.err));
}

void tst_ZorvatRing::aRequestNotAsAgreedIsRefusedWithWhy_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("waitsItOut");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("rung");
    const QString longest(RingNowProtocol::MessageLength, QChar(0x0628));
    QTest::newRow("nothing sent") << QByteArray() << true << QStringLiteral("REFUSED لم يصل طلب كامل") << QString();
    QTest::newRow("a request without its end")
        << QByteArray("RING fire drill") << true << QStringLiteral("REFUSED لم يصل طلب كامل") << QString();
    QTest::newRow("a request longer than the bound")
        << QByteArray(5000, 'x') << false << QStringLiteral("REFUSED الطلب أطول من 4096 بايت") << QString();
    QTest::newRow("a message one character too long") << QByteArray("RING " + (longest + QChar(0x0628)).toUtf8() + '\n')
                                                      << false << QStringLiteral("REFUSED الرسالة طويلة") << QString();
    QTest::newRow("the longest message, whole")
        << QByteArray("RING " + longest.toUtf8() + '\n') << false << QStringLiteral("OK") << longest;
    QTest::newRow("a word not agreed") << QByteArray("STOP\n") << false << QStringLiteral("REFUSED طلب غير معروف")
                                       << QString();
}

// The peer is told what was wrong with what it sent, and nothing rings; a message is never cut.
void tst_ZorvatRing::aRequestNotAsAgreedIsRefusedWithWhy()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, waitsItOut);
    QFETCH(QString, answer);
    QFETCH(QString, rung);
    ServingChannel serving;
    QSignalSpy accepted(serving.channel.findChild<QLocalServer*>(), &QLocalServer::newConnection);
    RawClient client(RingNowProtocol::socketPath());
    QVERIFY2(client.error == 0, strerror(client.error));
    QVERIFY(accepted.wait(30000));
    if (!request.isEmpty())
        QVERIFY2(client.send(request), strerror(client.error));
    if (waitsItOut) {
        QTRY_VERIFY_WITH_TIMEOUT(settled(serving.channel), 30000);
        QCoreApplication::processEvents();
        QVERIFY(!client.readToEnd());
        serving.timeline.advance(RingNowChannel::RequestWaitMilliseconds);
    }
    QTRY_VERIFY_WITH_TIMEOUT(client.readToEnd(), 30000);
    QVERIFY2(QString::fromUtf8(client.received).startsWith(answer), client.received.constData());
    QCOMPARE(client.received.indexOf('\n'), client.received.size() - 1);
    QCOMPARE(serving.rung, rung.isEmpty() ? QStringList() : QStringList { rung });
}

// The request is with the kernel, not yet read, when the wait ends (a busy program): it is
// taken, rung and answered once.
void tst_ZorvatRing::aRequestThatComesAsTheWaitEndsIsAnsweredOnce()
{
    ServingChannel serving;
    QSignalSpy accepted(serving.channel.findChild<QLocalServer*>(), &QLocalServer::newConnection);
    RawClient client(RingNowProtocol::socketPath());
    QVERIFY2(client.error == 0, strerror(client.error));
    QVERIFY(accepted.wait(30000));
    QTRY_VERIFY_WITH_TIMEOUT(settled(serving.channel), 30000);
    QVERIFY2(client.send("RING drill\n"), strerror(client.error));
    // No event is handled between the request and the end of the wait.
    serving.timeline.advance(RingNowChannel::RequestWaitMilliseconds);
    QTRY_VERIFY_WITH_TIMEOUT(client.readToEnd(), 30000);
    QCOMPARE(client.received, QByteArray("OK\n"));
    QCOMPARE(serving.rung, QStringList { QStringLiteral("drill") });
}

// Peers that connect and say nothing (or flood the socket) hold only a few of the program's
// files, and only for a while: the rest are refused at once, and a bell asked for afterwards
// rings.
void tst_ZorvatRing::idleConnectionsHoldNoMoreThanAFewFilesAndTheBellStillRings()
{
    ServingChannel serving;
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < RingNowChannel::MostConnections; ++i) {
        idle.push_back(std::make_unique<RawClient>(RingNowProtocol::socketPath()));
        QVERIFY2(idle.back()->error == 0, strerror(idle.back()->error));
    }
    QTRY_COMPARE_WITH_TIMEOUT(openConnections(serving.channel), RingNowChannel::MostConnections, 30000);

    for (int i = 0; i < 40; ++i) {
        RawClient another(RingNowProtocol::socketPath());
        QVERIFY2(another.error == 0, strerror(another.error));
        QTRY_VERIFY_WITH_TIMEOUT(another.readToEnd(), 30000);
        QVERIFY2(another.received.startsWith("REFUSED "), another.received.constData());
        QVERIFY2(another.received.contains("مشغول"), another.received.constData());
        QCOMPARE(openConnections(serving.channel), RingNowChannel::MostConnections);
    }

    // Their wait ends with an answer; then they are cut off.
    serving.timeline.advance(RingNowChannel::RequestWaitMilliseconds);
    for (const auto& client : idle) {
        QTRY_VERIFY_WITH_TIMEOUT(client->readToEnd(), 30000);
        QVERIFY2(client->received.startsWith("REFUSED "), client->received.constData());
    }
    serving.timeline.advance(RingNowChannel::RequestWaitMilliseconds);
    QTRY_COMPARE_WITH_TIMEOUT(openConnections(serving.channel), 0, 30000);

    const Result result = ring({ QStringLiteral("تجمع") });
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(serving.rung, QStringList { QStringLiteral("تجمع") });
}

void tst_ZorvatRing::theKernelsCredentialsOfAnotherAccountDecide_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("groups");
    QTest::addColumn<int>("exitCode");
    // The account is 61236 and the staff group 61240. Every row's account is also in 61239, the
    // socket file's group, so the file lets it in and the program's own check decides.
    QTest::newRow("staff only as a supplementary group") << "61236"
                                                         << "61239,61240" << 0;
    QTest::newRow("staff as the account's own group") << "61240"
                                                      << "61239" << 0;
    QTest::newRow("staff neither way") << "61236"
                                       << "61239,61241" << 4;
}

// The tool as another account, with the credentials the kernel gives: not the test seam.
void tst_ZorvatRing::theKernelsCredentialsOfAnotherAccountDecide()
{
    QFETCH(QString, group);
    QFETCH(QString, groups);
    QFETCH(int, exitCode);
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (geteuid() != 0 || setpriv.isEmpty())
        QSKIP("running the tool as another account needs root and setpriv");
    TimerWindowFixture fixture(QDateTime(QDate(2026, 12, 19), QTime(9, 10, 0)));
    RingNowChannel::setStaffGroupReader([] { return std::optional<gid_t>(61240); });
    RingNowChannel channel;
    QString problem;
    QVERIFY(channel.listen(&problem));
    QCOMPARE(::chown(QFile::encodeName(RingNowProtocol::socketPath()).constData(), uid_t(-1), 61239), 0);
    openTheWay(fixture.machine);
    fixture.open();
    fixture.finishLinkTest();
    QSignalSpy accepted(channel.findChild<QLocalServer*>(), &QLocalServer::newConnection);
    const Result result
        = ring({}, setpriv,
               { QStringLiteral("--reuid=61236"), QStringLiteral("--regid=") + group,
                 QStringLiteral("--groups=") + groups, QStringLiteral("--"), reachableTool(fixture.machine) });
    QVERIFY2(!accepted.isEmpty(), qPrintable(result.err));
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
    QCOMPARE(ringWindow() != nullptr, exitCode == 0);
}

QTEST_MAIN(tst_ZorvatRing)
#include "tst_ZorvatRing.moc"
