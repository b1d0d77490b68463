/*
 * Turns the state of the timetable file into a message that says what is wrong and which command
 * or step mends it. openProblem() looks at the file system first and turns to the engine's error
 * code only when the file is there and readable. The small helpers build the commands, so every
 * message that advises a repair names it in the same form. The functions only inspect the file and
 * return text; raising or showing it is left to the caller.
 */
#include "schedule/TimetableFileMessages.h"

#include "schedule/DaySlots.h"
#include "schedule/SetupCommand.h"

#include <QFileInfo>
#include <QStringList>

namespace {
// The engine's own result codes that the texts tell apart.
enum EngineCode
{
    // These values are compared with the number in QSqlError::nativeErrorCode(), so they must stay
    // equal to the engine's codes.
    Busy = 5,
    Locked = 6,
    Corrupt = 11,
    NotADatabase = 26
};

QString newTimetableCommand(const QString& path)
{
    // The command takes the folder, not the file: for /srv/bells/zvt20.mdb it ends in /srv/bells.
    return QStringLiteral("zorvat-newdb %1").arg(QFileInfo(path).absolutePath());
}

QString repairCommand(const QString& path)
{
    return QStringLiteral("zorvat-newdb --repair %1").arg(QFileInfo(path).absolutePath());
}

QString setupCommand()
{
    return QStringLiteral("sudo %1").arg(SetupCommand::path());
}

QString dayTable(qint16 slot)
{
    return QStringLiteral("جدول يوم %1 (%2)").arg(DaySlots::plainName(slot), DaySlots::tableName(slot));
}
} // namespace

// The checks run from the most basic to the most specific, and the first that applies decides the
// text. An engine error for a missing or unreadable file would say less than the file system does,
// so the code is consulted last.
QString TimetableFileMessages::openProblem(const QString& path, const QSqlError& error)
{
    const QFileInfo file(path);
    // exists() follows links, so a link whose target is gone counts as missing while isSymLink()
    // is still true. That combination leads to the set-up command, which makes the link's target
    // place again; a plain missing file leads to the command for a new timetable.
    if (!file.exists()) {
        // In the installed layout the file beside the program is a link into the shared folder,
        // which the machine's set-up makes.
        return QStringLiteral("ملف جدول الأوقات %1 غير موجود. أنشئ جدولًا جديدًا بالأمر: %2 ، أو استرجع نسخة "
                              "احتياطية منه إلى هذا المكان.")
            .arg(path, file.isSymLink() ? setupCommand() : newTimetableCommand(path));
    }
    if (!file.isFile()) {
        return QStringLiteral("في مكان ملف جدول الأوقات %1 مجلد أو شيء آخر غير الملف. انقله من هناك، ثم استرجع نسخة "
                              "احتياطية من الجدول أو أنشئ جدولًا جديدًا بالأمر: %2")
            .arg(path, newTimetableCommand(path));
    }
    // Depends on the account that runs the program, so the same file can pass here for one user
    // and stop here for another.
    if (!file.isReadable()) {
        return QStringLiteral("لا يستطيع هذا الحساب قراءة ملف جدول الأوقات %1. اطلب من مدير الجهاز إصلاح الصلاحيات "
                              "بالأمر: %2 ، وضم هذا الحساب إلى المجموعة zorvat.")
            .arg(path, setupCommand());
    }
    // The native code is text; when it is empty or no number, toInt() gives 0 and the default
    // message is used.
    switch (error.nativeErrorCode().toInt()) {
    // Both codes mean that the file is held for the moment, not harmed, so the advice names no
    // repair command.
    case Busy:
    case Locked:
        return QStringLiteral("ملف جدول الأوقات %1 مقفل: برنامج آخر يكتب فيه الآن. أغلق ذلك البرنامج، ثم شغّل "
                              "البرنامج من جديد.")
            .arg(path);
    case NotADatabase:
        return QStringLiteral("الملف %1 ليس ملف جدول أوقات (ليس قاعدة بيانات يقرؤها البرنامج). استرجع نسخة "
                              "احتياطية منه، أو انقله جانبًا وأنشئ جدولًا جديدًا بالأمر: %2")
            .arg(path, newTimetableCommand(path));
    case Corrupt:
        return QStringLiteral("ملف جدول الأوقات %1 تالف. استرجع نسخة احتياطية منه، أو انقله جانبًا وأنشئ جدولًا "
                              "جديدًا بالأمر: %2")
            .arg(path, newTimetableCommand(path));
    default:
        return QStringLiteral("تعذر فتح ملف جدول الأوقات %1. تأكد من أن الملف والمجلد الذي فيه موجودان ويمكن "
                              "الكتابة فيهما، أو اطلب من مدير الجهاز إصلاح الصلاحيات بالأمر: %2")
            .arg(path, setupCommand());
    }
}

