#include "schedule/SetupCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString SetupCommand::path()
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zorvat-setup"));
    if (QFileInfo::exists(beside))
        return beside;
    const QString script = QStringLiteral(ZORVAT_SOURCE_SETUP_SCRIPT);
    // A source tree moved or deleted after the build leaves only the installed command's name.
    return QFileInfo::exists(script) ? script : QStringLiteral("zorvat-setup");
}
