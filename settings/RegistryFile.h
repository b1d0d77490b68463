#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// The machine-wide settings as a document in the style of a .reg file: "[Key\Path]" sections,
// then one line per value: "name"="text", "name"=dword:0000001e, "name"=hex:01,02 or
// "name"=hex(N):.. for other types; @ names the default value. Keys and value names match
// without regard to case, as on the platform the program comes from. Lines may end in LF, CRLF
// or CR, and the file may begin with a UTF-8 byte order mark. Comments (";") and blank lines
// are kept with the key or value below them, so a file written back keeps them.
class RegistryFile
{
public:
    // Larger files are refused as damaged: the program's own settings take a few kilobytes.
    static constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

    struct Value
    {
        enum class Type
        {
            Text,
            DWord,
            Binary,
            Other
        };
        QString name;
        Type type = Type::Text;
        QString text;
        quint32 dword = 0;
        QByteArray bytes; // binary and other types
        int otherType = 0;
        // Comment and blank lines that stand above the value in the file.
        QStringList comments;

        // Size of the data in bytes as the platform would report it (a text with its zero).
        int dataSize() const;
    };

    struct Key
    {
        QString path;
        QVector<Value> values;
        // Comment and blank lines that stand above the key's section line in the file.
        QStringList comments;
    };

    // False with the line number and reason in `error` when the text cannot be read as a store.
    static bool parse(const QByteArray& data, RegistryFile* file, QString* error);
    QByteArray serialize() const;

    const QVector<Key>& keys() const { return m_keys; }
    Key* findKey(const QString& path);
    const Key* findKey(const QString& path) const;
    // Creates the key and every missing key above it.
    Key& createKey(const QString& path);
    bool removeKey(const QString& path);
    // Removes the key with every key below it.
    bool removeTree(const QString& path);
    // Direct subkeys, in the order the file holds them.
    QStringList subKeys(const QString& path) const;

    static Value* findValue(Key& key, const QString& name);
    static const Value* findValue(const Key& key, const QString& name);

    static bool samePath(const QString& a, const QString& b);
    // A key path the store can hold: empty (the root itself) or names separated by single
    // backslashes, without control characters, so that it stays one "[...]" line, and not
    // under a key named like a root (HKEY_LOCAL_MACHINE, HKLM, ...), which the file never holds.
    static bool isValidKeyPath(const QString& path);
    static bool startsWithRootName(const QString& path);

private:
    void reindex();

    QVector<Key> m_keys;
    // Case-folded key path -> position in m_keys.
    QHash<QString, int> m_index;
    // Comment and blank lines before the first section and after the last line.
    QStringList m_leading;
    QStringList m_trailing;
};
