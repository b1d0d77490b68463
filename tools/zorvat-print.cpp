// Writes the bell timetable as a PDF page for administrators and scripts: the week (seven days
// side by side, the school year's days off and special days below), one day, or one special
// timetable, laid out as the settings window prints them. It shows no window: without a display
// it draws through Qt's offscreen platform.

#include "paper/SheetPainter.h"
#include "schedule/AppError.h"
#include "schedule/CalendarStore.h"
#include "schedule/Clock.h"
#include "schedule/Connection.h"
#include "schedule/DaySlots.h"
#include "schedule/ScheduleDatabaseFile.h"
#include "schedule/ScheduleStore.h"
#include "schedule/TimetableFileMessages.h"
#include "schedule/TimetableSheet.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>

namespace {
// These numbers are a promise to scripts and are also written out in UsageText; change both
// together.
enum ExitStatus
{
    Written = 0,
    Failed = 1,
    BadArguments = 2
};

const char* const UsageText
    = "الاستعمال / usage:\n"
      "  zorvat-print [--day DAY | --special NAME] [--gregorian] [--timetable FILE-OR-FOLDER] OUTPUT.pdf\n"
      "\n"
      "يكتب جدول الأجراس في ملف PDF بصفحة A4 واحدة: الأسبوع كاملا (الأيام السبعة جنبا الى جنب،\n"
      "وتحتها أيام العطل والأيام الخاصة في العام الدراسي)، أو يوما واحدا، أو جدولا خاصا.\n"
      "Writes the bell timetable as a one-page A4 PDF: the week (seven days side by side, the school\n"
      "year's days off and special days below) by default, one day (--day sabt or --day السبت), or\n"
      "one special timetable (--special NAME). Dates are Hijri unless --gregorian. The timetable is\n"
      "the program's own unless --timetable names another file (a backup, say).\n"
      "\n"
      "الحالات / exit status: 0 written, 1 failure (the timetable or the output), 2 usage.\n";

// The stream is local, so its text goes out when the function returns and stays in order with
// other messages.
void say(const QString& arabic, const QString& english)
{
    QTextStream err(stderr);
    err << "zorvat-print: " << arabic << '\n' << "zorvat-print: " << english << '\n';
}

// A day by its table name (sabt) or its Arabic name (السبت); -1 for none.
qint16 dayNamed(const QString& name)
{
    // The match is exact, letter case included: sabt is found and Sabt is not. Both Arabic
    // spellings of a day, plain and stretched, are accepted.
    for (qint16 slot = 0; slot < DaySlots::DayCount; ++slot) {
        if (name == DaySlots::tableName(slot) || name == DaySlots::plainName(slot)
            || name == DaySlots::stretchedName(slot))
            return slot;
    }
    return -1;
}

// What the command line asks for. An empty text means the option was not given, so no separate
// flags are kept; with day and special both empty the whole week is printed.
struct Request
{
    QString output;
    QString timetable;
    QString day;
    QString special;
    bool gregorian = false;
};

// Fills the request in one pass and returns false for anything it cannot place; the request may
// then be half filled and must not be used. Whether a day or a special timetable really exists is
// left to sheetFor, which needs the open file.
bool parse(const QStringList& args, Request* request)
{
    for (int index = 0; index < args.size(); ++index) {
        const QString& arg = args.at(index);
        // Takes the argument after an option and moves the loop's index past it, so it is not read
        // again as the output name. It fails when the option is the last argument. The text is
        // taken as it stands, even with a leading dash.
        const auto value = [&](QString* into) {
            if (index + 1 >= args.size())
                return false;
            *into = args.at(++index);
            return true;
        };
        if (arg == QLatin1String("--day")) {
            if (!value(&request->day))
                return false;
        } else if (arg == QLatin1String("--special")) {
            if (!value(&request->special))
                return false;
        } else if (arg == QLatin1String("--timetable")) {
            if (!value(&request->timetable))
                return false;
        } else if (arg == QLatin1String("--gregorian")) {
            request->gregorian = true;
        } else if (arg.startsWith(QLatin1Char('-')) || !request->output.isEmpty()) {
            // An unknown option or a second bare argument ends here, so a file name with an
            // unquoted space is refused rather than half used.
            return false;
        } else {
            request->output = arg;
        }
    }
    // The output name is required, and a day and a special timetable cannot be asked for together,
    // since one page holds one sheet.
    return !request->output.isEmpty() && (request->day.isEmpty() || request->special.isEmpty());
}

// The sheet asked for; an empty title, after saying why, when there is none.
TimetableSheet sheetFor(const Connection& connection, const Request& request)
{
    const QDate today = Clock::currentDate();
    const auto reckoning = request.gregorian ? CalendarDate::Reckoning::Gregorian : CalendarDate::Reckoning::Hijri;
    // A day is tried first, then a special timetable, then the week; parse has already refused a
    // request with both names.
    if (!request.day.isEmpty()) {
        const qint16 slot = dayNamed(request.day);
        if (slot < 0) {
            say(QStringLiteral("لا يوجد يوم باسم «%1». اكتب اسم اليوم مثل السبت او sabt.").arg(request.day),
                QStringLiteral("no day is named \"%1\"; name it as sabt, ahad, athnen, thatha, arba, kames or qamah.")
                    .arg(request.day));
            return {};
        }
        return TimetableSheet::day(connection, slot, today, reckoning);
    }
    if (!request.special.isEmpty()) {
        const CalendarStore calendar(connection);
        QStringList names;
        // The names passed over are gathered on the way, so that when the loop ends without a
        // match the message can list what the file does have.
        for (const CalendarStore::Timetable& timetable : calendar.timetables()) {
            if (timetable.name == request.special)
                return TimetableSheet::special(connection, timetable.id, today, reckoning);
            names.append(timetable.name);
        }
        const QString known = names.isEmpty() ? QStringLiteral("-") : names.join(QStringLiteral("، "));
        // Both texts go in through one arg call. With two calls in a row, a %2 inside the user's
        // own name would be replaced as if it were part of the message.
        say(QStringLiteral("لا يوجد جدول خاص باسم «%1». الجداول الخاصة في الملف: %2").arg(request.special, known),
            QStringLiteral("no special timetable is named \"%1\"; the file has: %2").arg(request.special, known));
        return {};
    }
    return TimetableSheet::week(connection, today, reckoning);
}
} // namespace

