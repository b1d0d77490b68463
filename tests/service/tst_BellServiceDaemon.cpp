#include "service/BellServiceDaemon.h"

#include "engine/BellEngine.h"
#include "engine/BellJournal.h"
#include "engine/BellService.h"
#include "schedule/ScheduleStore.h"
#include "settings/IntervalTimer.h"
#include "settings/Settings.h"
#include "tests/support/ManualTimeline.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestMachine.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
const QDate Saturday(2026, 12, 19);

// The service manager's side of the notification socket: a datagram socket of the test's own,
// named by NOTIFY_SOCKET while it lives, with a watchdog of 3 s.
class NotifySocket
{
public:
    NotifySocket()
    {
        const QByteArray path = QFile::encodeName(m_folder.filePath(QStringLiteral("notify")));
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            qFatal("no notification socket");
        qputenv("NOTIFY_SOCKET", path);
        qputenv("WATCHDOG_USEC", "3000000");
    }

    ~NotifySocket()
    {
        qunsetenv("NOTIFY_SOCKET");
        qunsetenv("WATCHDOG_USEC");
        ::close(m_fd);
    }

    // The assignments received since the last call, one per line.
    QStringList take()
    {
        QStringList received;
        char buffer[4096];
        for (;;) {
            const ssize_t size = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (size <= 0)
                return received;
            received += QString::fromUtf8(buffer, static_cast<int>(size)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
    }

private:
    QTemporaryDir m_folder;
    int m_fd = -1;
};

// The service with no window on a machine of the test's own: COM1 on the virtual bell device
// (`device`), one bell at 07:30:00, the test clock at 07:29:50 and every timer on virtual time.
class DaemonFixture
{
public:
    explicit DaemonFixture(const QString& device = QStringLiteral("virtual"))
        : clock(QDateTime(Saturday, QTime(7, 29, 50)))
        , timeline(&clock)
    {
        machine.createDatabase();
        machine.writeSettingsFile(QStringLiteral("[Software\\Zorvat]\n\"Test\"=\"ddd\"\n\"star1\"=\"True\"\n"
                                                 "\"comm\"=\"1\"\n\"adad\"=\"1\"\n\"modh\"=\"2\"\n\"ftrh\"=\"2\"\n"
                                                 "\n[Software\\Zorvat\\Ports]\n\"COM1\"=\"%1\"\n")
                                      .arg(device)
                                      .toUtf8());
        machine.execSql(QStringLiteral("INSERT INTO sabt (sw1, ta3, sw2) VALUES (30, '07:30:00', 'A')"));
    }

    ~DaemonFixture()
    {
        daemon.reset();
        ScheduleStore::release();
        Settings::reset();
    }

    int start()
    {
        daemon = std::make_unique<BellServiceDaemon>();
        const int status = daemon->start();
        QCoreApplication::processEvents();
        advance(BellService::LinkTestWaitMilliseconds);
        return status;
    }

    // Runs the timers for `ms`, reading the socket every half second: its queue holds only a few
    // messages, and a sender blocks once it is full.
    void advance(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += 500) {
            timeline.advance(qMin<qint64>(500, ms - done));
            QCoreApplication::processEvents();
            m_received += notifications.take();
        }
    }

    // What the service sent since the last call.
    QStringList received()
    {
        m_received += notifications.take();
        return std::exchange(m_received, {});
    }

    int linkTestLines() const
    {
        QFile file(BellJournal::filePath());
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return static_cast<int>(file.readAll().count("\tlink-test\t"));
    }

    NotifySocket notifications;
    TestMachine machine;
    TestClock clock;
    ManualTimeline timeline;
    std::unique_ptr<BellServiceDaemon> daemon;

private:
    QStringList m_received;
};
} // namespace

// The bell service as the service manager runs it: what it is told, and when the watchdog goes
// unfed.
class tst_BellServiceDaemon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readyComesAfterTheLinkTestWithTheNextBell_data();
    void readyComesAfterTheLinkTestWithTheNextBell();
    void theWatchdogIsFedWhileTheTickKeepsTime();
    void aHungTickLeavesTheWatchdogUnfed();
    void aFailedLinkTestIsTriedAgain();
    void aMachineNeverSetUpIsRefused();
};

