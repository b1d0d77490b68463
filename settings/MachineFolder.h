#pragma once

#include <QString>

// The machine-wide folder of the program's shared files (the settings, the locks, the bell
// journal and the ring-now socket): $ZORVAT_MACHINE_DIR, else /var/lib/zorvat. On its own, so
// that a small tool can find the folder without the settings store.
class MachineFolder
{
public:
    static QString path();
};
