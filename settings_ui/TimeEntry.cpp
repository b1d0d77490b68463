/*
 * Reads a typed time by trimming it, testing for the marker, then splitting at the colons and
 * checking the parts for length, digits and range. A part is first turned into ASCII digits, so
 * Arabic-Indic input takes the same path and the stored text has one form. A result starts as
 * Refused, and parse changes the kind only when the checks have passed. display goes the other
 * way, from a stored value to grid text.
 */
#include "settings_ui/TimeEntry.h"

#include "settings_ui/TypedDigit.h"

#include <QDateTime>
#include <QStringList>
#include <QTime>

namespace {
// The digits of a text as ASCII digits, or an empty text when it holds anything but digits.
QString asciiDigits(const QString& part)
{
    QString digits;
    for (const QChar c : part) {
        if (TypedDigit::value(c) < 0)
            return {};
        digits.append(TypedDigit::ascii(c));
    }
    return digits;
}

// Checks the digit count before converting, so toInt gets two digits at most here and cannot
// overflow. An empty part fails too, which refuses ":30".
bool number(const QString& part, int maxDigits, int limit, int* result)
{
    const QString digits = asciiDigits(part);
    if (digits.isEmpty() || digits.size() > maxDigits)
        return false;
    *result = digits.toInt();
    return *result <= limit;
}
} // namespace

TimeEntry::Result TimeEntry::parse(const QString& typed)
{
    Result result;
    const QString text = typed.trimmed();
    // The marker must be a single digit: "01" is no marker, and having no colon it is refused
    // below.
    if (asciiDigits(text) == QLatin1String("1")) {
        result.kind = Kind::Marker;
        result.value = Marker;
        return result;
    }

    const QStringList parts = text.split(QLatin1Char(':'));
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    // Minutes and seconds take two digits so that "7:3" is not read as 07:03 by mistake.
    const bool valid = (parts.size() == 2 || parts.size() == 3) && number(parts.at(0), 2, 23, &hours)
        && parts.at(1).size() == 2 && number(parts.at(1), 2, 59, &minutes)
        && (parts.size() == 2 || (parts.at(2).size() == 2 && number(parts.at(2), 2, 59, &seconds)));
    if (!valid) {
        result.error = refusalText(typed);
        return result;
    }
    result.kind = Kind::Time;
    result.value = QTime(hours, minutes, seconds).toString(QStringLiteral("HH:mm:ss"));
    return result;
}

QString TimeEntry::display(const QVariant& stored)
{
    switch (stored.typeId()) {
    case QMetaType::QTime:
        return stored.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return stored.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    default:
        return stored.isNull() ? QString() : stored.toString();
    }
}

QString TimeEntry::refusalText(const QString& typed)
{
    return QStringLiteral("الوقت \"%1\" غير صحيح.\n"
                          "اكتب الوقت بالساعة والدقيقة مثل 7:30 أو 13:45 (ويمكن اضافة الثواني مثل 07:30:15)، "
                          "أو اكتب 1 ليبقى السطر بدون جرس.\n"
                          "لم يتغير الوقت المحفوظ.")
        .arg(typed);
}
