#pragma once

#include <QChar>
#include <QString>

#include <optional>

class QKeyEvent;

// The decision for one character typed into a ring parameter box: digits only, at most
// limit + 1 of them, typing over a selection replaces it. Backspace always passes. An Arabic
// keyboard types Arabic-Indic digits; they go into the box as the digits 0 to 9 that the
// settings keep (see TypedDigit).
//
// Every key that brings a character code is filtered: Enter, Esc and the Ctrl and Alt
// combinations too, so a paste by key (Ctrl+V, Shift+Insert) is refused like a letter. Keys that
// only move the cursor or the focus (arrows, Home, End, Tab, Delete) bring none and keep their
// usual meaning. Text pasted from the box's own edit menu is not typed and is not filtered.
class RingKeyFilter
{
public:
    static constexpr char16_t Backspace = 8;

    struct Decision
    {
        // Every typed character, refused or not, enables Apply.
        bool enableApply = true;
        bool accept = false;
        // The character the box receives when accepted (a digit as 0 to 9, or Backspace).
        QChar character;
        // Any key but Backspace deletes the selection first, a refused one too.
        bool deleteSelection = false;
        // The box is full: the focus moves on to Apply.
        bool moveFocusToApply = false;
    };

    // The character code a key brings to the box, or none.
    static std::optional<QChar> characterOf(const QKeyEvent& key);

    // `limit` is the most characters the box may hold before the typed one (1 for the count,
    // 2 for the length and the gap).
    static Decision decide(const QString& text, int selectionLength, QChar typed, int limit);
};
