/*
 * Holds one registry value as a kind with its text or number, built by the factory functions and
 * read back as text or tested against zero.
 */
#include "RegistryValue.h"

RegistryValue RegistryValue::text(const QString& value)
{
    RegistryValue result;
    result.m_kind = Kind::Text;
    result.m_text = value;
    return result;
}

RegistryValue RegistryValue::byte(quint8 value)
{
    RegistryValue result;
    result.m_kind = Kind::Byte;
    result.m_number = value;
    return result;
}

RegistryValue RegistryValue::number(qint32 value)
{
    RegistryValue result;
    result.m_kind = Kind::Long;
    result.m_number = value;
    return result;
}

RegistryValue RegistryValue::integerZero()
{
    RegistryValue result;
    result.m_kind = Kind::Integer0;
    return result;
}

QString RegistryValue::toText() const
{
    switch (m_kind) {
    case Kind::Empty:
        return QString();
    case Kind::Text:
        return m_text;
    case Kind::Byte:
    case Kind::Long:
    case Kind::Integer0:
        return QString::number(m_number);
    }
    return QString();
}

// An empty value counts as zero. Text counts when it reads as a number equal to zero, so " 0.0 "
// does, while "" and "abc" do not.
bool RegistryValue::equalsZero() const
{
    if (m_kind == Kind::Empty)
        return true;
    if (m_kind != Kind::Text)
        return m_number == 0;
    bool isNumber = false;
    const double value = m_text.trimmed().toDouble(&isNumber);
    return isNumber && value == 0.0;
}

// The kind takes part, so a byte 5 and a long 5 are different values.
bool RegistryValue::operator==(const RegistryValue& other) const
{
    return m_kind == other.m_kind && m_text == other.m_text && m_number == other.m_number;
}
