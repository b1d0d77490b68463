/*
 * Takes write access away by permission bits or, for effective user 0, through the chattr program;
 * m_immutable tells the destructor which one to undo.
 */
#include "tests/support/ReadOnlyFile.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace {
bool chattr(const QString& flag, const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("chattr"), { flag, path });
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
} // namespace

ReadOnlyFile::ReadOnlyFile(const QString& path)
    : m_path(path)
{
    if (geteuid() != 0) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    } else {
        m_immutable = chattr(QStringLiteral("+i"), path);
    }
    // Judged by asking about the file afterwards, so a chattr that fails for root leaves ok()
    // false.
    m_ok = !QFileInfo(path).isWritable();
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_immutable)
        chattr(QStringLiteral("-i"), m_path);
    else
        QFile::setPermissions(m_path, QFile::permissions(m_path) | QFileDevice::WriteOwner);
}
