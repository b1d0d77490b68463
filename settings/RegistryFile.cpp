/*
 * Reads and writes settings as .reg-style UTF-8 text and edits the keys and values in memory.
 * parse() splits the text into lines, gives each section to createKey() and each value line to
 * parseValue(), and attaches comments and blank lines to what follows them, so that serialize()
 * can put them back. Keys lie in a flat list in file order, and m_index maps each case-folded path
 * to its position, so whatever moves keys must rebuild it. The strict readers alone decide what is
 * accepted; the ...Problem functions run on a refused line to word the reason.
 */
#include "settings/RegistryFile.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {
// Written by serialize() when there are no leading lines. The semicolon makes it a comment, so
// parse() reads it back into m_leading.
const QString Header = QStringLiteral("; Zorvat machine-wide settings (HKEY_LOCAL_MACHINE)");

// The inverse of readQuoted(). Line ends must be escaped because splitLines() cuts at a raw LF or
// CR, even inside quotes. The path C:\temp is written as "C:\\temp".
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
bool readQuoted(QStringView line, qsizetype& pos, QString* text)
{
    if (pos >= line.size() || line.at(pos) != QLatin1Char('"'))
        return false;
    // From here on a failure can leave part of the text behind, so the result counts only when
    // true is returned.
    text->clear();
    // Runs without escapes are copied whole.
    qsizetype run = ++pos;
    for (; pos < line.size(); ++pos) {
        const QChar c = line.at(pos);
        if (c == QLatin1Char('"')) {
            text->append(line.mid(run, pos - run));
            ++pos;
            return true;
        }
        if (c != QLatin1Char('\\'))
            continue;
        // Copies what stands before the backslash; the escaped character is then added alone and a
        // new run starts after it. For a\\b that gives "a", then "\", then "b" at the closing
        // quote.
        text->append(line.mid(run, pos - run));
        if (++pos >= line.size())
            return false;
        const QChar e = line.at(pos);
        if (e == QLatin1Char('n'))
            text->append(QLatin1Char('\n'));
        else if (e == QLatin1Char('r'))
            text->append(QLatin1Char('\r'));
        else if (e == QLatin1Char('\\') || e == QLatin1Char('"'))
            text->append(e);
        else
            return false;
        run = pos + 1;
    }
    return false;
}

// True when `text` is `minSize` to `maxSize` hexadecimal digits and nothing else.
bool isHexDigits(QStringView text, qsizetype minSize, qsizetype maxSize)
{
    // The digits are checked one by one because toUInt in base 16 also takes a "0x" prefix:
    // "0x00001e" has eight characters but must not pass as a dword.
    if (text.size() < minSize || text.size() > maxSize)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    });
}

// Bytes as regedit writes them: two hex digits each, separated by commas, nothing else.
bool readHexBytes(QStringView text, QByteArray* bytes)
{
    // An empty text is valid and means no bytes. A trailing comma is refused, since "01," splits
    // into "01" and an empty part.
    bytes->clear();
    if (text.isEmpty())
        return true;
    for (const QStringView part : text.split(QLatin1Char(','))) {
        if (!isHexDigits(part, 2, 2))
            return false;
        bytes->append(static_cast<char>(part.toUInt(nullptr, 16)));
    }
    return true;
}

QString hexBytes(const QByteArray& bytes)
{
    QStringList parts;
    // The cast keeps bytes from 0x80 up from counting as negative where char is signed: 0xff must
    // come out as "ff".
    for (const char b : bytes)
        parts.append(QStringLiteral("%1").arg(static_cast<uchar>(b), 2, 16, QLatin1Char('0')));
    return parts.join(QLatin1Char(','));
}

