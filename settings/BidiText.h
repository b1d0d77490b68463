#pragma once

#include <QString>

// Left-to-right runs inside an Arabic text: paths, commands, port and file names, engine texts.
// Shown in a right-to-left paragraph without help, a path's leading "/" lands at the wrong end and
// a command's words swap places. Each run is wrapped as a left-to-right isolate (U+2066 ... U+2069)
// so it reads as typed, wherever the line breaks. Every message box, note and tooltip with such
// text goes through here; a text without Arabic is returned as it is.
class BidiText
{
public:
    static constexpr char16_t LeftToRightIsolate = 0x2066;
    static constexpr char16_t PopDirectionalIsolate = 0x2069;

    static QString isolated(const QString& text);
};
