#include "startup/RegistryStore.h"

#include "startup/Account.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

QString RegistryStore::folder()
{
    const QString configured = qEnvironmentVariable("ZORVAT_MACHINE_DIR");
    return configured.isEmpty() ? QStringLiteral("/var/lib/zorvat") : configured;
}

QString RegistryStore::filePath()
{
    return QDir(folder()).filePath(QStringLiteral("hklm.reg"));
}

RegistryStore::Status RegistryStore::load(RegistryFile* file, QString* problem)
{
    QFile input(filePath());
    if (!input.exists()) {
        *file = RegistryFile();
        return Status::Missing;
    }
    if (!input.open(QIODevice::ReadOnly)) {
        *problem = input.errorString();
        return Status::Unreadable;
    }
    if (!RegistryFile::parse(input.readAll(), file, problem))
        return Status::Damaged;
    return Status::Ok;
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
    QLockFile lock(filePath() + QStringLiteral(".lock"));
    // The lock is held only for one read-change-write, so an older one was left by a crash.
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(10000)) {
        *problem = QStringLiteral("تعذر أخذ ملف القفل %1.lock").arg(filePath());
        return WriteResult::Failed;
    }
    RegistryFile document;
    const Status status = load(&document, problem);
    if (status == Status::Damaged)
        return WriteResult::Damaged;
    if (status == Status::Unreadable)
        return WriteResult::Failed;
    if (!change(document))
        return WriteResult::Unchanged;

    return writeAtomically(filePath(), document.serialize(), problem) ? WriteResult::Written : WriteResult::Failed;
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
    return true;
}
