#include "settings/FileLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
// How often a held lock is tried again while waiting for it.
constexpr int RetryMilliseconds = 20;
} // namespace

FileLock::FileLock(const QString& path)
    : m_path(path)
{
}

FileLock::~FileLock()
{
    // Closing the file ends the lock.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool FileLock::tryLock(int milliseconds, QString* problem)
{
    if (m_descriptor < 0) {
        // Read access is enough for the lock, so a lock file made by another account serves all.
        m_descriptor = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0664);
        if (m_descriptor < 0) {
            *problem = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
    }
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        if (::flock(m_descriptor, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            *problem = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (deadline.hasExpired()) {
            *problem = QString::fromLocal8Bit(std::strerror(EWOULDBLOCK));
            return false;
        }
        QThread::msleep(RetryMilliseconds);
    }
}
