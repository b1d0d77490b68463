#pragma once

#include "settings/RegistryFile.h"

#include <functional>

// The file behind the machine-wide settings root: hklm.reg in $ZORVAT_MACHINE_DIR, else in
// /var/lib/zorvat. The file read last is kept, parsed, and used again while the file stays the
// same (device, inode, size, and times to the nanosecond); writers hold a lock file and replace
// the file atomically, so a crash leaves the old file or the new one, never a broken one.
class RegistryStore
{
public:
    enum class Status
    {
        Ok,
        Missing,
        Damaged,
        NotAFile, // a folder or another kind of file stands in its place
        Unreadable
    };

    static QString folder();
    static QString filePath();

    // Reads the store; a missing file reads as an empty store. `problem` says what is wrong.
    // A file larger than RegistryFile::MaxFileSize is damaged.
    static Status load(RegistryFile* file, QString* problem);
    // The file is there and holds nothing, or only a byte order mark and blank lines (what an
    // editor leaves of an emptied file): no store the program wrote looks like that.
    static bool fileIsEmpty();
    // Full access: this process may replace the file.
    static bool writable();

    enum class WriteResult
    {
        Written,
        Unchanged,
        Damaged,
        Failed
    };

    // How long a write waits while another process writes.
    static constexpr int LockWaitMilliseconds = 10000;

    // Loads the store under the writers' lock, lets `change` edit it and writes it back when
    // `change` returns true. `problem` says why it was damaged or could not be written.
    static WriteResult update(const std::function<bool(RegistryFile&)>& change, QString* problem);

    // Replaces the file at `path` with `data` in one step, or leaves it as it was and says why.
    static bool writeAtomically(const QString& path, const QByteArray& data, QString* problem);

    // Test seams: how many times the file's bytes were read, and parsed, by this process.
    static int readCount();
    static int parseCount();
    // Test seam: how coarse the file system's times are taken to be; -1 (the default) asks the
    // system. A test sets 0 to count reads without waiting for a tick to pass.
    static void setTimestampGranularity(qint64 nanoseconds);

    // Test seam: called after each file replaced here (the settings file or an autostart
    // entry), where a test stops a run as if the process had been killed between two writes.
    static void setAfterWrite(std::function<void()> hook);
};
