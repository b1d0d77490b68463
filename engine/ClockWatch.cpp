/*
 * Compares the wall clock with the monotonic one at a fixed interval and asks a source whether the
 * clock is synchronised. check() does both, the step first, and keeps the readings between looks.
 * Both findings share one problem text through setProblem(), so the later one replaces the
 * earlier.
 */
#include "engine/ClockWatch.h"

#include "schedule/Clock.h"
#include "settings/IntervalTimer.h"

#include <sys/timex.h>

ClockWatch::ClockWatch(QObject* parent)
    : QObject(parent)
    , m_timer(new IntervalTimer(this))
    , m_source(&ClockWatch::kernelSync)
{
    m_timer->setObjectName(QStringLiteral("ClockWatch"));
    connect(m_timer, &IntervalTimer::timeout, this, &ClockWatch::check);
}

void ClockWatch::start()
{
    // Drops the earlier reading, so a clock set while the watch was stopped is not reported as a
    // step; the first check() only takes a new baseline.
    m_lastMonotonic = -1;
    m_timer->setInterval(CheckMilliseconds);
    check();
}

void ClockWatch::stop()
{
    m_timer->setInterval(0);
}

ClockWatch::Sync ClockWatch::kernelSync()
{
    // Only reads (modes 0): no privilege is needed, and none is used.
    timex status {};
    const int state = ::adjtimex(&status);
    if (state == -1)
        return Sync::Unknown;
    return state == TIME_ERROR || (status.status & STA_UNSYNC) ? Sync::Unsynchronised : Sync::Synchronised;
}

QString ClockWatch::stepText(qint64 milliseconds)
{
    // Rounded to the nearest second: -5600 ms gives 6, and the direction is told in words.
    const qint64 seconds = (qAbs(milliseconds) + 500) / 1000;
    return QStringLiteral("تغيرت ساعة الجهاز فجأة %1 ثانية %2، فتقرع الأجراس بالساعة الجديدة. إن لم يكن "
                          "التغيير مقصودًا فصحّح الساعة وفعّل مزامنة الوقت.")
        .arg(seconds)
        .arg(milliseconds > 0 ? QStringLiteral("إلى الأمام") : QStringLiteral("إلى الخلف"));
}

QString ClockWatch::unsynchronisedText()
{
    return QStringLiteral("ساعة الجهاز غير متزامنة منذ ساعة على الأقل، فقد تتقدم الأجراس أو تتأخر معها. فعّل "
                          "مزامنة الوقت بالأمر: sudo timedatectl set-ntp true");
}

void ClockWatch::check()
{
    const qint64 wall = Clock::currentDateTime().toMSecsSinceEpoch();
    const qint64 monotonic = IntervalTimer::monotonicMicroseconds() / 1000;
    if (m_lastMonotonic >= 0) {
        // Both clocks advance alike unless the wall clock was moved: 70000 ms against 10000 gives
        // a step of 60000, forward.
        const qint64 step = (wall - m_lastWall) - (monotonic - m_lastMonotonic);
        if (qAbs(step) >= StepMilliseconds) {
            setProblem(stepText(step));
            Q_EMIT stepped(step);
        }
    }
    m_lastWall = wall;
    m_lastMonotonic = monotonic;

    switch (m_source()) {
    case Sync::Synchronised:
        m_unsynchronisedSince = -1;
        // Clears the text only if the unsynchronised note was given; a step note on its own stays.
        if (std::exchange(m_unsynchronisedSaid, false))
            setProblem({});
        break;
    case Sync::Unsynchronised:
        if (m_unsynchronisedSince < 0)
            m_unsynchronisedSince = monotonic;
        if (!m_unsynchronisedSaid && monotonic - m_unsynchronisedSince >= UnsynchronisedSeconds * 1000) {
            m_unsynchronisedSaid = true;
            setProblem(unsynchronisedText());
            Q_EMIT unsynchronised();
        }
        break;
    // An unreadable status neither restarts the count nor clears the note.
    case Sync::Unknown:
        break;
    }
}

void ClockWatch::setProblem(const QString& problem)
{
    if (problem == m_problem)
        return;
    m_problem = problem;
    Q_EMIT problemChanged(m_problem);
}
