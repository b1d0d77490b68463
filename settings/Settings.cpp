/*
 * Reads and writes the machine-wide settings through one shared clsRegistry, and keeps copies of
 * the ring values and the port number in memory. Two maps remember what was read while the store
 * was whole, so that readKeepingLastGood and portDevice can still answer once the file is deleted,
 * damaged or cut short. storeProblem decides whether the store can be believed, and
 * refreshCopiesKeepingLastGood renews copies and maps together.
 */
#include "settings/Settings.h"

#include "schedule/AppError.h"
#include "schedule/SetupCommand.h"
#include "settings/AutostartFolder.h"
#include "settings/BuildSettings.h"
#include "settings/RegistryStore.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>

const QString Settings::Key = QStringLiteral("Software\\Zorvat");
const QString Settings::PortsKey = QStringLiteral("Software\\Zorvat\\Ports");
const QString Settings::RunKey = QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString Settings::AutostartValue = QStringLiteral(ZORVAT_PROGRAM_NAME);
const QString Settings::True = QStringLiteral("True");
const QString Settings::False = QStringLiteral("False");

// writeFirstRun writes this marker last, so a first run cut short leaves a store without it, and
// portDevice does not count such a store as whole.
const Settings::Value Settings::Test { QStringLiteral("Test"), QStringLiteral("ddd"),
                                       QStringLiteral("علامة التشغيل الأول") };
const Settings::Value Settings::star1 { QStringLiteral("star1"), QStringLiteral("False"),
                                        QStringLiteral("اظهار نافذة المؤقت عند تشغيل البرنامج") };
const Settings::Value Settings::comm { QStringLiteral("comm"), QStringLiteral("1"), QStringLiteral("رقم المنفذ COM") };
const Settings::Value Settings::adad { QStringLiteral("adad"), QStringLiteral("3"),
                                       QStringLiteral("عدد مرات التشغيل") };
const Settings::Value Settings::modh { QStringLiteral("modh"), QStringLiteral("20"),
                                       QStringLiteral("مدة التشغيلة الواحدة") };
const Settings::Value Settings::ftrh { QStringLiteral("ftrh"), QStringLiteral("50"),
                                       QStringLiteral("الفترة بين كل تشغيلة واخرى") };
// This value and the ones declared after it are written by neither writeFirstRun nor
// fillMissingValues, so a store may lack them.
const Settings::Value Settings::SpeakersToo { QStringLiteral("SpeakersToo"), QStringLiteral("False"),
                                              QStringLiteral("الرنين عبر السماعات ايضا") };
const Settings::Value Settings::SoundFile { QStringLiteral("SoundFile"), QString(), QStringLiteral("ملف صوت الجرس") };

const Settings::Value Settings::HijriReckoning { QStringLiteral("HijriReckoning"), QStringLiteral("islamic-umalqura"),
                                                 QStringLiteral("التقويم الهجري") };
const Settings::Value Settings::HijriAdjustment { QStringLiteral("HijriAdjustment"), QStringLiteral("0"),
                                                  QStringLiteral("تعديل التاريخ الهجري بالأيام") };
const Settings::Value Settings::WeekendDays { QStringLiteral("WeekendDays"), QStringLiteral("friday-saturday"),
                                              QStringLiteral("أيام عطلة الأسبوع") };

std::unique_ptr<clsRegistry> Settings::Registry;
namespace {
// The port devices of the last read of a whole store.
QHash<QString, QString> lastGoodPortDevices;
// The values of the last read of a whole store, by name.
QHash<QString, QString> lastGoodValues;
} // namespace

QString Settings::RingCount;
QString Settings::RingLength;
QString Settings::RingGap;
QString Settings::PortNumber;

clsRegistry& Settings::registry()
{
    if (!Registry)
        Registry = std::make_unique<clsRegistry>();
    return *Registry;
}

// An absent value and an empty text both come back as empty text; code that must tell them apart
// asks GetValue for isEmpty instead.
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

QString Settings::autostartAsInstalled()
{
    return AutostartFolder::read(AutostartValue).value_or(QString());
}

bool Settings::mayChangeAutostart()
{
    return AutostartFolder::writable();
}

void Settings::writeAutostart(const QString& command)
{
    registry().SetValue(clsRegistry::HKEY_LOCAL_MACHINE, RunKey, AutostartValue, command);
}