int main(int argc, char* argv[])
{
    // Nothing is shown: without a display of its own choice the page is drawn offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform while this object is built, so the variable above has to be set before
    // it.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    static const QStringList help = { QStringLiteral("-h"), QStringLiteral("--help") };
    // Help is looked for before parse, which refuses these words as unknown options, and goes to
    // standard output with status 0.
    if (!args.isEmpty() && help.contains(args.at(0))) {
        QTextStream(stdout) << UsageText;
        return Written;
    }
    Request request;
    if (!parse(args, &request)) {
        QTextStream(stderr) << UsageText;
        return BadArguments;
    }

    // Without --timetable the program's own file is used. A folder, from either source, stands for
    // the standard file name inside it.
    QString path = request.timetable.isEmpty() ? ScheduleStore::databaseFile() : request.timetable;
    if (QFileInfo(path).isDir())
        path = QDir(path).filePath(ScheduleStore::DatabaseFileName);
    // Declared outside the try block because the page is drawn after it, when the connection has
    // already gone out of scope.
    TimetableSheet sheet;
    try {
        Connection connection;
        connection.Open(Connection::connectionTextFor(path, QStringLiteral(";")));
        // Missing day tables are looked for before the integrity check and the reading, so the
        // user is told about the repair command and not just given a general read error.
        const QList<qint16> missing = ScheduleDatabaseFile::missingTables(connection.database());
        if (!missing.isEmpty()) {
            say(TimetableFileMessages::missingTables(path, missing),
                QStringLiteral("%1 lacks day tables; repair it with zorvat-newdb --repair").arg(path));
            return Failed;
        }
        connection.checkIntegrity();
        sheet = sheetFor(connection, request);
    } catch (const AppError& error) {
        // The Arabic line prefers the error's detail and falls back on its description when there
        // is none; the English line carries the description.
        const QString detail = error.detail().isEmpty() ? error.description() : error.detail();
        say(detail, QStringLiteral("cannot read the timetable %1: %2").arg(path, error.description()));
        return Failed;
    }
    // An empty title is sheetFor's sign that nothing matched. It has already told the user why, so
    // no second message is printed.
    if (sheet.title.isEmpty())
        return Failed;
    // The painter answers with the reason for a refusal; an empty text means the page was written.
    const QString refusal = SheetPainter::writePdf(sheet, request.output);
    if (!refusal.isEmpty()) {
        say(refusal, QStringLiteral("could not write %1").arg(request.output));
        return Failed;
    }
    QTextStream(stdout) << "zorvat-print: " << request.output << '\n';
    return Written;
}
