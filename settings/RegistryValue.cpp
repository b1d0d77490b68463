/*
 * Builds tagged values and turns them into text or compares them. A factory sets only the fields
 * its kind needs and leaves the others at their defaults, which is why equality can simply compare
 * all three.
 */
#include "settings/RegistryValue.h"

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
    // m_number keeps its default 0, so toText gives "0" and equalsZero is true.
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

bool RegistryValue::equalsZero() const
{
    // A number compared with a text is always less than it, so no text equals 0.
    if (m_kind == Kind::Empty)
        return true;
    return m_kind != Kind::Text && m_number == 0;
}

bool RegistryValue::operator==(const RegistryValue& other) const
{
    // The kind counts as well: number(0) and integerZero() both read as "0" but are not equal.
    return m_kind == other.m_kind && m_text == other.m_text && m_number == other.m_number;
}
