/*
 * Maps registry-style operations onto two places: the settings store and the autostart folder.
 * Each public operation first resolves its root, path and computer name to a place, then either
 * uses the folder or loads the store. Store changes run in a callback given to
 * RegistryStore::update, which reports its outcome through captured flags, because the write
 * result alone does not say whether a key or value was found. No state is held between calls.
 * Damaged stores and failed store writes raise the operation's own error number, while targets
 * that cannot be opened give false or an empty result, except in SetValue, which raises.
 */
#include "settings/clsRegistry.h"

#include "schedule/AppError.h"
#include "schedule/SetupCommand.h"
#include "settings/AutostartFolder.h"
#include "settings/RegistryStore.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>
#include <limits>

// Written without a leading backslash, since resolve strips one from the caller's path before
// comparing the two.
const QString clsRegistry::RunKeyPath = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");

namespace {
// Values and listed names are read into buffers of this many bytes, the terminating zero included.
constexpr int BufferSize = 255;

// Where an operation's target lives; each public method branches on this before touching any file.
enum class Place
{
    // Another root or another computer: nothing can be opened there.
    None,
    Store,
    Autostart
};

// A resolved target; path has lost its leading backslash and is empty for the root key itself.
struct Target
{
    Place place = Place::None;
    QString path;
};

// Decides the place from root, path and computer name without opening anything.
// "\SOFTWARE\Microsoft\Windows\CurrentVersion\Run" becomes the same text from "SOFTWARE" on and
// gives Autostart; any other path under the machine-wide root gives Store, whether or not such a
// key exists.
Target resolve(quint32 root, const QString& keyPath, const QString& computerName)
{
    Target target;
    target.path = keyPath.startsWith(QLatin1Char('\\')) ? keyPath.mid(1) : keyPath;
    // The early return leaves place at its default, None, so a refused target cannot be taken for
    // a store key.
    if (!computerName.isEmpty() || root != clsRegistry::HKEY_LOCAL_MACHINE)
        return target;
    target.place = RegistryFile::samePath(target.path, clsRegistry::RunKeyPath) ? Place::Autostart : Place::Store;
    return target;
}

// Counts UTF-8 bytes, not characters: 254 bytes plus the terminating zero just fit. An Arabic
// letter takes two bytes, so 127 of them fit and 128 do not.
bool fitsBuffer(const QString& text)
{
    return text.toUtf8().size() + 1 <= BufferSize;
}

// Picks one name for the listing operations. An index outside the list and a name too long for the
// buffer both give an empty string, so the caller cannot tell these cases apart.
QString nameAt(const QStringList& names, qint32 index)
{
    if (index < 0 || index >= names.size() || !fitsBuffer(names.at(index)))
        return QString();
    return names.at(index);
}

// Marked noreturn, so callers can use it as the last step of a branch without a return value after
// it.
[[noreturn]] void raise(long number, const char* operation, const QString& detail = {})
{
    throw AppError(number, QStringLiteral("clsRegistry"), QString::fromLatin1(operation), detail);
}

QString damagedDetail(const QString& problem)
{
    // Path and problem go in through a single arg call, so a percent sign with a digit inside the
    // path is not mistaken for the second placeholder.
    return QStringLiteral("ملف الإعدادات %1 تالف ولا يمكن قراءته (%2). لم يغيّر البرنامج هذا الملف: "
                          "أصلحه أو استرجع نسخة سليمة منه، ثم شغّل البرنامج من جديد.")
        .arg(RegistryStore::filePath(), problem);
}

QString notAFileDetail(const QString& what)
{
    return QStringLiteral("في مكان ملف الإعدادات %1 %2، فلا يستطيع البرنامج قراءة الإعدادات ولا حفظها. "
                          "لم يغيّر البرنامج شيئًا: انقله أو احذفه، ثم شغّل البرنامج من جديد.")
        .arg(RegistryStore::filePath(), what);
}

QString noAccessDetail()
{
    return QStringLiteral("لا يمكن الكتابة في ملف الإعدادات %1. تأكد من وجود المجلد %2 ومن أن لك صلاحية الكتابة فيه.")
        .arg(RegistryStore::filePath(), RegistryStore::folder());
}

// The file is there but this account may not read it (a file restored as root, say): the
// permissions are what to mend, not the folder.
QString unreadableDetail()
{
    return QStringLiteral("لا يستطيع هذا الحساب قراءة ملف الإعدادات %1. اطلب من مدير الجهاز إصلاح الصلاحيات "
                          "بالأمر: sudo %2 ، وضم هذا الحساب إلى المجموعة zorvat.")
        .arg(RegistryStore::filePath(), SetupCommand::path());
}

// `file` is the store's path or the autostart folder, as SetValue uses this text for both.
QString writeFailedDetail(const QString& file, const QString& problem)
{
    return QStringLiteral("تعذر حفظ الإعدادات في %1 (%2). بقي الملف السابق كما هو.").arg(file, problem);
}

// A write that found the store damaged or could not be completed is a fault of the operation.
void raiseIfNotWritten(RegistryStore::WriteResult result, long number, const char* operation, const QString& problem)
{
    // Other results pass silently, including those where the callback changed nothing; the callers
    // then look at their own flags.
    if (result == RegistryStore::WriteResult::Damaged)
        raise(number, operation, damagedDetail(problem));
    if (result == RegistryStore::WriteResult::Failed)
        raise(number, operation, writeFailedDetail(RegistryStore::filePath(), problem));
}

// Loads the store for a reading operation; a damaged file, or something else in its place, is
// a fault of that operation. `unreadable`, when given, tells a file this account may not read
// from one it may not write.
bool loadForReading(RegistryFile* file, long number, const char* operation, bool* unreadable = nullptr)
{
    QString problem;
    const RegistryStore::Status status = RegistryStore::load(file, &problem);
    if (status == RegistryStore::Status::Damaged)
        raise(number, operation, damagedDetail(problem));
    if (status == RegistryStore::Status::NotAFile)
        raise(number, operation, notAFileDetail(problem));
    // Set after the two raising cases, so the caller's flag is touched only when this function
    // returns.
    if (unreadable)
        *unreadable = status == RegistryStore::Status::Unreadable;
    // A readable store that cannot be written also counts as not opened, so reading operations
    // give nothing to an account without write access. This matches the autostart branches, which
    // ask for a writable folder even to read.
    return status != RegistryStore::Status::Unreadable && RegistryStore::writable();
}

// The empty path always opens: a file with no root entry gets a shared empty key instead of null.
// Other paths give null when the key is absent. A key found in `file` is owned by it, so the file
// must outlive the pointer.
const RegistryFile::Key* openKey(const RegistryFile& file, const QString& path)
{
    static const RegistryFile::Key root;
    return path.isEmpty() ? (file.findKey(path) ? file.findKey(path) : &root) : file.findKey(path);
}

// Booleans need their own case because QVariant would spell them "true" and "false", while the
// stored texts are capitalised.
QString textForm(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

// A value converted to a whole number as the original conversion functions do: numbers round
// half to even, texts must read as a number.
bool toWhole(const QVariant& value, double low, double high, qint64* result)
{
    bool ok = false;
    double number = 0;
    if (value.typeId() == QMetaType::QString)
        number = value.toString().trimmed().toDouble(&ok);
    else if (value.typeId() == QMetaType::Bool) {
        // True counts as -1, so it can be stored in a 32-bit number but is out of range for a
        // binary value, which accepts 0 to 255.
        number = value.toBool() ? -1 : 0;
        ok = true;
    } else
        number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return false;
    // Rounding comes before the range check: with a top of 255, 255.4 becomes 255 and is accepted,
    // while 255.5 becomes 256 and is refused. Likewise 2.5 gives 2 and 3.5 gives 4. On failure the
    // result is left untouched.
    number = std::nearbyint(number);
    if (number < low || number > high)
        return false;
    *result = static_cast<qint64>(number);
    return true;
}
} // namespace

// Writes into a key that must already exist, except the root, which is created on demand. The
// stored value's type decides how the new content is converted.
bool clsRegistry::SetValue(quint32 root, const QString& keyPath, const QString& valueName, const QVariant& value,
                           const QString& computerName) const
{
    const Target target = resolve(root, keyPath, computerName);
    if (target.place == Place::None)
        raise(SetValueError, "SetValue");
    if (target.place == Place::Autostart) {
        QString problem;
        if (!AutostartFolder::writable())
            raise(SetValueError, "SetValue",
                  QStringLiteral("لا يمكن الكتابة في مجلد التشغيل التلقائي %1.").arg(AutostartFolder::folder()));
        // The value name is checked before the folder is written to, so a bad name raises without
        // changing anything.
        if (!AutostartFolder::isValidName(valueName))
            raise(SetValueError, "SetValue");
        if (!AutostartFolder::write(valueName, textForm(value), &problem))
            raise(SetValueError, "SetValue", writeFailedDetail(AutostartFolder::folder(), problem));
        return true;
    }

    // This copy serves the access checks and their precise messages; the change itself is made on
    // the file that update hands to the callback.
    RegistryFile current;
    bool unreadable = false;
    if (!loadForReading(&current, SetValueError, "SetValue", &unreadable))
        raise(SetValueError, "SetValue", unreadable ? unreadableDetail() : noAccessDetail());
    if (!RegistryFile::isValidKeyPath(target.path))
        raise(SetValueError, "SetValue");
    bool opened = false;
    // Tells a failed conversion apart from a key that was not found; both make the callback return
    // false.
    bool fault = false;
    QString problem;
    const auto result = RegistryStore::update(
        [&](RegistryFile& file) {
            RegistryFile::Key* key = target.path.isEmpty() ? &file.createKey(target.path) : file.findKey(target.path);
            if (!key)
                return false;
            opened = true;
            RegistryFile::Value* existing = RegistryFile::findValue(*key, valueName);
            // A new value, or one whose data exceeds the buffer, becomes text whatever its former
            // type; otherwise the existing type is kept.
            if (!existing || existing->dataSize() > BufferSize) {
                if (!existing) {
                    key->values.append(RegistryFile::Value());
                    // The pointer is taken after the append, because growing the list can move its
                    // elements.
                    existing = &key->values.last();
                    existing->name = valueName;
                }
                existing->type = RegistryFile::Value::Type::Text;
            }
            qint64 number = 0;
            switch (existing->type) {
            case RegistryFile::Value::Type::Text:
                existing->text = textForm(value);
                existing->bytes.clear();
                return true;
            case RegistryFile::Value::Type::DWord:
                fault
                    = !toWhole(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), &number);
                // The signed step keeps negative numbers intact: -1 is stored as 0xFFFFFFFF and
                // GetValue casts it back to -1.
                existing->dword = static_cast<quint32>(static_cast<qint32>(number));
                return !fault;
            case RegistryFile::Value::Type::Binary:
                // Only the byte itself is kept; it reads back as that byte.
                fault = !toWhole(value, 0, 255, &number);
                existing->bytes = QByteArray(1, static_cast<char>(number));
                return !fault;
            case RegistryFile::Value::Type::Other:
                return false;
            }
            return false;
        },
        &problem);
    // Checked before the flags, so a store that could not be saved raises with its explanation
    // rather than as an unopened key.
    raiseIfNotWritten(result, SetValueError, "SetValue", problem);
    if (!opened)
        raise(SetValueError, "SetValue");
    if (fault)
        raise(SetValueError, "SetValue");
    return true;
}

