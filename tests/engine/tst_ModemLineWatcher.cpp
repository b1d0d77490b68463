#include "engine/ModemLineWatcher.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <pty.h>
#include <thread>
#include <unistd.h>

namespace {
// A stand-in for the driver's wait: it blocks reading a pipe, and each byte written to the
// pipe is one change of the lines. Like the driver's, the wait gives way to a signal.
class FakeDriver
{
public:
    FakeDriver()
    {
        if (::pipe(m_pipe) != 0)
            m_pipe[0] = m_pipe[1] = -1;
    }
    ~FakeDriver()
    {
        for (int fd : m_pipe) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    ModemLineWatcher::Wait wait() const
    {
        const int readEnd = m_pipe[0];
        return [readEnd](int) {
            char change;
            return ::read(readEnd, &change, 1) == 1 ? 0 : -1;
        };
    }
    void changeLines() const { QCOMPARE(::write(m_pipe[1], "x", 1), ssize_t(1)); }
    // The device goes away: the wait fails at once.
    void goAway()
    {
        ::close(m_pipe[1]);
        m_pipe[1] = -1;
    }

private:
    int m_pipe[2] = { -1, -1 };
};
} // namespace

// The watch of a serial device's modem lines: a thread waits in the driver, its wake-ups reach
// the owner's thread, a driver that cannot wait is reported, and a stop ends a wait in progress.
// The waits are real (threads and the signal that ends them), so the tests wait for the
// notices themselves, never for a time.
class tst_ModemLineWatcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachChangeReachesTheOwnersThread();
    void aStopEndsAWaitInProgress();
    void aDeviceThatGoesAwayIsReportedOnce();
    void aPseudoTerminalCannotWaitForItsLines();
    void aStopAfterTheWatchEndedSignalsNoOtherThread();
};

void tst_ModemLineWatcher::eachChangeReachesTheOwnersThread()
{
    FakeDriver driver;
    ModemLineWatcher watcher;
    QList<QThread*> threads;
    connect(&watcher, &ModemLineWatcher::linesMayHaveChanged, this,
            [&threads] { threads.append(QThread::currentThread()); });
    QSignalSpy failures(&watcher, &ModemLineWatcher::cannotWait);

    watcher.start(0, driver.wait());
    // The owner reads the lines once as the watch begins.
    QTRY_COMPARE(threads.size(), 1);
    driver.changeLines();
    QTRY_COMPARE(threads.size(), 2);
    driver.changeLines();
    QTRY_COMPARE(threads.size(), 3);
    for (QThread* thread : threads)
        QCOMPARE(thread, QThread::currentThread());
    QVERIFY(failures.isEmpty());
    watcher.stop();
}

void tst_ModemLineWatcher::aStopEndsAWaitInProgress()
{
    FakeDriver driver;
    ModemLineWatcher watcher;
    QSignalSpy checks(&watcher, &ModemLineWatcher::linesMayHaveChanged);
    watcher.start(0, driver.wait());
    QTRY_COMPARE(checks.size(), 1);
    // The thread sits in the wait with nothing to wake it but the stop.
    watcher.stop();
    QVERIFY(!watcher.isWatching());

    // Started again, it watches as before, and nothing of the first watch is delivered late.
    watcher.start(0, driver.wait());
    QTRY_COMPARE(checks.size(), 2);
    driver.changeLines();
    QTRY_COMPARE(checks.size(), 3);
    watcher.stop();
    driver.changeLines();
    QCoreApplication::processEvents();
    QCOMPARE(checks.size(), 3);
}

void tst_ModemLineWatcher::aDeviceThatGoesAwayIsReportedOnce()
{
    FakeDriver driver;
    ModemLineWatcher watcher;
    QSignalSpy failures(&watcher, &ModemLineWatcher::cannotWait);
    watcher.start(0, driver.wait());
    driver.goAway();
    QVERIFY(failures.wait());
    QCoreApplication::processEvents();
    QCOMPARE(failures.size(), 1);
    watcher.stop();
}

void tst_ModemLineWatcher::aPseudoTerminalCannotWaitForItsLines()
{
    int master = -1;
    int slave = -1;
    QVERIFY(::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    ModemLineWatcher watcher;
    QSignalSpy failures(&watcher, &ModemLineWatcher::cannotWait);
    watcher.start(slave);
    QVERIFY(failures.wait());
    watcher.stop();
    ::close(slave);
    ::close(master);
}

void tst_ModemLineWatcher::aStopAfterTheWatchEndedSignalsNoOtherThread()
{
    // A driver that cannot wait: the watch thread reports it and ends by itself.
    std::atomic<pid_t> watchTask { 0 };
    ModemLineWatcher watcher;
    QSignalSpy failures(&watcher, &ModemLineWatcher::cannotWait);
    watcher.start(0, [&watchTask](int) {
        watchTask = ::gettid();
        errno = EIO;
        return -1;
    });
    QVERIFY(failures.wait());
    // Once the thread has left the process, its id (Qt's threads are detached) is free for the
    // next thread, and with the same stack size glibc as a rule gives that thread the same id.
    const QString watchTaskEntry = QStringLiteral("/proc/self/task/%1").arg(watchTask.load());
    QTRY_VERIFY(!QFileInfo::exists(watchTaskEntry));

    // An unrelated thread, alive over the stop: it waits on a gate that opens after it. It holds
    // back the watcher's signal, so that a signal sent to it stays pending and is seen however
    // the threads interleave; it is created so (a new thread takes its creator's mask).
    int gate[2];
    QVERIFY(::pipe(gate) == 0);
    sigset_t wakeSignal;
    sigemptyset(&wakeSignal);
    sigaddset(&wakeSignal, SIGURG);
    sigset_t ownMask;
    pthread_sigmask(SIG_BLOCK, &wakeSignal, &ownMask);
    std::atomic<bool> signalled { false };
    std::thread other([&] {
        char go;
        while (::read(gate[0], &go, 1) < 0 && errno == EINTR) { }
        sigset_t pending;
        sigpending(&pending);
        signalled = sigismember(&pending, SIGURG) == 1;
        if (signalled) {
            int taken;
            sigwait(&wakeSignal, &taken);
        }
    });
    pthread_sigmask(SIG_SETMASK, &ownMask, nullptr);

    // The watch has ended: the stop has no thread to wake, and the old id may be the other's.
    watcher.stop();
    QCOMPARE(::write(gate[1], "x", 1), ssize_t(1));
    other.join();
    ::close(gate[0]);
    ::close(gate[1]);
    QVERIFY(!signalled);
}

QTEST_GUILESS_MAIN(tst_ModemLineWatcher)
#include "tst_ModemLineWatcher.moc"
