/*
 * Takes a device's port setting apart and words the refusals; split() leaves unknown words and bad
 * values to its caller.
 */
#include "engine/DeviceOptions.h"

bool DeviceOptions::names(const QString& device, const QString& name)
{
    return device == name || device.startsWith(name + QLatin1Char(':'));
}

QString DeviceOptions::optionText(const QString& device, const QString& name)
{
    // The cut falls just past the colon: "virtual:answer=K" is cut at 8 and gives "answer=K".
    return names(device, name) ? device.mid(name.size() + 1) : QString();
}

// *items is written only on success and *problem only on failure. Empty items, as in "a,,b", are
// skipped.
bool DeviceOptions::split(const QString& text, const QStringList& known, QList<Item>* items, QString* problem)
{
    QList<Item> result;
    for (const QString& raw : text.split(QLatin1Char(','))) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        // Only the first "=" separates, so a value may hold more of them, but not a comma.
        const int equals = item.indexOf(QLatin1Char('='));
        if (equals < 0) {
            if (known.contains(item)) {
                *problem = QStringLiteral("الخيار %1 يحتاج إلى قيمة بعد =").arg(item);
                return false;
            }
            // The null value marks a bare word, which unknownWord() prints without "=".
            result.append({ item, QString() });
            continue;
        }
        result.append({ item.left(equals).trimmed(), item.mid(equals + 1).trimmed() });
    }
    *items = result;
    return true;
}

QString DeviceOptions::badValue(const Item& item)
{
    return QStringLiteral("قيمة غير صالحة للخيار %1: \"%2\"").arg(item.word, item.value);
}

QString DeviceOptions::unknownWord(const Item& item)
{
    const QString text = item.value.isNull() ? item.word : item.word + QLatin1Char('=') + item.value;
    return QStringLiteral("خيار غير معروف: \"%1\"").arg(text);
}
