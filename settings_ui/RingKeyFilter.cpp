/*
 * Filters typing in two steps: characterOf turns a key event into the character code it brings, or
 * into nothing, and decide judges that code against the box's text and selection. Neither keeps
 * state or touches a widget, so the caller has to carry out the returned decision. Codes without a
 * digit value, such as 22 for Ctrl+V, come out of decide as refused.
 */
#include "settings_ui/RingKeyFilter.h"

#include "settings_ui/TypedDigit.h"

#include <QKeyEvent>

namespace {
constexpr char16_t CarriageReturn = 13;
constexpr char16_t Escape = 27;
constexpr char16_t Delete = 127;

bool onlyMoves(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    // Shift+Delete cuts and Shift+Insert pastes; alone they delete a character or do nothing.
    case Qt::Key_Delete:
    case Qt::Key_Insert:
        // The keypad's own Delete and Insert carry KeypadModifier, so that one is let through; the
        // exact comparison makes a further modifier turn the key into an editing one.
        return key.modifiers() == Qt::NoModifier || key.modifiers() == Qt::KeypadModifier;
    default:
        return key.key() >= Qt::Key_F1 && key.key() <= Qt::Key_F35;
    }
}
} // namespace

std::optional<QChar> RingKeyFilter::characterOf(const QKeyEvent& key)
{
    const bool control = key.modifiers().testFlag(Qt::ControlModifier);
    // Ctrl+Backspace becomes 127, which decide refuses, while plain Backspace becomes 8, which it
    // accepts.
    if (key.key() == Qt::Key_Backspace)
        return QChar(control ? Delete : Backspace);
    if (onlyMoves(key))
        return std::nullopt;
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
        return QChar(CarriageReturn);
    if (key.key() == Qt::Key_Escape)
        return QChar(Escape);
    // Ctrl with a letter is that letter's control code (Ctrl+V is 22).
    if (control && key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z)
        return QChar(static_cast<char16_t>(key.key() - Qt::Key_A + 1));
    if (!key.text().isEmpty())
        return key.text().at(0);
    // Any other combination that edits, such as Shift+Insert, brings a code that is no digit.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        return QChar(Delete);
    return std::nullopt;
}

RingKeyFilter::Decision RingKeyFilter::decide(const QString& text, int selectionLength, QChar typed, int limit)
{
    Decision decision;
    if (typed.unicode() == Backspace) {
        decision.accept = true;
        decision.character = typed;
        return decision;
    }

    decision.accept = TypedDigit::value(typed) >= 0;
    if (decision.accept)
        decision.character = TypedDigit::ascii(typed);

    decision.deleteSelection = selectionLength > 0;
    const int remaining = static_cast<int>(text.size()) - (decision.deleteSelection ? selectionLength : 0);
    // With limit 1, "12" and no selection leave 2 characters, so even a digit is refused; with one
    // of them selected 1 remains and a digit fits.
    if (remaining > limit) {
        decision.accept = false;
        decision.moveFocusToApply = true;
    }
    return decision;
}
