/*
 * Turns the text of a settings document into a list of keys with their values and back, and looks
 * both up without regard to case. parse goes line by line: a section line makes its key current
 * through createKey, and parseValue reads the value lines that follow into that key. serialize
 * walks the same list in order. The list is flat, so a key's place in the tree is given by its
 * path alone and subKeys finds children by prefix. Pointers and references handed out by findKey
 * and createKey point into the list and must not be used after a key is added or removed.
 */
#include "startup/RegistryFile.h"

#include <QStringDecoder>
#include <QStringList>

namespace {
// Begins with a semicolon, so parse skips it when the written document is read again. Other
// comment lines are dropped by a read and are not written back.
const QByteArray Header = "; Zorvat machine-wide settings (HKEY_LOCAL_MACHINE)\n";

// Line breaks have to be escaped because parse splits the document at them before it looks at
// quotes. A backslash is doubled, so C:\n stays apart from an escaped line break.
QString quoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\\r");
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Reads a quoted text starting at `pos` (on the opening quote); moves `pos` past the closing one.
bool readQuoted(const QString& line, int& pos, QString* text)
{
    // On failure `pos` and `text` may already have been changed, so the caller has to give up the
    // whole line.
    if (pos >= line.size() || line.at(pos) != QLatin1Char('"'))
        return false;
    text->clear();
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line.at(pos);
        if (c == QLatin1Char('"')) {
            ++pos;
            return true;
        }
        if (c != QLatin1Char('\\')) {
            *text += c;
            continue;
        }
        // A backslash at the end of the line has nothing to escape, so the text is unfinished.
        if (++pos >= line.size())
            return false;
        const QChar e = line.at(pos);
        if (e == QLatin1Char('n'))
            *text += QLatin1Char('\n');
        else if (e == QLatin1Char('r'))
            *text += QLatin1Char('\r');
        else if (e == QLatin1Char('\\') || e == QLatin1Char('"'))
            *text += e;
        else
            return false;
    }
    // The line ended before a closing quote was found.
    return false;
}

// Empty text is a value of no bytes, which is what hexBytes writes for one. "1,ff" gives the bytes
// 1 and 255, while "01," fails on the empty part after the comma.
bool readHexBytes(const QString& text, QByteArray* bytes)
{
    bytes->clear();
    if (text.trimmed().isEmpty())
        return true;
    for (const QString& part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const uint byte = part.trimmed().toUInt(&ok, 16);
        // The length is checked as well as the number: "001" is in range but is not a byte as
        // written here.
        if (!ok || byte > 0xff || part.trimmed().size() > 2)
            return false;
        bytes->append(static_cast<char>(byte));
    }
    return true;
}

QString hexBytes(const QByteArray& bytes)
{
    QStringList parts;
    // Goes through uchar because a plain char may be signed, and ff would then be widened as -1.
    // The width of 2 keeps the leading zero, so 10 becomes 0a.
    for (const char b : bytes)
        parts.append(QStringLiteral("%1").arg(static_cast<uchar>(b), 2, 16, QLatin1Char('0')));
    return parts.join(QLatin1Char(','));
}

// Reads the name, the equals sign and then the data, whose prefix decides the type. No blanks are
// accepted around the equals sign. After false, `value` may be half filled and must be thrown
// away.
bool parseValue(const QString& line, RegistryFile::Value* value)
{
    int pos = 0;
    if (line.startsWith(QLatin1Char('@'))) {
        value->name.clear();
        pos = 1;
    } else if (!readQuoted(line, pos, &value->name)) {
        return false;
    }
    if (pos >= line.size() || line.at(pos) != QLatin1Char('='))
        return false;
    ++pos;
    const QString data = line.mid(pos);
    if (data.startsWith(QLatin1Char('"'))) {
        int textPos = pos;
        value->type = RegistryFile::Value::Type::Text;
        // The closing quote must be the last character of the line, so "a"="b"x is refused.
        return readQuoted(line, textPos, &value->text) && textPos == line.size();
    }
    if (data.startsWith(QLatin1String("dword:"))) {
        const QString digits = data.mid(6);
        bool ok = false;
        value->type = RegistryFile::Value::Type::DWord;
        value->dword = digits.toUInt(&ok, 16);
        // Exactly eight digits, the width serialize writes: dword:0000001e is 30, dword:1e is
        // refused.
        return ok && digits.size() == 8;
    }
    if (data.startsWith(QLatin1String("hex:"))) {
        value->type = RegistryFile::Value::Type::Binary;
        return readHexBytes(data.mid(4), &value->bytes);
    }
    if (data.startsWith(QLatin1String("hex("))) {
        const int close = data.indexOf(QLatin1String("):"));
        bool ok = false;
        value->type = RegistryFile::Value::Type::Other;
        // For hex(2):01,02 the bracket is found at 5, the type is the digit at 4 and the bytes
        // start at 7. Without a closing bracket or a type `ok` stays false, and the data is not
        // read.
        value->otherType = close > 4 ? data.mid(4, close - 4).toInt(&ok, 16) : 0;
        return ok && readHexBytes(data.mid(close + 2), &value->bytes);
    }
    return false;
}
} // namespace

// A text is counted in UTF-8 bytes rather than characters, plus one for the zero: "ab" gives 3,
// and so does a single Arabic letter.
int RegistryFile::Value::dataSize() const
{
    switch (type) {
    case Type::Text:
        return static_cast<int>(text.toUtf8().size()) + 1;
    case Type::DWord:
        return 4;
    case Type::Binary:
    case Type::Other:
        return static_cast<int>(bytes.size());
    }
    return 0;
}