// Returns the value in the form its stored type dictates. An absent key, an absent value,
// oversized data and a refused target all give the same empty RegistryValue.
RegistryValue clsRegistry::GetValue(quint32 root, const QString& keyPath, const QString& valueName,
                                    const QString& computerName) const
{
    const Target target = resolve(root, keyPath, computerName);
    if (target.place == Place::None)
        return {};
    if (target.place == Place::Autostart) {
        const std::optional<QString> command = AutostartFolder::read(valueName);
        if (!command || !AutostartFolder::writable() || !fitsBuffer(*command))
            return {};
        return RegistryValue::text(*command);
    }

    RegistryFile file;
    if (!loadForReading(&file, GetValueError, "GetValue"))
        return {};
    const RegistryFile::Key* key = openKey(file, target.path);
    const RegistryFile::Value* value = key ? RegistryFile::findValue(*key, valueName) : nullptr;
    // The same limit as in SetValue: data too large to read here is replaced by text at the next
    // write.
    if (!value || value->dataSize() > BufferSize)
        return {};
    switch (value->type) {
    case RegistryFile::Value::Type::Text:
        return RegistryValue::text(value->text);
    case RegistryFile::Value::Type::DWord:
        return RegistryValue::number(static_cast<qint32>(value->dword));
    case RegistryFile::Value::Type::Binary: {
        // Read back as one little-endian number of at most four bytes.
        if (value->bytes.size() > 4)
            return RegistryValue::integerZero();
        quint32 number = 0;
        // Starts at the last byte, the most significant. Bytes 2C 01 give 1, then 1 * 256 + 44 =
        // 300, which is refused below; 05 00 gives 5. The uchar cast stops bytes from 0x80 up
        // being sign-extended over the higher bits. No bytes at all give 0.
        for (int i = value->bytes.size() - 1; i >= 0; --i)
            number = (number << 8) | static_cast<uchar>(value->bytes.at(i));
        if (number > 255)
            raise(GetValueError, "GetValue",
                  QStringLiteral("القيمة %1 تحت المفتاح [%2] في ملف الإعدادات %3 مكتوبة بايتاتٍ (hex:) تزيد على 255، "
                                 "فلا يقرؤها البرنامج. اكتبها نصًا بين علامتي تنصيص، مثل \"%1\"=\"3\"، ثم شغّل "
                                 "البرنامج من جديد.")
                      .arg(value->name, key->path, RegistryStore::filePath()));
        return RegistryValue::byte(static_cast<quint8>(number));
    }
    case RegistryFile::Value::Type::Other:
        return {};
    }
    return {};
}