bool Settings::deleteAutostart()
{
    return registry().DeleteValue(clsRegistry::HKEY_LOCAL_MACHINE, RunKey, AutostartValue);
}

// Both refusals come before the first write, so they leave the store as it was. After them an
// exception keeps what was already written and skips the rest, which is why the Test marker comes
// at the end.
void Settings::writeFirstRun(const QString& exePath)
{
    const QString setup = SetupCommand::path();
    // A missing file does not count as empty, so deleting it lets the first run go ahead. An empty
    // file with no autostart entry passes too.
    if (RegistryStore::fileIsEmpty() && AutostartFolder::read(AutostartValue)) {
        throw AppError(clsRegistry::GetValueError, QStringLiteral("clsRegistry"), QStringLiteral("GetValue"),
                       QStringLiteral("ملف الإعدادات %1 فارغ، مع أن البرنامج مُعدّ على هذا الجهاز (مدخل التشغيل "
                                      "التلقائي موجود في %2). لم يكتب البرنامج فوقه شيئًا: استرجع نسخة سليمة من "
                                      "الملف، أو احذفه ليكتب البرنامج الإعدادات الأولى، أو اطلب من مدير الجهاز "
                                      "تشغيل الأمر: sudo %3")
                           .arg(RegistryStore::filePath(), AutostartFolder::folder(), setup));
    }
    // Where the settings file cannot be written either, the first write below says so.
    if (RegistryStore::writable() && !AutostartFolder::writable()) {
        throw AppError(clsRegistry::SetValueError, QStringLiteral("clsRegistry"), QStringLiteral("SetValue"),
                       QStringLiteral("لا يستطيع هذا الحساب كتابة مدخل التشغيل التلقائي في %1، فلم يكتب البرنامج "
                                      "إعداداته الأولى. اطلب من مدير الجهاز تشغيل الأمر: sudo %2")
                           .arg(AutostartFolder::folder(), setup));
    }
    registry().CreateKey(clsRegistry::HKEY_LOCAL_MACHINE, Key);
    for (const Value* value : { &star1, &comm })
        write(*value, value->firstRunDefault);
    writeAutostart(exePath);
    for (const Value* value : { &adad, &modh, &ftrh, &Test })
        write(*value, value->firstRunDefault);
}

// Writes a default only where GetValue reports the kind Empty, so existing settings stay: with
// modh alone missing, 20 is written and the list holds just &modh. A missing Test marker is not
// restored here.
QList<const Settings::Value*> Settings::fillMissingValues()
{
    QList<const Value*> filled;
    for (const Value* value : { &adad, &modh, &ftrh, &comm }) {
        if (!registry().GetValue(clsRegistry::HKEY_LOCAL_MACHINE, Key, value->name).isEmpty())
            continue;
        write(*value, value->firstRunDefault);
        // A value of a type the store keeps as it is stays unreadable: nothing to report.
        if (read(*value) == value->firstRunDefault)
            filled.append(value);
    }
    return filled;
}

void Settings::refreshCopies()
{
    RingCount = read(adad);
    RingLength = read(modh);
    RingGap = read(ftrh);
    PortNumber = read(comm);
}

namespace {
// Why the store cannot give its values now (Arabic); empty when it can. A store that lacks one of
// the four ring values was deleted, replaced or cut short, and counts as unreadable too.
QString storeProblem()
{
    try {
        // Checked first because a missing file loads as an empty store, which would otherwise be
        // reported as four missing values.
        if (!QFileInfo::exists(Settings::filePath()))
            return QStringLiteral("الملف غير موجود");
        QStringList missing;
        for (const Settings::Value* value : { &Settings::adad, &Settings::modh, &Settings::ftrh, &Settings::comm }) {
            if (Settings::registry().GetValue(clsRegistry::HKEY_LOCAL_MACHINE, Settings::Key, value->name).isEmpty())
                missing.append(value->name);
        }
        if (!missing.isEmpty())
            return QStringLiteral("لا يمكن قراءة القيم %1 منه").arg(missing.join(QStringLiteral("، ")));
    } catch (const AppError& error) {
        return error.detail().isEmpty() ? error.description() : error.detail();
    }
    return {};
}
} // namespace

