#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The options of a built-in bell device in its port setting: "word=value" items separated by
// commas, blanks around them ignored, e.g. "virtual:answer=K,trace=/tmp/t.log".
class DeviceOptions
{
public:
    struct Item
    {
        QString word;
        QString value;
    };

    // The setting "NAME" or "NAME:options" names the device NAME.
    static bool names(const QString& device, const QString& name);
    // The option text after "NAME:" (empty without one).
    static QString optionText(const QString& device, const QString& name);

    // The items of an option text. False with an Arabic reason when a word of `known` comes
    // without "=value"; words outside `known` are returned for the caller to refuse.
    static bool split(const QString& text, const QStringList& known, QList<Item>* items, QString* problem);

    // Arabic reasons for the callers' own checks.
    static QString badValue(const Item& item);
    static QString unknownWord(const Item& item);
};
