#include "settings/RegistryStore.h"

#include "settings/Account.h"
#include "settings/FileLock.h"
#include "settings/MachineFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>

#include <atomic>
#include <ctime>

#include <sys/stat.h>

namespace {
std::function<void()> afterWrite;

// What tells one version of the file from another without reading it. A writer of this program
// renames a new file into place (a new inode), and so does an editor that saves by renaming;
// a write in place changes the size, or the times, which are kept to the nanosecond.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};
    timespec changed {};

    bool operator==(const FileStamp& other) const
    {
        return device == other.device && inode == other.inode && size == other.size
            && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
            && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

qint64 nanoseconds(const timespec& time)
{
    return static_cast<qint64>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

qint64 granularityOverride = -1;

// The times a file system stores are coarse: a tick of the kernel's coarse clock, or whole
// seconds (two on FAT) where it keeps no nanoseconds. A write in place, of the same size, in the
// same tick as the write before it leaves the stamp as it was. So the stamp is trusted only when
// the bytes were read more than a tick after the file last changed (its change time, which no
// one can set back); before that the bytes are read again and compared, which is cheap beside
// parsing them.
qint64 granularityNs(const timespec& changed)
{
    if (granularityOverride >= 0)
        return granularityOverride;
    if (changed.tv_nsec == 0)
        return 2'000'000'000;
    timespec tick {};
    if (clock_getres(CLOCK_REALTIME_COARSE, &tick) != 0)
        return 2'000'000'000;
    return 2 * nanoseconds(tick);
}

// The last file read and what it read as: the settings are read many times while a window
// opens, and a large file takes long to parse.
struct CachedRead
{
    bool valid = false;
    QString path;
    FileStamp stamp;
    qint64 readAtNs = 0; // wall-clock time just before the bytes were read
    QByteArray data;
    RegistryStore::Status status = RegistryStore::Status::Ok;
    RegistryFile file;
    QString problem;
};

QMutex cacheMutex;
CachedRead cached;
std::atomic<int> fileReads { 0 };
std::atomic<int> fileParses { 0 };

void dropCache()
{
    const QMutexLocker locker(&cacheMutex);
    cached = CachedRead();
}

qint64 wallClockNs()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}
} // namespace

QString RegistryStore::folder()
{
    return MachineFolder::path();
}

QString RegistryStore::filePath()
{
    return QDir(folder()).filePath(QStringLiteral("hklm.reg"));
}

RegistryStore::Status RegistryStore::load(RegistryFile* file, QString* problem)
{
    const QFileInfo info(filePath());
    if (!info.exists()) {
        *file = RegistryFile();
        return Status::Missing;
    }
    if (!info.isFile()) {
        *problem = info.isDir() ? QStringLiteral("مجلد وليس ملفًا") : QStringLiteral("ليس ملفًا عاديًا");
        return Status::NotAFile;
    }
    // Opened every time, so that a file this account may no longer read is never answered from
    // the cache; the stamp comes from the open file, so it belongs to the bytes read below.
    QFile input(info.filePath());
    if (!input.open(QIODevice::ReadOnly)) {
        *problem = input.errorString();
        return Status::Unreadable;
    }
    struct stat status
    {
    };
    const bool stamped = fstat(input.handle(), &status) == 0;
    FileStamp stamp;
    if (stamped)
        stamp = { status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim };

    const QMutexLocker locker(&cacheMutex);
    const bool sameFile = stamped && cached.valid && cached.path == info.filePath() && cached.stamp == stamp;
    auto answer = [&]() {
        if (cached.status == Status::Ok)
            *file = cached.file;
        else
            *problem = cached.problem;
        return cached.status;
    };
    if (sameFile && cached.readAtNs - nanoseconds(stamp.changed) > granularityNs(stamp.changed))
        return answer();

    const qint64 readAtNs = wallClockNs();
    // Read one byte past the limit, so that a file that grew meanwhile is still refused.
    const QByteArray data = input.read(RegistryFile::MaxFileSize + 1);
    ++fileReads;
    if (sameFile && data == cached.data) {
        cached.readAtNs = readAtNs;
        return answer();
    }

    CachedRead read;
    read.valid = stamped;
    read.path = info.filePath();
    read.stamp = stamp;
    read.readAtNs = readAtNs;
    read.data = data;
    if (data.size() > RegistryFile::MaxFileSize) {
        read.problem
            = QStringLiteral("حجمه أكبر من %1 بايت، وملف الإعدادات لا يبلغ هذا الحجم").arg(RegistryFile::MaxFileSize);
        read.status = Status::Damaged;
    } else {
        ++fileParses;
        read.status = RegistryFile::parse(data, &read.file, &read.problem) ? Status::Ok : Status::Damaged;
    }
    cached = std::move(read);
    return answer();
}

int RegistryStore::readCount()
{
    return fileReads;
}

int RegistryStore::parseCount()
{
    return fileParses;
}

void RegistryStore::setTimestampGranularity(qint64 nanoseconds)
{
    const QMutexLocker locker(&cacheMutex);
    granularityOverride = nanoseconds;
}

bool RegistryStore::fileIsEmpty()
{
    // An editor that empties the file may keep its byte order mark, or leave a line end.
    constexpr qint64 MostOfAnEmptiedFile = 64;
    const QFileInfo info(filePath());
    if (!info.isFile() || info.size() > MostOfAnEmptiedFile)
        return false;
    QFile input(info.filePath());
    if (!input.open(QIODevice::ReadOnly))
        return info.size() == 0;
    QByteArray data = input.read(MostOfAnEmptiedFile + 1);
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    return data.trimmed().isEmpty();
}

bool RegistryStore::writable()
{
    const QFileInfo dir(folder());
    const QFileInfo file(filePath());
    return dir.isDir() && Account::mayWrite(dir.absoluteFilePath())
        && (!file.exists() || (file.isFile() && Account::mayWrite(file.absoluteFilePath())));
}

RegistryStore::WriteResult RegistryStore::update(const std::function<bool(RegistryFile&)>& change, QString* problem)
{
    // Held only for one read-change-write; another writer's wait ends with it.
    FileLock lock(filePath() + QStringLiteral(".lock"));
    QString lockProblem;
    if (!lock.tryLock(LockWaitMilliseconds, &lockProblem)) {
        *problem = QStringLiteral("تعذر أخذ ملف القفل %1.lock: %2").arg(filePath(), lockProblem);
        return WriteResult::Failed;
    }
    RegistryFile document;
    const Status status = load(&document, problem);
    if (status == Status::Damaged)
        return WriteResult::Damaged;
    if (status == Status::Unreadable || status == Status::NotAFile)
        return WriteResult::Failed;
    if (!change(document))
        return WriteResult::Unchanged;

    const QByteArray data = document.serialize();
    if (data.size() > RegistryFile::MaxFileSize) {
        *problem = QStringLiteral("كان الملف سيزيد على %1 بايت").arg(RegistryFile::MaxFileSize);
        return WriteResult::Failed;
    }
    return writeAtomically(filePath(), data, problem) ? WriteResult::Written : WriteResult::Failed;
}

bool RegistryStore::writeAtomically(const QString& path, const QByteArray& data, QString* problem)
{
    // Unbuffered, so that a short write (disk full, file size limit) is seen here: a buffered
    // QSaveFile would still commit the cut-off file.
    QSaveFile output(path);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *problem = output.errorString();
        return false;
    }
    for (qint64 written = 0; written < data.size();) {
        // After a short write the next one fails and gives the reason.
        const qint64 count = output.write(data.constData() + written, data.size() - written);
        if (count <= 0) {
            *problem = output.errorString();
            return false;
        }
        written += count;
    }
    const bool committed = output.commit();
    // What was read before no longer stands, whichever file was replaced or left half-written.
    dropCache();
    if (!committed) {
        *problem = output.errorString();
        return false;
    }
    if (afterWrite)
        afterWrite();
    return true;
}

void RegistryStore::setAfterWrite(std::function<void()> hook)
{
    afterWrite = std::move(hook);
}
