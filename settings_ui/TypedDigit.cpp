/*
 * Recognises a digit by its offset within one of three ten-character runs: U+0665 has the value 5
 * and becomes '5'.
 */
#include "settings_ui/TypedDigit.h"

int TypedDigit::value(QChar typed)
{
    const char16_t code = typed.unicode();
    for (const char16_t zero : { u'0', u'\u0660', u'\u06F0' }) {
        if (code >= zero && code <= zero + 9)
            return code - zero;
    }
    return -1;
}

QChar TypedDigit::ascii(QChar typed)
{
    const int digit = value(typed);
    return digit < 0 ? typed : QLatin1Char(static_cast<char>('0' + digit));
}
