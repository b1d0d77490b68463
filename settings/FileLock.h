#pragma once

#include <QString>

// An exclusive lock that the kernel holds for this process (flock on a lock file): it ends when
// the process ends, however it ends, so a writer killed while it holds the lock never leaves it
// behind for the next one to wait out. The lock file itself stays; only the lock comes and goes.
class FileLock
{
public:
    explicit FileLock(const QString& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock, waiting up to `milliseconds` while another process holds it; false, with
    // the reason, when it could not.
    bool tryLock(int milliseconds, QString* problem);

private:
    QString m_path;
    int m_descriptor = -1;
};
