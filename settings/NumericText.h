#pragma once

#include <QString>

// Ring parameters, counters and port numbers are kept as texts and read by their numeric value:
// the leading decimal number of the text, 0 when it has none ("" and "abc" read 0, " 12x" 12).
class NumericText
{
public:
    static double value(const QString& text);
    // A counting text: its numeric value plus one, as text ("رسالة" gives "1").
    static QString plusOne(const QString& text);
};