// Reads one whole line of the form name=data, with no blanks allowed outside the quotes. On false,
// `value` may be partly filled and must be dropped.
bool parseValue(QStringView line, RegistryFile::Value* value)
{
    qsizetype pos = 0;
    if (line.startsWith(QLatin1Char('@'))) {
        // The key's default value is the one with an empty name; valueLine() turns an empty name
        // back into '@'.
        value->name.clear();
        pos = 1;
    } else if (!readQuoted(line, pos, &value->name)) {
        return false;
    }
    if (pos >= line.size() || line.at(pos) != QLatin1Char('='))
        return false;
    ++pos;
    const QStringView data = line.mid(pos);
    if (data.startsWith(QLatin1Char('"'))) {
        value->type = RegistryFile::Value::Type::Text;
        // Nothing may follow the closing quote, so "a"="1" with a trailing blank is refused.
        return readQuoted(line, pos, &value->text) && pos == line.size();
    }
    if (data.startsWith(QLatin1String("dword:"))) {
        const QStringView digits = data.mid(6);
        value->type = RegistryFile::Value::Type::DWord;
        // Converted before it is checked; the digit test in the return decides whether the number
        // counts.
        value->dword = digits.toUInt(nullptr, 16);
        return isHexDigits(digits, 8, 8);
    }
    if (data.startsWith(QLatin1String("hex:"))) {
        value->type = RegistryFile::Value::Type::Binary;
        return readHexBytes(data.mid(4), &value->bytes);
    }
    if (data.startsWith(QLatin1String("hex("))) {
        const qsizetype close = data.indexOf(QLatin1String("):"));
        // For "hex(7):61,00" the mark is found at 5, so the type is "7" and the bytes start at 7.
        // Without the mark, or with nothing between the brackets, the type stays empty, and
        // isHexDigits() then fails before `close` is used to find the bytes.
        const QStringView type = close > 4 ? data.mid(4, close - 4) : QStringView();
        value->type = RegistryFile::Value::Type::Other;
        value->otherType = type.toInt(nullptr, 16);
        // Seven hex digits at most, so the type number fits an int.
        return isHexDigits(type, 1, 7) && readHexBytes(data.mid(close + 2), &value->bytes);
    }
    return false;
}

// Writes the exact spelling parseValue() demands, with lower-case type names and a dword padded to
// eight digits: 30 becomes dword:0000001e.
QString valueLine(const RegistryFile::Value& value)
{
    QString line = value.name.isEmpty() ? QStringLiteral("@") : quoted(value.name);
    line += QLatin1Char('=');
    switch (value.type) {
    case RegistryFile::Value::Type::Text:
        return line + quoted(value.text);
    case RegistryFile::Value::Type::DWord:
        return line + QStringLiteral("dword:%1").arg(value.dword, 8, 16, QLatin1Char('0'));
    case RegistryFile::Value::Type::Binary:
        return line + QStringLiteral("hex:") + hexBytes(value.bytes);
    case RegistryFile::Value::Type::Other:
        return line + QStringLiteral("hex(%1):").arg(value.otherType, 0, 16) + hexBytes(value.bytes);
    }
    return line;
}

// The lines of a text whose lines end in LF, CRLF or CR, in any mix.
QVector<QStringView> splitLines(const QString& text)
{
    // The views point into `text`, which must outlive them.
    QVector<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        lines.append(QStringView(text).mid(start, i - start));
        // Takes CRLF as one line end; otherwise each such line would be followed by an empty one,
        // kept as a comment.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Keeps a last line that has no line end. A text that does end in one gets no extra empty
    // line, so the final LF of serialize() does not add up over rewrites.
    if (start < text.size())
        lines.append(QStringView(text).mid(start));
    return lines;
}

// Why a "[...]" line is no section of this file, or an empty text when it is one.
QString sectionProblem(QStringView line)
{
    // The caller has seen the opening bracket. A blank after the closing one also ends up here,
    // which is why parse() takes the wording from lineProblem().
    if (!line.endsWith(QLatin1Char(']')))
        return QStringLiteral("اسم مفتاح غير مكتمل");
    const QString path = line.mid(1, line.size() - 2).toString();
    // Must be refused here, because isValidKeyPath() would accept "-Name" and a key of that name
    // would be created.
    if (path.startsWith(QLatin1Char('-')))
        return QStringLiteral("سطر حذف مفتاح [-...] لا يصلح في ملف الإعدادات");
    // isValidKeyPath() refuses root names too; asking first gives the more helpful reason.
    if (RegistryFile::startsWithRootName(path))
        return QStringLiteral("اسم المفتاح يبدأ باسم الجذر، ومفاتيح هذا الملف تُكتب بدون HKEY_LOCAL_MACHINE\\");
    if (!RegistryFile::isValidKeyPath(path))
        return QStringLiteral("اسم مفتاح غير صالح");
    return QString();
}

// The reasons below only explain a refusal: what the file accepts is decided above, and a file
// reads exactly as it did before they were written.

const QString NotAValue = QStringLiteral("ليس قيمة تحت مفتاح");
const QString Spaces = QStringLiteral("في السطر مسافة خارج علامات التنصيص، فاحذفها: يُكتب السطر بلا مسافات، مثل "
                                      "\"adad\"=\"3\"");
