/*
 * Turns bell events into tab-separated lines for a log file and the system log, and reads the file
 * back to tell when it was last written and what was said on a day. record() builds a line, sends
 * it to the system log first, then has append() rotate the file if needed and write. The shared
 * instance holds only the failure state: whether writing is failing, how many lines were lost and
 * since when. Both readers go through the current file and then the rotated one.
 */
#include "engine/BellJournal.h"

#include "engine/RunList.h"
#include "schedule/Clock.h"
#include "settings/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <syslog.h>

const QString BellJournal::FileName = QStringLiteral("bells.log");

namespace {
// One line is one event, whatever the detail holds.
QString oneLine(QString text)
{
    // Tabs separate the fields, so a detail is read back with spaces where it had tabs or
    // newlines: "a\tb" returns as "a b".
    return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
}
} // namespace

BellJournal& BellJournal::instance()
{
    static BellJournal journal;
    return journal;
}

QString BellJournal::filePath()
{
    return QDir(RegistryStore::folder()).filePath(FileName);
}

QDateTime BellJournal::lastLineTime()
{
    // The rotated file counts only when the current one is missing or yields no valid time, as
    // just after a rotation.
    for (const QString& path : { filePath(), filePath() + QStringLiteral(".1") }) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The last lines are enough: a line is far shorter than this.
        constexpr qint64 Tail = 16 * 1024;
        // The jump can land inside a line; that fragment is reached last and passed over unless it
        // parses as a time.
        if (file.size() > Tail)
            file.seek(file.size() - Tail);
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
            const QDateTime time = QDateTime::fromString(QString::fromUtf8(line->left(line->indexOf('\t'))),
                                                         QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
            if (time.isValid())
                return time;
        }
    }
    return {};
}

QSet<QString> BellJournal::detailsOn(const QDate& day, Event event)
{
    const QByteArray date = day.toString(Qt::ISODate).toUtf8();
    // The tabs on both sides make this match the event field alone, not the same word inside a
    // detail.
    const QByteArray word = '\t' + eventName(event).toUtf8() + '\t';
    QSet<QString> details;
    for (const QString& path : { filePath(), filePath() + QStringLiteral(".1") }) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            QByteArray line = file.readLine();
            if (line.endsWith('\n'))
                line.chop(1);
            if (!line.startsWith(date) || !line.contains(word))
                continue;
            // time, event, bell, then the detail, which may hold tabs of its own.
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() >= 4)
                details.insert(QString::fromUtf8(fields.mid(3).join('\t')));
        }
    }
    return details;
}

QString BellJournal::eventName(Event event)
{
    // These words are the file format: detailsOn() searches for them, so changing one hides the
    // lines already written with it.
    switch (event) {
    case Event::TimerStarted:
        return QStringLiteral("start");
    case Event::TimerStopped:
        return QStringLiteral("stop");
    case Event::LinkTest:
        return QStringLiteral("link-test");
    case Event::BellHandedOver:
        return QStringLiteral("bell");
    case Event::RingConfirmed:
        return QStringLiteral("ring");
    case Event::BellFinished:
        return QStringLiteral("finish");
    case Event::RingNotConfirmed:
        return QStringLiteral("not-confirmed");
    case Event::BellClosed:
        return QStringLiteral("closed");
    case Event::BellPassed:
        return QStringLiteral("passed");
    case Event::NotATime:
        return QStringLiteral("not-a-time");
    case Event::ManualRing:
        return QStringLiteral("manual");
    case Event::SettingsProblem:
        return QStringLiteral("settings");
    case Event::TimetableProblem:
        return QStringLiteral("timetable");
    case Event::ClockProblem:
        return QStringLiteral("clock");
    case Event::Sound:
        return QStringLiteral("sound");
    case Event::LinesLost:
        return QStringLiteral("lost");
    }
    return {};
}

QString BellJournal::bellColumn(const Bell& bell)
{
    // A bell by hand has no time in the timetable; its lines carry the moment of the request.
    if (!bell.isValid() || bell.manual)
        return QStringLiteral("-");
    return bell.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + RunList::shownTime(bell.time);
}

void BellJournal::record(Event event, const Bell& bell, const QString& detail)
{
    // One reading of the clock stamps both the line and any notice of lost lines before it.
    const QDateTime now = Clock::currentDateTime();
    const QString text = eventName(event) + QLatin1Char('\t') + bellColumn(bell) + QLatin1Char('\t') + oneLine(detail);
    const auto stamped = [&now](const QString& fields) {
        return (now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('\t') + fields).toUtf8() + '\n';
    };
    QByteArray line = stamped(text);

    // The static runs openlog() once; it keeps the pointer to the name, which a literal keeps
    // valid.
    static const bool systemLogOpen = [] {
        openlog("zorvat", LOG_PID, LOG_USER);
        return true;
    }();
    Q_UNUSED(systemLogOpen)
    syslog(LOG_INFO, "%s", text.toUtf8().constData());

    BellJournal& journal = instance();
    // The file says where it has a hole, before the first line it holds again.
    if (journal.m_lost > 0) {
        // Notice and line go out in one write, and the count is cleared only on success. After
        // three failures a good fourth call writes "lost" with 3, then its own line; a failed one
        // makes the count 4.
        line.prepend(stamped(
            eventName(Event::LinesLost) + QStringLiteral("\t-\t")
            + QStringLiteral(
                  "لم يكتب في هذا الملف %1 سطرًا منذ %2 إذ تعذرت الكتابة فيه؛ هي في سجل النظام: journalctl -t zorvat")
                  .arg(journal.m_lost)
                  .arg(journal.m_lostSince.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))));
    }
    QString problem;
    if (journal.append(line, &problem)) {
        journal.m_failing = false;
        journal.m_lost = 0;
        return;
    }
    if (journal.m_lost++ == 0)
        journal.m_lostSince = now;
    if (journal.m_failing)
        return;
    // Set before the signal, so a slot that records again and fails returns above instead of
    // emitting again.
    journal.m_failing = true;
    Q_EMIT journal.writeFailed(problem);
}

bool BellJournal::append(const QByteArray& line, QString* problem)
{
    const QString path = filePath();
    // Bounded, so the journal never fills a disk: the older half goes to bells.log.1.
    if (QFileInfo(path).size() + line.size() > RotateBytes) {
        // QFile::rename() does not overwrite, so the previous rotated file has to go first.
        QFile::remove(path + QStringLiteral(".1"));
        QFile::rename(path, path + QStringLiteral(".1"));
    }
    QFile file(path);
    // Asked before open(), which creates the file.
    const bool created = !file.exists();
    // Without the flush, a full disk could go unnoticed until the file closes, after success was
    // returned.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) != line.size() || !file.flush()) {
        *problem = QStringLiteral("تعذرت الكتابة في سجل الأجراس %1 (%2)").arg(path, file.errorString());
        return false;
    }
    if (created) {
        // The staff group reads it and the program of any staff account appends to it; the
        // machine-wide folder gives it that group.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                            | QFileDevice::WriteGroup);
    }
    return true;
}