QString clsRegistry::ListSubKey(quint32 root, const QString& keyPath, qint32 index, const QString& computerName) const
{
    const Target target = resolve(root, keyPath, computerName);
    // The autostart folder is refused along with unopened targets, since it has no subkeys to
    // list.
    if (target.place != Place::Store)
        return QString();
    RegistryFile file;
    if (!loadForReading(&file, ListSubKeyError, "ListSubKey") || !openKey(file, target.path))
        return QString();
    return nameAt(file.subKeys(target.path), index);
}

// Returns true only when a value was really removed; an absent key or value is false, not an
// error.
bool clsRegistry::DeleteValue(quint32 root, const QString& keyPath, const QString& valueName,
                              const QString& computerName) const
{
    const Target target = resolve(root, keyPath, computerName);
    if (target.place == Place::None)
        return false;
    if (target.place == Place::Autostart)
        return AutostartFolder::writable() && AutostartFolder::remove(valueName);

    RegistryFile current;
    if (!loadForReading(&current, DeleteValueError, "DeleteValue"))
        return false;
    bool deleted = false;
    QString problem;
    const auto result = RegistryStore::update(
        [&](RegistryFile& file) {
            RegistryFile::Key* key = target.path.isEmpty() ? &file.createKey(target.path) : file.findKey(target.path);
            if (!key)
                return false;
            for (int i = 0; i < key->values.size(); ++i) {
                // Names match without regard to case. The first match ends the loop at once, so
                // the index shift caused by the removal does no harm.
                if (QString::compare(key->values.at(i).name, valueName, Qt::CaseInsensitive) == 0) {
                    key->values.removeAt(i);
                    deleted = true;
                    return true;
                }
            }
            return false;
        },
        &problem);
    raiseIfNotWritten(result, DeleteValueError, "DeleteValue", problem);
    return deleted;
}

