#include "settings_ui/AutostartChoice.h"

const QString AutostartChoice::AddQuestion = QStringLiteral("هل تريد   تشغيل البرنامج عند تشغيل الوندز");
const QString AutostartChoice::RemoveQuestion = QStringLiteral("هل تريد الغاء تشغيل البرنامج عند تشغيل الوندز");
const QString AutostartChoice::QuestionTitle = QStringLiteral("استفسار");

AutostartChoice::Action AutostartChoice::decide(bool yes, const QString& storedEntry, const QString& exePath)
{
    const bool on = storedEntry == exePath;
    if (yes)
        return on ? Action::Nothing : Action::AskToAdd;
    return on ? Action::AskToRemove : Action::Nothing;
}

QString AutostartChoice::question(Action action)
{
    switch (action) {
    case Action::AskToAdd:
        return AddQuestion;
    case Action::AskToRemove:
        return RemoveQuestion;
    case Action::Nothing:
        break;
    }
    return {};
}
