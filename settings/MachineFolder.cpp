/*
 * Looks the folder up at each call; an empty variable counts as unset.
 */
#include "settings/MachineFolder.h"

QString MachineFolder::path()
{
    const QString configured = qEnvironmentVariable("ZORVAT_MACHINE_DIR");
    return configured.isEmpty() ? QStringLiteral("/var/lib/zorvat") : configured;
}
