#include "engine/ModemLineWatcher.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <sys/ioctl.h>

namespace {
// Interrupts the watch thread's wait in the driver. SIGURG is ignored unless a program asks
// for it, and this one does not; the handler is installed without SA_RESTART, so the wait
// returns with EINTR instead of being taken up again by the kernel.
constexpr int WakeSignal = SIGURG;

void installWakeHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action
        {
        };
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(WakeSignal, &action, nullptr);
    });
}

// How long stop() waits for the thread before it signals it again: the signal may have come
// just before the thread went into its wait.
constexpr int StopRetryMilliseconds = 5;
} // namespace

ModemLineWatcher::ModemLineWatcher(QObject* parent)
    : QObject(parent)
{
    // The thread's notices reach the owner's thread as queued signals, whose values Qt copies
    // across; nothing the thread made is handed over.
    connect(
        this, &ModemLineWatcher::checkNoticed, this,
        [this](quint64 watch) { deliver(m_checkPending, &ModemLineWatcher::linesMayHaveChanged, watch); },
        Qt::QueuedConnection);
    connect(
        this, &ModemLineWatcher::failureNoticed, this,
        [this](quint64 watch) { deliver(m_failurePending, &ModemLineWatcher::cannotWait, watch); },
        Qt::QueuedConnection);
}

ModemLineWatcher::~ModemLineWatcher()
{
    stop();
}

int ModemLineWatcher::waitForChange(int fd)
{
    return ::ioctl(fd, TIOCMIWAIT, TIOCM_CD | TIOCM_CTS);
}

void ModemLineWatcher::start(int fd, Wait wait)
{
    stop();
    installWakeHandler();
    m_stopping = false;
    m_checkPending = false;
    m_failurePending = false;
    const quint64 watch = ++m_watch;
    m_thread = QThread::create([this, fd, wait = std::move(wait), watch] { run(fd, wait, watch); });
    m_thread->setObjectName(QStringLiteral("ModemLineWatcher"));
    m_thread->start();
}

void ModemLineWatcher::stop()
{
    if (!m_thread)
        return;
    m_stopping = true;
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(m_waitLock);
            if (m_inWait)
                pthread_kill(m_threadId, WakeSignal);
        }
        if (m_thread->wait(QDeadlineTimer(StopRetryMilliseconds)))
            break;
    }
    {
        // The thread took its last step under the lock: taking it once more orders all it did
        // before what follows, also for ThreadSanitizer, which does not see Qt's wait for a thread.
        const std::lock_guard<std::mutex> lock(m_waitLock);
    }
    delete m_thread;
    m_thread = nullptr;
}

void ModemLineWatcher::run(int fd, const Wait& wait, quint64 watch)
{
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(m_waitLock);
            // The owner reads the lines on this notice, as a rule once the wait has begun: a
            // change that came while no wait was in progress (at the start, between two waits)
            // is seen then.
            post(m_checkPending, &ModemLineWatcher::checkNoticed, watch);
            // A stop that came before this point finds the thread outside its wait and sends
            // nothing; it is seen here instead.
            if (m_stopping)
                return;
            m_threadId = pthread_self();
            m_inWait = true;
        }
        const int result = wait(fd);
        const int error = errno;
        // Every way out of the thread is under the lock (stop() relies on it).
        const std::lock_guard<std::mutex> lock(m_waitLock);
        m_inWait = false;
        if (result != 0 && error != EINTR && !m_stopping) {
            post(m_failurePending, &ModemLineWatcher::failureNoticed, watch);
            return;
        }
    }
}

void ModemLineWatcher::post(std::atomic<bool>& pending, Notice notice, quint64 watch)
{
    // Called under m_waitLock, which deliver() takes too (see there).
    // One notice on its way is enough; the owner reads the lines when it comes.
    if (!pending.exchange(true))
        Q_EMIT(this->*notice)(watch, QPrivateSignal());
}

void ModemLineWatcher::deliver(std::atomic<bool>& pending, void (ModemLineWatcher::*signal)(), quint64 watch)
{
    {
        // The notice was posted under this lock. Taking it orders the thread's posting before
        // Qt frees the notice after this call, also for ThreadSanitizer, which does not see the
        // lock of Qt's event queue. Released before the signal, whose receivers may stop().
        const std::lock_guard<std::mutex> lock(m_waitLock);
    }
    pending = false;
    // A notice that comes after its watch has ended is stale.
    if (watch == m_watch && !m_stopping)
        Q_EMIT(this->*signal)();
}