const QString LoneBackslash = QStringLiteral("في النص شرطة مائلة \\ وحدها: تُكتب داخل علامات التنصيص مضاعفة، مثل "
                                             "\"C:\\\\temp\"");

// The first line of what regedit exports.
bool isRegeditHeader(QStringView line)
{
    // The export header carries a version after this text, so only its beginning is compared,
    // while REGEDIT4 must be the whole line.
    return line.startsWith(QLatin1String("Windows Registry Editor"), Qt::CaseInsensitive)
        || line.compare(QLatin1String("REGEDIT4"), Qt::CaseInsensitive) == 0;
}

bool hasBlank(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// Why the quoted text that opens at `pos` does not read.
QString quotedProblem(QStringView line, qsizetype pos)
{
    // Follows readQuoted() from the opening quote. On a backslash the inner step moves to the
    // escaped character, so an escaped quote does not end the loop. In "C:\temp" the 't' is no
    // known escape, and the backslash is named as the cause.
    for (++pos; pos < line.size() && line.at(pos) != QLatin1Char('"'); ++pos) {
        if (line.at(pos) != QLatin1Char('\\') || ++pos >= line.size())
            continue;
        const QChar e = line.at(pos);
        if (e != QLatin1Char('n') && e != QLatin1Char('r') && e != QLatin1Char('\\') && e != QLatin1Char('"'))
            return LoneBackslash;
    }
    // A lone backslash before the last quote makes that quote part of the text ("C:\").
    if (line.endsWith(QLatin1String("\\\"")))
        return LoneBackslash;
    return QStringLiteral("لا توجد علامة التنصيص \" التي تغلق النص");
}

// Why a line that begins like a value ('"' or '@') and that parseValue refused does not read.
QString valueProblem(QStringView line)
{
    // Takes the same steps as parseValue(), in the same order, and names the first one that fails.
    // A new value form has to be added to both.
    qsizetype pos = 0;
    QString text;
    if (line.startsWith(QLatin1Char('@')))
        pos = 1;
    else if (!readQuoted(line, pos, &text))
        return quotedProblem(line, 0);
    if (pos >= line.size() || line.at(pos) != QLatin1Char('=')) {
        qsizetype next = pos;
        // Looks past blanks to tell a blank before the '=' from a missing '='.
        while (next < line.size() && line.at(next).isSpace())
            ++next;
        if (next > pos && next < line.size() && line.at(next) == QLatin1Char('='))
            return Spaces;
        return QStringLiteral("بعد اسم القيمة يجب أن تأتي علامة =");
    }
    const qsizetype start = ++pos;
    const QStringView data = line.mid(start);
    if (!data.isEmpty() && data.front().isSpace())
        return Spaces;
    if (data.startsWith(QLatin1Char('"'))) {
        if (!readQuoted(line, pos, &text))
            return quotedProblem(line, start);
        // The quoted text reads, yet parseValue() refused the line, so something must follow the
        // closing quote.
        return QStringLiteral("بعد علامة التنصيص التي تغلق النص كلام زائد؛ علامة التنصيص داخل النص تُكتب \\\"");
    }
    if (data == QLatin1String("-"))
        return QStringLiteral("سطر حذف قيمة (=-) لا يصلح في ملف الإعدادات");
    const std::pair<QLatin1String, QString> types[] = {
        { QLatin1String("dword:"), QStringLiteral("dword:") },
        { QLatin1String("hex:"), QStringLiteral("hex:") },
        { QLatin1String("hex("), QStringLiteral("hex(…):") },
    };
    for (const auto& [type, shown] : types) {
        // Matches only when the case is ignored, as with "DWORD:", so the letters' case is what is
        // wrong.
        if (data.startsWith(type, Qt::CaseInsensitive) && !data.startsWith(type))
            return QStringLiteral("نوع القيمة يُكتب بحروف صغيرة: %1").arg(shown);
    }
    if (data.startsWith(QLatin1String("dword:"))) {
        const QStringView digits = data.mid(6);
        if (hasBlank(digits))
            return Spaces;
        // A minimum of 0 and the text's own size as maximum leave only the characters to be
        // judged. The length is what remains for the next message: "dword:3" is told that it has 1
        // digit.
        if (!isHexDigits(digits, 0, digits.size()))
            return QStringLiteral("الرقم بعد dword: يُكتب بالأرقام 0 إلى 9 والحروف a إلى f وحدها، مثل dword:0000001e");
        return QStringLiteral("عدد خانات الرقم بعد dword: هو %1، ويجب أن يكون 8 بالضبط، مثل dword:00000003")
            .arg(digits.size());
    }
    if (data.startsWith(QLatin1String("hex:")) || data.startsWith(QLatin1String("hex("))) {
        if (hasBlank(data))
            return Spaces;
        const qsizetype close = data.indexOf(QLatin1String("):"));
        // A position of 4 means empty brackets, and -1 that the closing mark is absent. With a
        // valid type, only the bytes can be at fault.
        if (data.startsWith(QLatin1String("hex(")) && (close <= 4 || !isHexDigits(data.mid(4, close - 4), 1, 7)))
            return QStringLiteral("بعد hex( يُكتب رقم النوع ثم ):، مثل hex(7):61,00");
        return QStringLiteral("بعد hex: يُكتب كل بايت بخانتين، وبين كل بايتين فاصلة، مثل hex:01,02");
    }
    return QStringLiteral("القيمة بعد = ليست نصًا بين علامتي تنصيص، ولا dword: ولا hex:");
}

// Why the file refuses this line; empty for a line that reads (`underKey`: a section stands
// above it).
QString lineProblem(QStringView line, bool underKey)
{
    // Meant for lines parse() has refused, so the order of the tests sets which reason is shown,
    // not what is accepted.
    const QStringView trimmed = line.trimmed();
    if (isRegeditHeader(trimmed))
        return QStringLiteral("سطر العنوان الذي يكتبه regedit في أول ما يصدّره لا يصلح في ملف الإعدادات: احذف السطر");
    if (trimmed.size() != line.size()) {
        // The blanks are named only when the line reads without them.
        const QString inner = lineProblem(trimmed, true);
        if (!inner.isEmpty())
            return inner;
        // The sizes differ, so at least one of the two is true.
        const bool leading = line.front().isSpace();
        const bool trailing = line.back().isSpace();
        if (leading && trailing)
            return QStringLiteral("في أول السطر وآخره مسافات، فاحذفها");
        return leading ? QStringLiteral("في أول السطر مسافة، فاحذفها") : QStringLiteral("في آخر السطر مسافة، فاحذفها");
    }
    // Needed for an indented comment: parse() accepts a semicolon only at the start of the line,
    // and the empty answer lets the blank before it be named.
    if (line.startsWith(QLatin1Char(';')))
        return QString();
    if (line.startsWith(QLatin1Char('[')))
        return sectionProblem(line);
    if (!line.startsWith(QLatin1Char('"')) && !line.startsWith(QLatin1Char('@')))
        return NotAValue;
    RegistryFile::Value value;
    // The value itself reads, so the only thing wrong can be that no section stands above it.
    if (parseValue(line, &value))
        return underKey ? QString() : NotAValue;
    return valueProblem(line);
}

// Whether the bytes are UTF-16, as regedit exports: with its byte order mark, or without it, when
// most characters are ASCII, each with a zero byte on the same side.
bool looksLikeUtf16(const QByteArray& data)
{
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF"))
        return true;
    // A sample of the first 256 pairs is enough to judge by. Data shorter than two bytes gives no
    // pairs and counts as not UTF-16.
    const qsizetype pairs = std::min<qsizetype>(data.size() / 2, 256);
    qsizetype zeroSecond = 0;
    qsizetype zeroFirst = 0;
    for (qsizetype i = 0; i < pairs; ++i) {
        const bool first = data.at(2 * i) == '\0';
        const bool second = data.at(2 * i + 1) == '\0';
        // A pair with two zeros counts for neither side. "[S" stored low byte first is 5B 00 53 00
        // and adds 2 here.
        zeroSecond += second && !first;
        zeroFirst += first && !second;
    }
    // More than half is required: 6 of 10 pairs pass, 5 do not.
    return pairs > 0 && std::max(zeroSecond, zeroFirst) * 2 > pairs;
}

const QString NotUtf8 = QStringLiteral("نصه ليس بترميز UTF-8");
// Built from NotUtf8, which must stay defined above it, since constants of one source file are
// initialized from top to bottom.
const QString Utf16 = NotUtf8 + QStringLiteral(" بل بترميز UTF-16 كما يحفظه regedit: احفظه من جديد بترميز UTF-8");
} // namespace

