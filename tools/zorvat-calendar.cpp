// The school's calendar from a shell, for an administrator: a district's holiday calendar
// (.ics) imported into the timetable file, and its days off and special days exported to one.
// The same classes as the settings window's calendar tab do the work.

#include "schedule/AppError.h"
#include "schedule/CalendarImport.h"
#include "schedule/Clock.h"
#include "schedule/IcsCalendar.h"
#include "schedule/ScheduleStore.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <unistd.h>

namespace {
// Gives back 2, so a caller can end with "return usage()"; 1 is kept for work that failed and 0
// for success. The text goes to stderr, which leaves stdout to an export to "-".
int usage()
{
    QTextStream(stderr) << "usage: zorvat-calendar [--timetable FILE] import [--yes] [--dry-run] CALENDAR.ics\n"
                        << "       zorvat-calendar [--timetable FILE] export CALENDAR.ics|-\n"
                        << "import shows the days a holiday calendar adds and those it leaves out (days already\n"
                        << "taken), then adds them all at once after a yes (--yes: without asking; --dry-run:\n"
                        << "only shows). export writes the stored days off and special days.\n"
                        << "FILE is the timetable file (default: the program's own, " << ScheduleStore::DatabaseFileName
                        << ").\n";
    return 2;
}

// Takes the arguments without the program's name and gives the exit status. The whole command line
// is checked before the timetable is opened, so a mistyped command ends with 2 and touches no
// data.
int run(QStringList args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Known only ahead of the command. A folder is taken as it is, any other path by the folder it
    // lies in: /srv/school/x gives /srv/school. A lone --timetable with no value is read as the
    // command and ends in usage().
    if (args.size() >= 2 && args.first() == QLatin1String("--timetable")) {
        const QFileInfo file(args.at(1));
        ScheduleStore::setDatabaseFolder(file.isDir() ? file.absoluteFilePath() : file.absolutePath());
        args = args.mid(2);
    }
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    bool yes = false;
    bool dryRun = false;
    // Options stand between the command and the path. A single "-" does not begin with "--", so it
    // stays as export's path; export itself accepts no option.
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (command == QLatin1String("import") && option == QLatin1String("--yes"))
            yes = true;
        else if (command == QLatin1String("import") && option == QLatin1String("--dry-run"))
            dryRun = true;
        else
            return usage();
    }
    if (args.size() != 1 || (command != QLatin1String("import") && command != QLatin1String("export")))
        return usage();
    const QString path = args.first();

    // Dates in the Hijri reckoning the school chose, as the settings window shows them.
    HijriCalendar::choose(Settings::hijriCalendar());
    try {
        ScheduleStore::Open();
    } catch (const AppError& error) {
        err << "zorvat-calendar: " << error.description() << '\n';
        if (!error.detail().isEmpty())
            err << error.detail() << '\n';
        return 1;
    }
    // The connection is dereferenced here, so this must come after Open() has returned without
    // throwing.
    CalendarStore store(*ScheduleStore::ScheduleConnection);

    if (command == QLatin1String("export")) {
        // The whole text is made before the file is opened, since opening for writing empties a
        // file already there.
        const QByteArray text = IcsCalendar::write(store.entries(), store.timetables());
        QFile file;
        const bool opened = path == QLatin1String("-") ? file.open(stdout, QIODevice::WriteOnly)
                                                       : (file.setFileName(path), file.open(QIODevice::WriteOnly));
        // write() may only fill a buffer; flush() brings out an error such as a full disk before
        // success is reported.
        if (!opened || file.write(text) != text.size() || !file.flush()) {
            err << "zorvat-calendar: " << QStringLiteral("تعذرت كتابة الملف %1: %2").arg(path, file.errorString())
                << '\n';
            return 1;
        }
        // With "-" the calendar itself is on stdout, and this line would end up inside it.
        if (path != QLatin1String("-"))
            out << QStringLiteral("كتب %1 من الأيام في %2").arg(store.entries().size()).arg(path) << '\n';
        return 0;
    }

    const CalendarImport::Plan plan = CalendarImport::plan(IcsCalendar::readFile(path, Clock::currentDate()), store);
    if (!plan.error.isEmpty()) {
        err << "zorvat-calendar: " << path << ": " << plan.error << "\n" << QStringLiteral("لم يضف شيء.") << '\n';
        return 1;
    }
    // The flush puts the plan on the screen before any error on stderr or the question below.
    out << CalendarImport::describe(plan, CalendarDate::Reckoning::Hijri) << Qt::endl;
    // Comes before the read-only check, so a timetable that cannot be written can still be tried
    // with --dry-run. Nothing to add counts as success.
    if (dryRun || plan.added.isEmpty())
        return 0;
    const QString readOnly = ScheduleStore::readOnlyReason();
    if (!readOnly.isEmpty()) {
        err << "zorvat-calendar: " << readOnly << '\n';
        return 1;
    }
    if (!yes) {
        // Without a terminal nobody can be asked, so a scheduled run fails with 1 unless it has
        // --yes.
        if (!isatty(STDIN_FILENO)) {
            err << "zorvat-calendar: " << QStringLiteral("أضف --yes لتأكيد الإضافة دون سؤال.") << '\n';
            return 1;
        }
        out << QStringLiteral("هل تريد إضافة هذه الأيام؟ [y/N] ") << Qt::flush;
        // At end of input the line is empty, which counts as no. Declining is a choice, not a
        // failure, and gives 0.
        const QString answer = QTextStream(stdin).readLine().trimmed().toLower();
        if (answer != QLatin1String("y") && answer != QLatin1String("yes") && answer != QStringLiteral("نعم")) {
            out << QStringLiteral("لم يضف شيء.") << '\n';
            return 0;
        }
    }
    // An empty string means the days were added; otherwise it is the reason they were not.
    const QString refusal = CalendarImport::apply(plan, store, CalendarDate::Reckoning::Hijri);
    if (!refusal.isEmpty()) {
        err << "zorvat-calendar: " << refusal << '\n' << QStringLiteral("لم يضف شيء.") << '\n';
        return 1;
    }
    out << QStringLiteral("أضيف %1 من الأيام.").arg(plan.added.size()) << '\n';
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The status is kept rather than returned at once so that release() runs on every outcome,
    // after run's own CalendarStore is gone.
    const int status = run(app.arguments().mid(1));
    // The connection and its record sets go while the application, which their driver needs, is
    // still there.
    ScheduleStore::release();
    return status;
}