// True means the key is there afterwards, whether just made or present before. An invalid path
// returns false here, while SetValue raises for it.
bool clsRegistry::CreateKey(quint32 root, const QString& keyPath, const QString& computerName) const
{
    const Target target = resolve(root, keyPath, computerName);
    if (target.place == Place::None)
        return false;
    // Nothing is created for the autostart list; the answer is whether this account may change the
    // folder.
    if (target.place == Place::Autostart)
        return AutostartFolder::writable();

    RegistryFile current;
    if (!loadForReading(&current, CreateKeyError, "CreateKey") || !RegistryFile::isValidKeyPath(target.path))
        return false;
    QString problem;
    const auto result = RegistryStore::update(
        [&](RegistryFile& file) {
            // The root and keys that exist are only opened.
            if (target.path.isEmpty() || file.findKey(target.path))
                return false;
            file.createKey(target.path);
            return true;
        },
        &problem);
    raiseIfNotWritten(result, CreateKeyError, "CreateKey", problem);
    return true;
}

bool clsRegistry::DeleteKey(quint32 root, const QString& keyPath, const QString& computerName) const
{
    const Target target = resolve(root, keyPath, computerName);
    // The root key and the autostart list can never be deleted through this call.
    if (target.place != Place::Store || target.path.isEmpty())
        return false;

    RegistryFile current;
    if (!loadForReading(&current, DeleteKeyError, "DeleteKey"))
        return false;
    bool deleted = false;
    QString problem;
    const auto result = RegistryStore::update(
        [&](RegistryFile& file) {
            // As on the original platform, a key that still has subkeys is not deleted.
            if (!file.findKey(target.path) || !file.subKeys(target.path).isEmpty())
                return false;
            // The removal's own outcome serves both as the method's result and as the callback's
            // answer on whether there is something to save.
            deleted = file.removeKey(target.path);
            return deleted;
        },
        &problem);
    raiseIfNotWritten(result, DeleteKeyError, "DeleteKey", problem);
    return deleted;
}

