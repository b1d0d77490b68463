/*
 * Builds paths inside the sounds folder, giving one only for a name that BellSoundStore finds
 * nothing against.
 */
#include "engine/SchoolSounds.h"

#include "schedule/BellSoundStore.h"
#include "settings/MachineFolder.h"

QString SchoolSounds::folder()
{
    return MachineFolder::path() + QStringLiteral("/sounds");
}

QString SchoolSounds::pathOf(const QString& name)
{
    if (!BellSoundStore::nameRefusal(name).isEmpty())
        return {};
    return folder() + QLatin1Char('/') + name;
}
