#pragma once

#include "engine/Bell.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

// The bell journal: one line per bell event, so that a school can answer "did the 10:30 bell
// ring yesterday, and if not, why?". Lines are appended to bells.log in the machine-wide
// settings folder (flushed per line, readable by the staff group, moved to bells.log.1 at
// RotateBytes) and sent to the system log under the identifier "zorvat".
//
//   2026-12-19 07:30:00.004<TAB>bell<TAB>2026-12-19 07:30:00<TAB>الحصة الأولى
//
// Fields: the wall-clock time with milliseconds, the event, the timetable bell's date and time
// ("-" where there is none, and for a bell rung by hand) and the detail. A bell's lines carry
// its own day, so a bell passed over after midnight is found under its day. Writing the journal never stops a bell: a
// line that cannot be written is dropped and writeFailed() says so once.
class BellJournal : public QObject
{
    Q_OBJECT

public:
    enum class Event
    {
        TimerStarted,
        TimerStopped,
        LinkTest,
        BellHandedOver,
        RingConfirmed,
        BellFinished,
        RingNotConfirmed,
        BellClosed,
        BellPassed,
        NotATime,
        ManualRing,
        SettingsProblem,
        TimetableProblem,
        // The PC's clock stepped, or has not been synchronised for a long time.
        ClockProblem,
        // The way the speakers' sound takes changed (a sound server, the card itself), or the
        // speakers could not sound a ring.
        Sound,
        // Lines that could not be written to the file before this one.
        LinesLost
    };
    Q_ENUM(Event)

    static constexpr qint64 RotateBytes = 4 * 1024 * 1024;
    static const QString FileName;

    static BellJournal& instance();
    // Writes one line about `bell` (none: an invalid one).
    static void record(Event event, const Bell& bell, const QString& detail);
    // The bell column of `bell`: "yyyy-MM-dd hh:mm:ss", or "-".
    static QString bellColumn(const Bell& bell);

    // bells.log in the machine-wide settings folder.
    static QString filePath();
    // The wall-clock time of the journal's last line (of bells.log.1 when bells.log has none);
    // invalid when there is none.
    static QDateTime lastLineTime();
    // The details of the lines of `event` written on `day`, in bells.log and bells.log.1: what
    // an earlier run of the program already said that day.
    static QSet<QString> detailsOn(const QDate& day, Event event);
    // The word of an event in the journal.
    static QString eventName(Event event);

Q_SIGNALS:
    // A line could not be written (`problem` in Arabic); said again only after a good write.
    void writeFailed(const QString& problem);

private:
    BellJournal() = default;
    bool append(const QByteArray& line, QString* problem);

    bool m_failing = false;
    // Lines lost since the file could last be written, and the time of the first of them.
    int m_lost = 0;
    QDateTime m_lostSince;
};
