#include "engine/SchoolSounds.h"

#include "schedule/BellSoundStore.h"
#include "settings/MachineFolder.h"

#include <QFile>

#include <sndfile.h>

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

qint64 SchoolSounds::lengthOf(const QString& name)
{
    const QString path = pathOf(name);
    if (path.isEmpty())
        return -1;
    SF_INFO info {};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return -1;
    sf_close(file);
    // A file with no frames, or whose length its header does not know, plays nothing the bell can
    // count on.
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 1 || info.frames == SF_COUNT_MAX)
        return -1;
    return qint64(info.frames) * 1000 / info.samplerate;
}
