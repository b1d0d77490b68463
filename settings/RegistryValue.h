#pragma once

#include <QString>

// The tagged result of a settings read. Every reader turns it into text at once.
class RegistryValue
{
public:
    enum class Kind
    {
        Empty,
        Text,
        Byte,
        Long,
        Integer0
    };

    RegistryValue() = default;
    static RegistryValue text(const QString& value);
    static RegistryValue byte(quint8 value);
    static RegistryValue number(qint32 value);
    // What a number or binary value reads as when its second read fails.
    static RegistryValue integerZero();

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Kind::Empty; }

    // Empty gives the empty text, a text itself, a number its decimal digits.
    QString toText() const;
    // Compared with the number 0: empty and the numbers 0 are equal to it, texts never are.
    bool equalsZero() const;

    bool operator==(const RegistryValue& other) const;
    bool operator!=(const RegistryValue& other) const { return !(*this == other); }

private:
    Kind m_kind = Kind::Empty;
    QString m_text;
    qint32 m_number = 0;
};
