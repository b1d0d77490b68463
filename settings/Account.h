#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The account the program runs as, and what it may do with the machine's shared files. On an
// installed machine the settings folder belongs to root and the staff group, the autostart
// folder to root alone: a staff account may change the settings but not the autostart entry,
// and an account outside the group may change neither.
class Account
{
public:
    // The account may create and replace files at `path` (a folder or a file).
    static bool mayWrite(const QString& path);
    // The group that owns `path`; empty when there is none or it has no name.
    static QString groupOf(const QString& path);
    static bool isMemberOf(const QString& group);
    static QString name();

    // Test seam (tests usually run as root, who may write everything): act as another account.
    struct Pretended
    {
        QString name;
        // The groups the account is in.
        QStringList groups;
        // Folders it may not write, with everything in them.
        QStringList readOnlyFolders;
        // The group that owns every shared folder, as the account sees it.
        QString folderGroup;
    };
    static void pretend(std::optional<Pretended> account);
};
