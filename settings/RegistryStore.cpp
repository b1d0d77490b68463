#include "settings/RegistryStore.h"

#include "settings/Account.h"
#include "settings/FileLock.h"
#include "settings/MachineFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
std::function<void()> afterWrite;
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
    QFile input(info.filePath());
    if (!input.open(QIODevice::ReadOnly)) {
        *problem = input.errorString();
        return Status::Unreadable;
    }
    // Read one byte past the limit, so that a file that grew meanwhile is still refused.
    const QByteArray data = input.read(RegistryFile::MaxFileSize + 1);
    if (data.size() > RegistryFile::MaxFileSize) {
        *problem
            = QStringLiteral("حجمه أكبر من %1 بايت، وملف الإعدادات لا يبلغ هذا الحجم").arg(RegistryFile::MaxFileSize);
        return Status::Damaged;
    }
    if (!RegistryFile::parse(data, file, problem))
        return Status::Damaged;
    return Status::Ok;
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
    if (!output.commit()) {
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