QString TimetableFileMessages::missingTables(const QString& path, const QList<qint16>& days)
{
    // An empty file has no tables at all, so listing the days would add nothing. The size of a
    // link is that of its target, so this also works through the installed link.
    if (QFileInfo(path).size() == 0) {
        return QStringLiteral("ملف جدول الأوقات %1 فارغ (0 بايت)، فليس فيه أي جدول من جداول الأيام. استرجع نسخة "
                              "احتياطية منه، أو أضف إليه الجداول السبعة فارغة بالأمر: %2")
            .arg(path, repairCommand(path));
    }
    // With several days missing, each becomes its plain name with the table name in brackets,
    // joined by the Arabic comma.
    QStringList tables;
    for (const qint16 slot : days)
        tables.append(dayTable(slot));
    // The three texts go into a single arg() call, which fills all places in one pass; a percent
    // sign in the path is therefore not taken for a place marker.
    return QStringLiteral("ينقص ملف جدول الأوقات %1: %2. لا يعمل البرنامج بدونه. أضف الجداول الناقصة بأوقات فارغة "
                          "بالأمر: %3 (لا يغيّر الأيام الموجودة)، أو استرجع نسخة احتياطية من الملف.")
        .arg(path, tables.join(QStringLiteral("، ")), repairCommand(path));
}

QString TimetableFileMessages::damaged(const QString& path)
{
    // The restore steps of the user guide's backup section, so the school finds them there too.
    return QStringLiteral(
               "ملف جدول الأوقات %1 تالف: جزء من داخله كُتب فوقه أو ضاع، فلا يقرأ البرنامج أوقاته كما "
               "حُفظت. استرجع آخر نسخة احتياطية من الجدول كما في «النسخ الاحتياطي للجدول واسترجاعه» في دليل "
               "الاستخدام: أغلق البرنامج، وانسخ النسخة الاحتياطية مكان الملف %1، ثم أعد صلاحياته بالأمر: %2 . "
               "إن لم تكن عندك نسخة احتياطية فانقل الملف جانبًا وأنشئ جدولًا جديدًا بالأمر: %3")
        .arg(path, setupCommand(), newTimetableCommand(path));
}

QString TimetableFileMessages::unusableTable(const QString& path, qint16 slot)
{
    // Names the table before the path, so the argument order differs from that of the other
    // messages.
    return QStringLiteral("%1 في ملف جدول الأوقات %2 ليس فيه الأعمدة sw1 و ta3 و sw2. استرجع نسخة احتياطية من الملف.")
        .arg(dayTable(slot), path);
}

QString TimetableFileMessages::readOnlyReason(const QString& path)
{
    // Edits go through a journal file that the engine makes beside the file itself.
    const QFileInfo file(QFileInfo(path).canonicalFilePath());
    // canonicalFilePath() is empty when the file or a link's target does not exist. No reason is
    // given then, as a missing file is openProblem()'s subject; an empty result thus does not
    // prove that the file exists.
    if (!file.exists())
        return QString();
    if (!file.isWritable()) {
        return QStringLiteral("ملف جدول الأوقات %1 للقراءة فقط لهذا الحساب: تُعرض الأوقات ولا يمكن تعديلها. "
                              "لتعديلها اطلب من مدير الجهاز إصلاح الصلاحيات بالأمر: %2 ، وضم هذا الحساب إلى المجموعة "
                              "zorvat.")
            .arg(path, setupCommand());
    }
    // This is the folder of the real file, since links were resolved above. With a link beside the
    // program into a shared folder, it is the shared folder that must be writable.
    if (!QFileInfo(file.absolutePath()).isWritable()) {
        return QStringLiteral("لا يستطيع هذا الحساب الكتابة في المجلد %1 الذي فيه ملف جدول الأوقات، ويحتاج تعديل "
                              "الجدول إلى ملف مؤقت بجانبه: تُعرض الأوقات ولا يمكن تعديلها. لتعديلها اطلب من مدير الجهاز "
                              "إصلاح الصلاحيات بالأمر: %2")
            .arg(file.absolutePath(), setupCommand());
    }
    return QString();
}
