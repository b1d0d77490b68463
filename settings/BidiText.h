#pragma once

#include <QString>

// Left-to-right runs inside an Arabic text: paths, commands, port and file names, engine texts.
// Shown in a right-to-left paragraph without help, a path's leading "/" lands at the wrong end and
// a command's words swap places. Each run is wrapped as a left-to-right isolate (U+2066 ... U+2069)
// so it reads as typed, and is kept on one line: a path broken after one of its slashes, or a
// command broken between its words, can be neither read nor typed again. Every message box, note
// and tooltip with such text goes through here; a text without Arabic is returned as it is.
class BidiText
{
public:
    static constexpr char16_t LeftToRightIsolate = 0x2066;
    static constexpr char16_t PopDirectionalIsolate = 0x2069;
    // What keeps a run on one line: its blanks become no-break spaces, and a word joiner sits
    // wherever else a line could break (after a path's slashes, a command's hyphens).
    static constexpr char16_t NoBreakSpace = 0x00A0;
    static constexpr char16_t WordJoiner = 0x2060;

    static QString isolated(const QString& text);
    // The text as it was before isolated(): without the isolates and word joiners, with plain
    // blanks, so that a shown text can be compared with a command or path as typed.
    static QString plain(const QString& text);
};