// Works on a document of its own and assigns it to `file` at the very end, so a failed read leaves
// the caller's document as it was.
bool RegistryFile::parse(const QByteArray& data, RegistryFile* file, QString* error)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(data);
    // Can be asked only after the data has been decoded.
    if (decoder.hasError()) {
        *error = QStringLiteral("نصه ليس بترميز UTF-8");
        return false;
    }
    RegistryFile result;
    // Points into the list of `result`. createKey may move that list, but its return value
    // replaces this pointer at once.
    Key* current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // Lets files with CR LF line ends be read too.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']'))) {
                *error = QStringLiteral("السطر %1: اسم مفتاح غير مكتمل").arg(i + 1);
                return false;
            }
            const QString path = line.mid(1, line.size() - 2);
            if (!isValidKeyPath(path)) {
                *error = QStringLiteral("السطر %1: اسم مفتاح غير صالح").arg(i + 1);
                return false;
            }
            // As in a .reg file, a key brings every key above it into being.
            current = &result.createKey(path);
            continue;
        }
        Value value;
        // A value line ahead of the first section has no key to go to and fails like an unreadable
        // one.
        if (!current || !parseValue(line, &value)) {
            *error = QStringLiteral("السطر %1: ليس قيمة تحت مفتاح").arg(i + 1);
            return false;
        }
        // A name given twice under a key keeps its first place and takes the later data. A section
        // given twice continues the same key.
        if (Value* existing = findValue(*current, value.name))
            *existing = value;
        else
            current->values.append(value);
    }
    *file = result;
    return true;
}

// A key without values still gets its section line, so it survives being written and read again.
QByteArray RegistryFile::serialize() const
{
    QString out;
    for (const Key& key : m_keys) {
        out += QStringLiteral("\n[") + key.path + QStringLiteral("]\n");
        for (const Value& value : key.values) {
            out += value.name.isEmpty() ? QStringLiteral("@") : quoted(value.name);
            out += QLatin1Char('=');
            switch (value.type) {
            case Value::Type::Text:
                out += quoted(value.text);
                break;
            case Value::Type::DWord:
                out += QStringLiteral("dword:%1").arg(value.dword, 8, 16, QLatin1Char('0'));
                break;
            case Value::Type::Binary:
                out += QStringLiteral("hex:") + hexBytes(value.bytes);
                break;
            case Value::Type::Other:
                // The type number is written in base 16, as parseValue reads it: 16 becomes
                // hex(10).
                out += QStringLiteral("hex(%1):").arg(value.otherType, 0, 16) + hexBytes(value.bytes);
                break;
            }
            out += QLatin1Char('\n');
        }
    }
    return Header + out.toUtf8();
}

bool RegistryFile::samePath(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool RegistryFile::isValidKeyPath(const QString& path)
{
    if (path.isEmpty())
        return true;
    // A leading, trailing or doubled backslash leaves an empty part after the split.
    if (path.split(QLatin1Char('\\')).contains(QString()))
        return false;
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

RegistryFile::Key* RegistryFile::findKey(const QString& path)
{
    for (Key& key : m_keys) {
        if (samePath(key.path, path))
            return &key;
    }
    return nullptr;
}

const RegistryFile::Key* RegistryFile::findKey(const QString& path) const
{
    // The cast only shares the search, which changes nothing, and the result is const again.
    return const_cast<RegistryFile*>(this)->findKey(path);
}

// With a key "a" present, asking for "A\B\C" adds "a\B" and "a\B\C". The reference holds until the
// next key is added or removed.
RegistryFile::Key& RegistryFile::createKey(const QString& path)
{
    if (path.isEmpty()) {
        // The root has an entry of its own with an empty path, so values can stand under it.
        if (!findKey(path))
            m_keys.append(Key { path, {} });
        return *findKey(path);
    }
    const QStringList parts = path.split(QLatin1Char('\\'));
    QString prefix;
    for (int i = 0; i < parts.size(); ++i) {
        prefix = i == 0 ? parts.at(i) : prefix + QLatin1Char('\\') + parts.at(i);
        // A key that exists keeps its own spelling; new keys below it follow that spelling.
        if (const Key* existing = findKey(prefix))
            prefix = existing->path;
        else
            m_keys.append(Key { prefix, {} });
    }
    return *findKey(path);
}

// Takes out the one entry together with its values; entries for keys below it stay in the list.
bool RegistryFile::removeKey(const QString& path)
{
    for (int i = 0; i < m_keys.size(); ++i) {
        if (samePath(m_keys.at(i).path, path)) {
            m_keys.removeAt(i);
            return true;
        }
    }
    return false;
}

QStringList RegistryFile::subKeys(const QString& path) const
{
    QStringList names;
    const QString prefix = path.isEmpty() ? QString() : path + QLatin1Char('\\');
    for (const Key& key : m_keys) {
        // For "A" the prefix is "A\", so "AB" does not match, "A\B" gives B, and "A\B\C" is
        // dropped below for its second backslash. The length test keeps the root's own entry out
        // of its list.
        if (key.path.size() <= prefix.size() || !key.path.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString rest = key.path.mid(prefix.size());
        if (!rest.contains(QLatin1Char('\\')))
            names.append(rest);
    }
    return names;
}

// An empty name finds the default value. The pointer holds until the key's values are added to or
// removed.
RegistryFile::Value* RegistryFile::findValue(Key& key, const QString& name)
{
    for (Value& value : key.values) {
        if (QString::compare(value.name, name, Qt::CaseInsensitive) == 0)
            return &value;
    }
    return nullptr;
}

const RegistryFile::Value* RegistryFile::findValue(const Key& key, const QString& name)
{
    return findValue(const_cast<Key&>(key), name);
}
