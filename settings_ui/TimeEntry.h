#pragma once

#include <QString>
#include <QVariant>

// What a bell time typed into a day grid becomes. Times are kept as "HH:MM:SS" texts, which the
// engine sorts in time-of-day order; the marker 1 keeps a row in its table without a bell.
// Arabic-Indic digits count as digits: an Arabic keyboard types them.
class TimeEntry
{
public:
    enum class Kind
    {
        Time,
        Marker,
        Refused
    };

    struct Result
    {
        Kind kind = Kind::Refused;
        // The value to store: the normalised time text or the number 1; null when refused.
        QVariant value;
        // Why the text was refused (Arabic), for the grid's error report.
        QString error;
    };

    static constexpr int Marker = 1;

    // "7:30" -> "07:30:00", "13:05:09" -> "13:05:09", "1" -> the marker; anything else is refused.
    static Result parse(const QString& typed);
    // A stored time as the grid shows it: a date/time value as "HH:MM:SS", any other value as its text.
    static QString display(const QVariant& stored);
    static QString refusalText(const QString& typed);
};
