/*
 * Keeps the lock in a function static, so a second take in the same process succeeds at once.
 */
#include "settings/RingerLock.h"

#include "settings/RegistryStore.h"

#include <QDir>

std::unique_ptr<QLockFile>& RingerLock::held()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

bool RingerLock::take()
{
    if (held())
        return true;
    auto lock = std::make_unique<QLockFile>(QDir(RegistryStore::folder()).filePath(QStringLiteral("zorvat.lock")));
    // Zero turns off ageing; by default a lock older than 30 seconds counts as stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        held() = std::move(lock);
        return true;
    }
    return lock->error() != QLockFile::LockFailedError;
}

void RingerLock::release()
{
    held().reset();
}
