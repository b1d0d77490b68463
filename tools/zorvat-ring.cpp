// Asks the running bell program to ring the bell now, as its timer window's button does: an
// assembly, a drill, a test of the device. For administrators and scripts; only the account
// that runs the program, root and the staff group may ask.

#include "engine/RingNowClient.h"
#include "engine/RingNowProtocol.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

#include <pwd.h>
#include <unistd.h>

namespace {
// These values are the process's exit status, so scripts depend on the numbers. UsageText spells
// them out again by hand; change both together.
enum ExitStatus
{
    Rung = 0,
    Refused = 1,
    BadArguments = 2,
    NotRunning = 3,
    NotAllowed = 4,
    Failed = 5
};

// Goes to stdout with status 0 when help is asked for, and to stderr with status 2 after an
// unknown option.
const char* const UsageText
    = "الاستعمال / usage:\n"
      "  zorvat-ring [MESSAGE]\n"
      "\n"
      "يطلب من برنامج الجرس العامل الآن قرع الجرس فورا، بعدد المرات والمدة المحددة في الاعدادات،\n"
      "ويعرض الرسالة MESSAGE على الشاشة (او رسالة عامة اذا لم تكتب رسالة).\n"
      "Asks the running bell program to ring the bell now, with the ring count, length and gap\n"
      "of its settings, showing MESSAGE full screen (a default message when none is given).\n"
      "The program must be running on its timer window. Only root, the account that runs the\n"
      "program and members of the zorvat group may ask.\n"
      "\n"
      "الحالات / exit status: 0 rung, 1 refused (a bell is ringing, the device link is not\n"
      "confirmed, the settings window is open), 2 usage, 3 the program is not running,\n"
      "4 this account may not ask, 5 other failure.\n";

// The command that adds the account running this tool to the staff group.
QString addCommand()
{
    // getpwuid gives null when the account has no passwd entry; the bare number then takes the
    // name's place, so user id 1042 yields "sudo adduser 1042" and the group. The record is in
    // storage that a later lookup may overwrite, so the name is copied out at once.
    const passwd* account = getpwuid(geteuid());
    const QString name = account ? QString::fromLocal8Bit(account->pw_name) : QString::number(geteuid());
    return QStringLiteral("sudo adduser %1 %2").arg(name, RingNowProtocol::StaffGroup);
}

// Everything goes to stderr, success included, which leaves stdout to the help text alone. The
// Arabic line must stay first: the Refused answer puts its reason there, and its English line
// points to "the reason above".
void say(const QString& arabic, const QString& english)
{
    QTextStream err(stderr);
    err << "zorvat-ring: " << arabic << '\n' << "zorvat-ring: " << english << '\n';
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    static const QStringList help = { QStringLiteral("-h"), QStringLiteral("--help"), QStringLiteral("/?") };
    // Only the first argument can be an option: "drill --help" is a message of two words. This
    // test must precede the dash test below, which would otherwise reject -h and --help with
    // status 2.
    if (!args.isEmpty() && help.contains(args.at(0))) {
        QTextStream(stdout) << UsageText;
        return Rung;
    }
    // A mistyped option ends here instead of ringing the bell with the option as its message. A
    // message whose first word begins with a dash is therefore refused too.
    if (!args.isEmpty() && args.at(0).startsWith(QLatin1Char('-'))) {
        QTextStream(stderr) << UsageText;
        return BadArguments;
    }
    // Words given without quotes are joined by single spaces. With no arguments the message is
    // empty, passes the length test and is sent on as it is.
    const QString message = args.join(QLatin1Char(' '));
    // size() counts UTF-16 units, so a character outside the basic plane, such as most emoji,
    // counts as two. A message of exactly MessageLength units passes.
    if (message.size() > RingNowProtocol::MessageLength) {
        say(RingNowProtocol::messageTooLong(),
            QStringLiteral("the message is too long: %1 characters at most.").arg(RingNowProtocol::MessageLength));
        return BadArguments;
    }

    QString reason;
    // Each answer returns its own exit status, except Failed, which breaks out to the common
    // ending below the switch. The reason text is used only for Refused and Failed.
    switch (RingNowClient::request(message, &reason)) {
    case RingNowClient::Answer::Rung:
        say(QStringLiteral("بدأ قرع الجرس."), QStringLiteral("the bell is ringing."));
        return Rung;
    case RingNowClient::Answer::Refused:
        say(reason, QStringLiteral("the program refused to ring now (see the reason above)."));
        return Refused;
    case RingNowClient::Answer::NotRunning:
        say(QStringLiteral("برنامج الجرس لا يعمل الآن على هذا الجهاز، فلم يقرع الجرس."),
            QStringLiteral("the bell program is not running on this machine; nothing rang (%1).")
                .arg(RingNowProtocol::socketPath()));
        return NotRunning;
    // Two causes share this answer. X_OK on a folder asks for the right to pass through it: if
    // that is missing, the advice is to mend the folder, otherwise control falls into Denied and
    // the advice is to join the group.
    case RingNowClient::Answer::NoAccess:
        // The socket could not be reached: its folder may be closed to this account, which no
        // group membership mends.
        if (const QString folder = QFileInfo(RingNowProtocol::socketPath()).absolutePath();
            ::access(QFile::encodeName(folder).constData(), X_OK) != 0) {
            say(QStringLiteral("لا يملك هذا الحساب إذن الدخول إلى المجلد %1 الذي فيه قناة برنامج الجرس، فلم يقرع "
                               "الجرس. يصلح مسؤول الجهاز إذن المجلد بالأمر: sudo zorvat-setup")
                    .arg(folder),
                QStringLiteral("this account may not enter the folder %1 that holds the bell program's socket; "
                               "an administrator mends its rights with: sudo zorvat-setup")
                    .arg(folder));
            return NotAllowed;
        }
        [[fallthrough]];
    case RingNowClient::Answer::Denied:
        say(QStringLiteral("هذا الحساب ليس من مجموعة %1، فلا يمكنه قرع الجرس. يضيفه مسؤول الجهاز بالأمر: %2")
                .arg(RingNowProtocol::StaffGroup, addCommand()),
            QStringLiteral("this account is not in the group %1 and may not ring the bell; an administrator adds "
                           "it with: %2")
                .arg(RingNowProtocol::StaffGroup, addCommand()));
        return NotAllowed;
    case RingNowClient::Answer::Failed:
        break;
    }
    // The reason is put into both lines as it came, so the English line may carry text in another
    // language.
    say(QStringLiteral("تعذر سؤال برنامج الجرس: %1").arg(reason),
        QStringLiteral("could not ask the bell program: %1").arg(reason));
    return Failed;
}
