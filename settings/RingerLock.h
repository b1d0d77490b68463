#pragma once

#include <QLockFile>

#include <memory>

// One ringer per machine: the bell port is the machine's, so the desktop program and the bell
// service take the same lock in the machine-wide folder before either rings, and two users'
// sessions never both ring it. The lock is held for the life of the process: only a lock whose
// process is gone is stale.
class RingerLock
{
public:
    // False only when another running process holds the lock. A folder that cannot hold it says
    // nothing about another ringer, so that is true too.
    static bool take();
    // Lets the lock go (the program's end, and between tests).
    static void release();

private:
    static std::unique_ptr<QLockFile>& held();
};
