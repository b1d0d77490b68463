#include "settings_ui/RingKeyFilter.h"

RingKeyFilter::Decision RingKeyFilter::decide(const QString& text, int selectionLength, QChar typed, int limit)
{
    Decision decision;
    if (typed.unicode() == Backspace) {
        decision.accept = true;
        decision.character = typed;
        return decision;
    }

    const int digit = typed.digitValue();
    decision.accept = digit >= 0;
    if (decision.accept)
        decision.character = QLatin1Char(static_cast<char>('0' + digit));

    decision.deleteSelection = selectionLength > 0;
    const int remaining = static_cast<int>(text.size()) - (decision.deleteSelection ? selectionLength : 0);
    if (remaining > limit) {
        decision.accept = false;
        decision.moveFocusToApply = true;
    }
    return decision;
}