void tst_BellServiceDaemon::readyComesAfterTheLinkTestWithTheNextBell_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("status");
    QTest::newRow("device answers") << QStringLiteral("virtual")
                                    << QStringLiteral("الجرس التالي 07:30:00؛ نجح اختبار الجهاز على COM1");
    QTest::newRow("no answer") << QStringLiteral("virtual:answer=none")
                               << QStringLiteral(
                                      "لا يراقب المؤقت الأجراس؛ فشل اختبار الجهاز على COM1، يعاد كل 5 دقائق");
}

void tst_BellServiceDaemon::readyComesAfterTheLinkTestWithTheNextBell()
{
    QFETCH(QString, device);
    QFETCH(QString, status);
    DaemonFixture fixture(device);
    fixture.daemon = std::make_unique<BellServiceDaemon>();
    QCOMPARE(fixture.daemon->start(), BellServiceDaemon::Watching);
    QCoreApplication::processEvents();
    // The device has not answered yet: not ready.
    QVERIFY(!fixture.received().contains(QStringLiteral("READY=1")));
    fixture.advance(BellService::LinkTestWaitMilliseconds);
    const QStringList received = fixture.received();
    const qsizetype ready = received.indexOf(QStringLiteral("READY=1"));
    QVERIFY2(ready >= 0, qPrintable(received.join(QLatin1Char('\n'))));
    QCOMPARE(received.value(ready + 1), QStringLiteral("STATUS=") + status);
}

void tst_BellServiceDaemon::theWatchdogIsFedWhileTheTickKeepsTime()
{
    DaemonFixture fixture;
    QCOMPARE(fixture.start(), BellServiceDaemon::Watching);
    fixture.received();
    // Over a bell and its ring: three feeds in each period of 3 s.
    fixture.advance(15000);
    QVERIFY(fixture.received().count(QStringLiteral("WATCHDOG=1")) >= 14);
}

void tst_BellServiceDaemon::aHungTickLeavesTheWatchdogUnfed()
{
    DaemonFixture fixture;
    QCOMPARE(fixture.start(), BellServiceDaemon::Watching);
    fixture.advance(2000);
    fixture.received();
    // The tick's next wake comes 10 s late, as a tick stuck in a call would.
    fixture.timeline.shiftWakes(fixture.daemon->service().Timer1(), 10000);
    fixture.advance(9000);
    const QStringList whileHung = fixture.received();
    // At most the feed that came before the tick was half a period late.
    QVERIFY2(whileHung.count(QStringLiteral("WATCHDOG=1")) <= 1, qPrintable(whileHung.join(QLatin1Char('\n'))));
    fixture.advance(3000);
    QVERIFY(fixture.received().contains(QStringLiteral("WATCHDOG=1")));
}

void tst_BellServiceDaemon::aFailedLinkTestIsTriedAgain()
{
    DaemonFixture fixture(QStringLiteral("virtual:answer=none"));
    QCOMPARE(fixture.start(), BellServiceDaemon::Watching);
    QCOMPARE(fixture.linkTestLines(), 1);
    // Nobody can press Run: the watchdog is fed meanwhile, and the test comes again.
    fixture.advance(BellServiceDaemon::LinkTestRetryMilliseconds - 1000);
    QCOMPARE(fixture.linkTestLines(), 1);
    QVERIFY(fixture.received().contains(QStringLiteral("WATCHDOG=1")));
    fixture.advance(1000 + BellService::LinkTestWaitMilliseconds);
    QCOMPARE(fixture.linkTestLines(), 2);
}

void tst_BellServiceDaemon::aMachineNeverSetUpIsRefused()
{
    DaemonFixture fixture;
    fixture.machine.writeSettingsFile("[Software\\Zorvat]\n\"star1\"=\"True\"\n");
    QCOMPARE(fixture.start(), BellServiceDaemon::NotSetUp);
    QVERIFY(!fixture.received().contains(QStringLiteral("READY=1")));
}

QTEST_GUILESS_MAIN(tst_BellServiceDaemon)
#include "tst_BellServiceDaemon.moc"