// Lists value names by zero-based position in stored order. The store is loaded anew on every
// call, so deleting a value between calls moves later names down by one index.
QString clsRegistry::ListSubValue(quint32 root, const QString& keyPath, qint32 index, const QString& computerName) const
{
    const Target target = resolve(root, keyPath, computerName);
    if (target.place == Place::None)
        return QString();
    if (target.place == Place::Autostart)
        return AutostartFolder::writable() ? nameAt(AutostartFolder::names(), index) : QString();

    RegistryFile file;
    if (!loadForReading(&file, ListSubValueError, "ListSubValue"))
        return QString();
    const RegistryFile::Key* key = openKey(file, target.path);
    if (!key)
        return QString();
    QStringList names;
    for (const auto& value : key->values)
        names.append(value.name);
    return nameAt(names, index);
}

// Existence here means openable by this account: a key in a store it cannot write gives false, and
// so does an autostart folder it cannot change. With access, the root always exists.
bool clsRegistry::KeyExists(quint32 root, const QString& keyPath, const QString& computerName) const
{
    const Target target = resolve(root, keyPath, computerName);
    if (target.place == Place::None)
        return false;
    if (target.place == Place::Autostart)
        return AutostartFolder::writable();
    RegistryFile file;
    return loadForReading(&file, KeyExistsError, "KeyExists") && openKey(file, target.path);
}