// Text counts its UTF-8 bytes plus one, so "ab" is 3, an empty text 1, and an Arabic letter adds
// 2.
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

// Reads the whole file or refuses it at the first bad line. On false `error` is set and `file`
// keeps its old content, as the keys are built in a local object.
bool RegistryFile::parse(const QByteArray& data, RegistryFile* file, QString* error)
{
    // The decoder drops a leading byte order mark.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(data);
    if (decoder.hasError()) {
        *error = looksLikeUtf16(data) ? Utf16 : NotUtf8;
        return false;
    }
    // UTF-16 without its byte order mark decodes, zero bytes and all, and is refused at a line.
    auto refuse = [&](int index, const QString& reason) {
        // A zero byte is required as well, so text without one gets the message about its line.
        // That line counts from 1.
        if (data.contains('\0') && looksLikeUtf16(data))
            *error = Utf16;
        else
            *error = QStringLiteral("السطر %1: %2").arg(index + 1).arg(reason.isEmpty() ? NotAValue : reason);
        return false;
    };
    RegistryFile result;
    // No section seen yet; a value line is refused while this is negative.
    int current = -1;
    // Per key, case-folded value name -> position: a file of many values reads in linear time.
    QHash<int, QHash<QString, int>> valuePositions;
    QHash<QString, int>* positions = nullptr;
    // Comments and blank lines wait here until a section or value line takes them.
    QStringList comments;
    const QVector<QStringView> lines = splitLines(text);
    for (int i = 0; i < lines.size(); ++i) {
        const QStringView line = lines.at(i);
        // A line of blanks alone is kept as a comment, although blanks around any other line are
        // refused.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char(';'))) {
            comments.append(line.toString());
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            // The test uses the strict check; only the wording comes from lineProblem(), which can
            // also name a blank at either end.
            if (!sectionProblem(line).isEmpty())
                return refuse(i, lineProblem(line, current >= 0));
            // As in a .reg file, a key brings every key above it into being.
            const QString path = line.mid(1, line.size() - 2).toString();
            Key& key = result.createKey(path);
            // What stands above the first section belongs to the file and not to that key, so
            // removing the key leaves it in place.
            if (current < 0 && result.m_leading.isEmpty())
                result.m_leading.swap(comments);
            // Appended and not assigned, because a section may occur twice; its values then join
            // the same key.
            key.comments += comments;
            comments.clear();
            current = result.m_index.value(path.toCaseFolded());
            // Points into the hash, whose next insertion may move its entries. Only this line
            // inserts, and it takes the pointer anew at each section.
            positions = &valuePositions[current];
            continue;
        }
        Value value;
        if (current < 0 || !parseValue(line, &value))
            return refuse(i, lineProblem(line, current >= 0));
        // The swap also empties `comments` for the next line.
        value.comments.swap(comments);
        Key& key = result.m_keys[current];
        const QString folded = value.name.toCaseFolded();
        const auto known = positions->constFind(folded);
        if (known == positions->constEnd()) {
            positions->insert(folded, static_cast<int>(key.values.size()));
            key.values.append(std::move(value));
        } else {
            // A name given twice keeps the later value, and the comments of both lines.
            value.comments = key.values.at(*known).comments + value.comments;
            // The value stays at the first line's position: "a"="1" followed by "A"="2" leaves one
            // value there, named A with the text 2.
            key.values[*known] = std::move(value);
        }
    }
    // Without any section all collected lines are leading ones, and the swap leaves nothing to be
    // written a second time as trailing.
    if (current < 0)
        result.m_leading.swap(comments);
    result.m_trailing.swap(comments);
    *file = result;
    return true;
}

