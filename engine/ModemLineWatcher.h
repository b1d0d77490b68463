#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <mutex>
#include <pthread.h>

class QThread;

// Watches the modem lines of an open serial device without polling: a thread of its own sleeps
// in the driver until carrier detect or CTS changes (TIOCMIWAIT), and each wake-up reaches the
// thread that started the watch as a queued signal. A driver that cannot wait so (a
// pseudo-terminal, some USB adapters), or a device that goes away, is reported once; its owner
// then polls instead.
class ModemLineWatcher : public QObject
{
    Q_OBJECT

public:
    // Blocks until the driver reports a change of the lines of `fd`: 0, or -1 with errno set.
    // EINTR (a signal) is no failure: the wait is taken up again, or the watch ends.
    using Wait = std::function<int(int fd)>;

    explicit ModemLineWatcher(QObject* parent = nullptr);
    ~ModemLineWatcher() override;

    // Starts watching `fd`, which stays open until stop() has returned.
    void start(int fd, Wait wait = waitForChange);
    // Ends the watch; the thread has gone when it returns.
    void stop();
    bool isWatching() const { return m_thread != nullptr; }

    // The driver's own wait for a change of carrier detect or CTS.
    static int waitForChange(int fd);

Q_SIGNALS:
    // The lines may have changed, and the owner reads them: once as the watch starts, then after
    // every change the driver reports (a burst of changes may come as one).
    void linesMayHaveChanged();
    // The driver cannot wait for the lines, or the device went away; the watch has ended.
    void cannotWait();

    // The watch thread's notices of watch `watch`, queued to the owner's thread, which emits the
    // two signals above for them. Only this class emits these.
    void checkNoticed(quint64 watch, QPrivateSignal);
    void failureNoticed(quint64 watch, QPrivateSignal);

private:
    using Notice = void (ModemLineWatcher::*)(quint64, QPrivateSignal);

    void run(int fd, const Wait& wait, quint64 watch);
    void post(std::atomic<bool>& pending, Notice notice, quint64 watch);
    void deliver(std::atomic<bool>& pending, void (ModemLineWatcher::*signal)(), quint64 watch);

    QThread* m_thread = nullptr;
    // Counts the watches, so a notice of an ended watch is not delivered.
    quint64 m_watch = 0;
    std::atomic<bool> m_stopping { false };
    // stop() signals the thread only while it is inside its wait, and the thread leaves the wait
    // under this lock: once it has left (or ended), its id may belong to another thread of the
    // program, since Qt's threads are detached.
    std::mutex m_waitLock;
    bool m_inWait = false;
    pthread_t m_threadId {};
    std::atomic<bool> m_checkPending { false };
    std::atomic<bool> m_failurePending { false };
};
