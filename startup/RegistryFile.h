#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// The machine-wide settings as a document in the style of a .reg file: "[Key\Path]" sections,
// then one line per value: "name"="text", "name"=dword:0000001e, "name"=hex:01,02 or
// "name"=hex(N):.. for other types; @ names the default value. Keys and value names match
// without regard to case, as on the platform the program comes from.
class RegistryFile
{
public:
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

        // Size of the data in bytes as the platform would report it (a text with its zero).
        int dataSize() const;
    };

    struct Key
    {
        QString path;
        QVector<Value> values;
    };

    // False with the line number and reason in `error` when the text cannot be read as a store.
    static bool parse(const QByteArray& data, RegistryFile* file, QString* error);
    QByteArray serialize() const;

    Key* findKey(const QString& path);
    const Key* findKey(const QString& path) const;
    // Creates the key and every missing key above it.
    Key& createKey(const QString& path);
    bool removeKey(const QString& path);
    // Direct subkeys, in the order the file holds them.
    QStringList subKeys(const QString& path) const;

    static Value* findValue(Key& key, const QString& name);
    static const Value* findValue(const Key& key, const QString& name);

    static bool samePath(const QString& a, const QString& b);
    // A key path the store can hold: empty (the root itself) or names separated by single
    // backslashes, without control characters, so that it stays one "[...]" line.
    static bool isValidKeyPath(const QString& path);

private:
    QVector<Key> m_keys;
};