QByteArray RegistryFile::serialize() const
{
    QStringList lines = m_leading.isEmpty() ? QStringList { Header } : m_leading;
    // Parent keys brought in by createKey() are written as sections too. A blank line added before
    // a section is read back as a comment line, so the next write does not add another.
    for (const Key& key : m_keys) {
        // A section without comments of its own stands after one blank line.
        if (!key.comments.isEmpty())
            lines += key.comments;
        else if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + key.path + QLatin1Char(']'));
        for (const Value& value : key.values) {
            lines += value.comments;
            lines.append(valueLine(value));
        }
    }
    lines += m_trailing;
    // Lines end in LF whatever the file used before, and no byte order mark is written.
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// Compares the spelling apart from case; a trailing backslash makes two paths differ.
bool RegistryFile::samePath(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool RegistryFile::startsWithRootName(const QString& path)
{
    static const QStringList roots = { QStringLiteral("HKEY_LOCAL_MACHINE"),  QStringLiteral("HKLM"),
                                       QStringLiteral("HKEY_CURRENT_USER"),   QStringLiteral("HKCU"),
                                       QStringLiteral("HKEY_CLASSES_ROOT"),   QStringLiteral("HKCR"),
                                       QStringLiteral("HKEY_USERS"),          QStringLiteral("HKU"),
                                       QStringLiteral("HKEY_CURRENT_CONFIG"), QStringLiteral("HKCC") };
    // Only the whole first part counts: "hklm\Software" matches, "HKLMx\Software" does not.
    return roots.contains(path.section(QLatin1Char('\\'), 0, 0), Qt::CaseInsensitive);
}

bool RegistryFile::isValidKeyPath(const QString& path)
{
    // The empty path is the root key, written as "[]".
    if (path.isEmpty())
        return true;
    // An empty part comes from a backslash at either end or two in a row.
    if (startsWithRootName(path) || path.split(QLatin1Char('\\')).contains(QString()))
        return false;
    // A line break or other control character in a path would not survive being written as one
    // line.
    return std::none_of(path.begin(), path.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Needed after each removal, since the keys behind a removed one move up. createKey() only appends
// and updates the index itself.
void RegistryFile::reindex()
{
    m_index.clear();
    for (int i = 0; i < m_keys.size(); ++i)
        m_index.insert(m_keys.at(i).path.toCaseFolded(), i);
}

RegistryFile::Key* RegistryFile::findKey(const QString& path)
{
    const auto found = m_index.constFind(path.toCaseFolded());
    // The pointer holds only until a key is added or removed.
    return found == m_index.constEnd() ? nullptr : &m_keys[*found];
}

const RegistryFile::Key* RegistryFile::findKey(const QString& path) const
{
    return const_cast<RegistryFile*>(this)->findKey(path);
}

// Returns the key at `path`, creating it and any missing key above it. The path is not checked
// here: callers must have passed it through isValidKeyPath(). The reference is invalid once
// another key is added or removed.
RegistryFile::Key& RegistryFile::createKey(const QString& path)
{
    const QStringList parts = path.isEmpty() ? QStringList { QString() } : path.split(QLatin1Char('\\'));
    QString prefix;
    for (int i = 0; i < parts.size(); ++i) {
        // For "A\B\C" this runs through "A", "A\B" and "A\B\C", so a parent comes before its new
        // children in the list.
        prefix = i == 0 ? parts.at(i) : prefix + QLatin1Char('\\') + parts.at(i);
        // A key that exists keeps its own spelling; new keys below it follow that spelling.
        if (const Key* existing = findKey(prefix)) {
            // With "Software" present, creating "software\New" adds "Software\New".
            prefix = existing->path;
        } else {
            // The size before the append is the position the new key will get, so the two lines
            // must stay in this order.
            m_index.insert(prefix.toCaseFolded(), static_cast<int>(m_keys.size()));
            m_keys.append(Key { prefix, {}, {} });
        }
    }
    // Finds the key even when the stored spelling differs from `path`, because the index is
    // case-folded.
    return *findKey(path);
}

// Removes this key alone, with its values and comments; keys below it stay. False means there was
// no such key.
bool RegistryFile::removeKey(const QString& path)
{
    const Key* key = findKey(path);
    if (!key)
        return false;
    // The pointer lies inside the list, so its distance from the start is the key's position.
    m_keys.removeAt(key - m_keys.constData());
    reindex();
    return true;
}

bool RegistryFile::removeTree(const QString& path)
{
    if (!findKey(path))
        return false;
    // The backslash keeps siblings out: removing "A\B" takes "A\B\C" but leaves "A\Bc".
    const QString below = path + QLatin1Char('\\');
    m_keys.removeIf(
        [&](const Key& key) { return samePath(key.path, path) || key.path.startsWith(below, Qt::CaseInsensitive); });
    reindex();
    return true;
}

// Lists direct children only, by last name and in file order: with A, A\B and A\B\C, asking for A
// gives "B". An unknown path gives an empty list.
QStringList RegistryFile::subKeys(const QString& path) const
{
    QStringList names;
    const QString prefix = path.isEmpty() ? QString() : path + QLatin1Char('\\');
    for (const Key& key : m_keys) {
        // The size test skips the key itself, and for the empty path the root key, whose name
        // would be empty.
        if (key.path.size() <= prefix.size() || !key.path.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString rest = key.path.mid(prefix.size());
        if (!rest.contains(QLatin1Char('\\')))
            names.append(rest);
    }
    return names;
}

// An empty name finds the default value. The pointer holds until the key's value list changes;
// nullptr means no such value.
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
    // The cast only shares the search; the result is const again for the caller.
    return findValue(const_cast<Key&>(key), name);
}
