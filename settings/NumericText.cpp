#include "settings/NumericText.h"

double NumericText::value(const QString& text)
{
    // Blanks are skipped anywhere in the number, as the original conversion does ("1 2" is 12).
    QString number;
    bool seenDigit = false;
    bool seenPoint = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            continue;
        // A sign counts only as the first character kept: "5-3" reads 5.
        if (number.isEmpty() && !seenDigit && (c == QLatin1Char('-') || c == QLatin1Char('+'))) {
            number += c;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            number += c;
            seenDigit = true;
        } else if (c == QLatin1Char('.') && !seenPoint) {
            number += c;
            seenPoint = true;
        } else {
            break;
        }
    }
    bool ok = false;
    const double result = number.toDouble(&ok);
    return ok ? result : 0.0;
}

QString NumericText::plusOne(const QString& text)
{
    // Fifteen significant digits turn "2.5" into "3.5" and print whole counts below 10^15 without
    // an exponent.
    return QString::number(value(text) + 1, 'g', 15);
}
