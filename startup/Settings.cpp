/*
 * Names the program's registry values and passes reads and writes to one shared clsRegistry
 * object, with values handed out as text. It also keeps static text copies of the ring count,
 * length, gap and port, which change only through refreshCopies, setRingCopies and reset. Writing
 * a value therefore does not alter its copy until one of these is called.
 */
#include "startup/Settings.h"

const QString Settings::Key = QStringLiteral("Software\\Zorvat");
const QString Settings::RunKey = QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString Settings::AutostartValue = QStringLiteral("zorvat");
const QString Settings::True = QStringLiteral("True");
const QString Settings::False = QStringLiteral("False");

const Settings::Value Settings::Test { QStringLiteral("Test"), QStringLiteral("ddd") };
const Settings::Value Settings::star1 { QStringLiteral("star1"), QStringLiteral("False") };
const Settings::Value Settings::comm { QStringLiteral("comm"), QStringLiteral("1") };
const Settings::Value Settings::adad { QStringLiteral("adad"), QStringLiteral("3") };
const Settings::Value Settings::modh { QStringLiteral("modh"), QStringLiteral("20") };
const Settings::Value Settings::ftrh { QStringLiteral("ftrh"), QStringLiteral("50") };
const Settings::Value Settings::SpeakersToo { QStringLiteral("SpeakersToo"), QStringLiteral("False") };
const Settings::Value Settings::SoundFile { QStringLiteral("SoundFile"), QString() };

std::unique_ptr<clsRegistry> Settings::Registry;
QString Settings::RingCount;
QString Settings::RingLength;
QString Settings::RingGap;
QString Settings::PortNumber;

// Made at first use, and made anew at the first use after reset().
clsRegistry& Settings::registry()
{
    if (!Registry)
        Registry = std::make_unique<clsRegistry>();
    return *Registry;
}

// An empty registry value and a stored empty text both come back as empty text, so callers cannot
// tell them apart here.
QString Settings::read(const Value& value)
{
    return registry().GetValue(clsRegistry::HKEY_LOCAL_MACHINE, Key, value.name).toText();
}

void Settings::write(const Value& value, const QVariant& content)
{
    registry().SetValue(clsRegistry::HKEY_LOCAL_MACHINE, Key, value.name, content);
}

QString Settings::readAutostart()
{
    return registry().GetValue(clsRegistry::HKEY_LOCAL_MACHINE, RunKey, AutostartValue).toText();
}

void Settings::writeAutostart(const QString& command)
{
    registry().SetValue(clsRegistry::HKEY_LOCAL_MACHINE, RunKey, AutostartValue, command);
}

bool Settings::deleteAutostart()
{
    return registry().DeleteValue(clsRegistry::HKEY_LOCAL_MACHINE, RunKey, AutostartValue);
}

void Settings::refreshCopies()
{
    RingCount = read(adad);
    RingLength = read(modh);
    RingGap = read(ftrh);
    PortNumber = read(comm);
}

// Changes the copies in memory and writes nothing; the port number stays as it is. The next
// refreshCopies puts the stored values back over them.
void Settings::setRingCopies(const QString& count, const QString& length, const QString& gap)
{
    RingCount = count;
    RingLength = length;
    RingGap = gap;
}

// The copies are static and would otherwise carry over into the next run in the same process.
void Settings::reset()
{
    Registry.reset();
    RingCount.clear();
    RingLength.clear();
    RingGap.clear();
    PortNumber.clear();
}
