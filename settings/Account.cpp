/*
 * Answers who the process runs as and what it may write, from the effective user and group ids and
 * the file system. Once pretend() has set an account, the same questions are answered from that
 * process-wide value instead, until pretend() is given nullopt.
 */
#include "settings/Account.h"

#include <QDir>
#include <QFileInfo>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {
std::optional<Account::Pretended> pretended;

// The added slash keeps /etc/xdgold from counting as inside /etc/xdg. Symbolic links are not
// resolved.
bool isInside(const QString& path, const QString& folder)
{
    const QString inner = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString outer = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return inner == outer || inner.startsWith(outer + QLatin1Char('/'));
}
} // namespace

bool Account::mayWrite(const QString& path)
{
    // Pretending only takes rights away: a path outside the listed folders still needs the real
    // permission.
    if (pretended) {
        for (const QString& folder : pretended->readOnlyFolders) {
            if (isInside(path, folder))
                return false;
        }
    }
    return QFileInfo(path).isWritable();
}

QString Account::groupOf(const QString& path)
{
    if (pretended)
        return pretended->folderGroup;
    return QFileInfo(path).group();
}

bool Account::isMemberOf(const QString& group)
{
    if (pretended)
        return pretended->groups.contains(group);
    const struct group* entry = getgrnam(group.toLocal8Bit().constData());
    if (!entry)
        return false;
    // getgroups() need not include the effective group, so it is compared separately.
    if (getegid() == entry->gr_gid)
        return true;
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> ids(static_cast<size_t>(qMax(count, 0)));
    if (count > 0 && getgroups(count, ids.data()) == count) {
        for (const gid_t id : ids) {
            if (id == entry->gr_gid)
                return true;
        }
    }
    return false;
}

QString Account::name()
{
    if (pretended)
        return pretended->name;
    if (const struct passwd* entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

void Account::pretend(std::optional<Pretended> account)
{
    pretended = std::move(account);
}
