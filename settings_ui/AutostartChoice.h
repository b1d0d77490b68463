#pragma once

#include <QString>

// What a click on the autostart option does. The option is on exactly when the stored entry
// equals the program's path: "yes" asks only when it is not, "no" asks only when it is, so an
// entry left by another copy of the program is never removed by this one.
class AutostartChoice
{
public:
    enum class Action
    {
        Nothing,
        AskToAdd,
        AskToRemove
    };

    // The questions speak of starting with the system (the operating system, whichever it is).
    static const QString AddQuestion;
    static const QString RemoveQuestion;
    static const QString QuestionTitle;

    // `yes` is the button clicked ("نعم" or "لا"); `storedEntry` the entry's text, empty when absent.
    static Action decide(bool yes, const QString& storedEntry, const QString& exePath);
    static QString question(Action action);
    // For an account that may not change the entry: who does, and with which commands.
    static QString setByAdministrator(const QString& exePath);
};
