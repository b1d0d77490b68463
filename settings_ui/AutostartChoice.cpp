/*
 * Works out from the yes or no click, the stored entry and the program's path whether a question
 * is due, and supplies the texts; it only compares and builds strings, so showing them and
 * changing the entry are left to the caller.
 */
#include "settings_ui/AutostartChoice.h"

const QString AutostartChoice::AddQuestion = QStringLiteral("هل تريد   تشغيل البرنامج عند تشغيل النظام");
const QString AutostartChoice::RemoveQuestion = QStringLiteral("هل تريد الغاء تشغيل البرنامج عند تشغيل النظام");
const QString AutostartChoice::QuestionTitle = QStringLiteral("استفسار");

AutostartChoice::Action AutostartChoice::decide(bool yes, const QString& storedEntry, const QString& exePath)
{
    // The comparison is exact and case-sensitive: an entry holding the same path inside quotes
    // counts as off, so yes then gives AskToAdd and no gives Nothing.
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

QString AutostartChoice::setByAdministrator(const QString& exePath)
{
    return QStringLiteral(
               "يحدد مسؤول الجهاز تشغيل البرنامج عند الدخول، ولا يمكن تغييره من هذا الحساب.\n"
               "لإيقافه يكتب المسؤول:\n"
               "sudo zorvat-reg delete 'HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run' /v zorvat /f\n"
               "ولإعادته:\n"
               "sudo zorvat-reg add 'HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run' /v zorvat /d %1 /f")
        .arg(exePath);
}