// `problem` must not be null here, and is emptied when the store is whole. On false the copies
// keep their former texts.
bool Settings::refreshCopiesKeepingLastGood(QString* problem)
{
    *problem = storeProblem();
    if (!problem->isEmpty())
        return false;
    try {
        // All four are read before the first copy changes, so an exception here cannot leave new
        // and old texts mixed.
        const QString texts[] = { read(adad), read(modh), read(ftrh), read(comm) };
        RingCount = texts[0];
        RingLength = texts[1];
        RingGap = texts[2];
        PortNumber = texts[3];
    } catch (const AppError& error) {
        // Damaged between the look and the read.
        *problem = error.detail().isEmpty() ? error.description() : error.detail();
        return false;
    }
    // The values in use are remembered now, before the store has a chance to go.
    portDevice(QStringLiteral("COM%1").arg(PortNumber.trimmed()));
    for (const Value* value : { &SpeakersToo, &SoundFile })
        readKeepingLastGood(*value);
    return true;
}

// A whole store gives its own text and renews the remembered one. If SpeakersToo was read as True
// and the file is then deleted, the answer stays True and `problem` tells why. With nothing
// remembered the store is read anyway, and firstRunDefault is used only if that read throws.
// `problem` may be null, and is left untouched when the store's own text is returned.
QString Settings::readKeepingLastGood(const Value& value, QString* problem)
{
    const QString why = storeProblem();
    if (why.isEmpty() || !lastGoodValues.contains(value.name)) {
        // Without a good read to fall back on, what the store gives is taken as it is.
        try {
            const QString text = read(value);
            // Text from a store with gaps is returned but not remembered, or it would later pass
            // for a good value.
            if (why.isEmpty())
                lastGoodValues.insert(value.name, text);
            return text;
        } catch (const AppError& error) {
            if (problem)
                *problem = error.detail().isEmpty() ? error.description() : error.detail();
            return value.firstRunDefault;
        }
    }
    if (problem)
        *problem = why;
    return lastGoodValues.value(value.name);
}

// Gives the device stored for a name such as COM1, or the remembered one when the store has gaps
// or a read throws. With nothing remembered, a store with gaps still answers for itself and an
// exception goes on to the caller.
QString Settings::portDevice(const QString& portName)
{
    try {
        // A store without its marker or a ring value was deleted, replaced or cut short.
        bool whole = true;
        for (const Value* value : { &Test, &adad, &modh, &ftrh, &comm })
            whole = whole && !registry().GetValue(clsRegistry::HKEY_LOCAL_MACHINE, Key, value->name).isEmpty();
        const QString device
            = registry().GetValue(clsRegistry::HKEY_LOCAL_MACHINE, PortsKey, portName).toText().trimmed();
        // An empty device is remembered too, so a mapping removed from a whole store does not come
        // back from an older read.
        if (whole)
            lastGoodPortDevices.insert(portName, device);
        else if (lastGoodPortDevices.contains(portName))
            return lastGoodPortDevices.value(portName);
        return device;
    } catch (const AppError&) {
        if (lastGoodPortDevices.contains(portName))
            return lastGoodPortDevices.value(portName);
        throw;
    }
}

// The two settings stand or fall together: if reading or converting either throws AppError, the
// default calendar replaces both.
HijriCalendar Settings::hijriCalendar()
{
    try {
        return HijriCalendar(HijriCalendar::fromKey(read(HijriReckoning)),
                             HijriCalendar::adjustmentFromText(read(HijriAdjustment)));
    } catch (const AppError&) {
        return HijriCalendar();
    }
}

// The fallback names the same days as the first-run default, friday-saturday.
Weekend::Days Settings::weekend()
{
    try {
        return Weekend::fromKey(read(WeekendDays));
    } catch (const AppError&) {
        return Weekend::Days::FridaySaturday;
    }
}

QString Settings::filePath()
{
    return RegistryStore::filePath();
}

// Changes only the copies in memory: the store and PortNumber stay as they are, and the next
// successful refresh overwrites these texts.
void Settings::setRingCopies(const QString& count, const QString& length, const QString& gap)
{
    RingCount = count;
    RingLength = length;
    RingGap = gap;
}

// Forgets the remembered reads along with the copies, so later calls cannot fall back on values
// from before the reset; registry() builds a new object when next called.
void Settings::reset()
{
    Registry.reset();
    lastGoodPortDevices.clear();
    lastGoodValues.clear();
    RingCount.clear();
    RingLength.clear();
    RingGap.clear();
    PortNumber.clear();
}
