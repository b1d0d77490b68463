#pragma once

#include <QChar>

// A digit as the staff type it: the digits 0 to 9, or the Arabic-Indic digits that an Arabic
// keyboard types (and the Eastern Arabic-Indic ones of a Persian or Urdu layout). What is stored
// is always written with 0 to 9.
class TypedDigit
{
public:
    // The digit's value, or -1 for any other character.
    static int value(QChar typed);
    // The digit as one of 0 to 9; a character that is no digit comes back unchanged.
    static QChar ascii(QChar typed);
};
