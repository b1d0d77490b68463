#include "engine/BellEngine.h"

#include "engine/BellJournal.h"
#include "schedule/AppError.h"
#include "schedule/BellSoundStore.h"
#include "schedule/CalendarStore.h"
#include "schedule/Clock.h"
#include "schedule/Connection.h"
#include "schedule/DayQueries.h"
#include "schedule/DaySlots.h"
#include "schedule/ScheduleStore.h"
#include "schedule/StoredTime.h"
#include "settings/IntervalTimer.h"
#include "settings/Settings.h"

const QString BellEngine::ManualBellMessage = QStringLiteral("قرع الجرس يدويا");

namespace {
// Whether `time` is a time of `date` on the local clock (a daylight-saving gap skips some).
bool existsOn(const QDate& date, const QTime& time)
{
    const QDateTime moment(date, time);
    return moment.isValid() && moment.time() == time;
}
} // namespace

BellEngine::BellEngine(QObject* parent)
    : QObject(parent)
    , m_timer1(new IntervalTimer(this, IntervalTimer::Pace::WallClock))
    , m_passWatch(new IntervalTimer(this, IntervalTimer::Pace::WallClock))
    , m_stoppedAt(Clock::currentDateTime())
{
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    connect(m_timer1, &IntervalTimer::timeout, this, [this] {
        try {
            tick();
        } catch (const AppError& error) {
            // The error's message waits for its answer in an event loop of its own: the tick
            // must not run into the same error again meanwhile.
            setTicking(false);
            Q_EMIT failed(error);
        }
    });
    m_passWatch->setObjectName(QStringLiteral("PassWatch"));
    connect(m_passWatch, &IntervalTimer::timeout, this, [this] {
        try {
            watchPassing();
        } catch (const AppError& error) {
            m_passWatch->setInterval(0);
            Q_EMIT failed(error);
        }
    });
}

BellEngine::~BellEngine() = default;

void BellEngine::setTicking(bool on)
{
    if (!on && !m_stoppedAt.isValid())
        m_stoppedAt = Clock::currentDateTime();
    m_timer1->setInterval(on ? TickMilliseconds : 0);
    if (on)
        m_passWatch->setInterval(0);
}

bool BellEngine::isTicking() const
{
    return m_timer1->isActive();
}

void BellEngine::stopFor(PassReason reason)
{
    m_stopReason = reason;
    setTicking(false);
    // Nothing may ring until the link is tested again, but the day goes on: each bell whose
    // second goes by meanwhile is reported as it passes, not only once the tick runs again.
    m_passWatch->setInterval(reason == PassReason::LinkTestFailed && m_listDate.isValid() ? TickMilliseconds : 0);
}

void BellEngine::beginWatching()
{
    m_stopReason = PassReason::LinkTestPending;
    m_stoppedAt = Clock::currentDateTime();
    setTicking(false);
}

void BellEngine::endWatching()
{
    setTicking(false);
    m_passWatch->setInterval(0);
    // What went by unrung while watching is reported before the list is let go; a bell of this
    // very second will not ring either.
    passOver(Clock::currentDateTime().addSecs(1));
    m_runList.clear();
    m_listDate = QDate();
    m_noTimesSaidFor = QDate();
}

void BellEngine::watchPassing()
{
    const QDateTime now = Clock::currentDateTime();
    // A new day while nothing rings: the old day's bells are reported and the new day's listed,
    // so that they too are reported as they pass.
    if (now.date() != m_listDate)
        load();
    else
        passOver(now);
}

void BellEngine::load()
{
    const QDateTime now = Clock::currentDateTime();
    passOver(now);
    const bool firstLoad = !m_listDate.isValid();
    const QDate today = now.date();
    // A list left running past midnight goes on with the new day, as a fresh start would. The
    // first load of a Run takes today's table from the clock (and the calendar), whatever tab the
    // settings window was on: one left open past midnight, or the options tab of a first run.
    const bool dayChanged = !firstLoad
        ? today != m_listDate
        : ScheduleStore::DaySlot != DaySlots::slotForWeekday(static_cast<Qt::DayOfWeek>(today.dayOfWeek()));
    if (dayChanged) {
        ScheduleStore::SelectToday();
        // The bells left of another day are not this day's.
        m_runList.clear();
    }
    // The watch went on into a later day (the clock moved on over midnight, the machine slept or
    // the program was held over it, a bell rang on past it): that day's bells before now, and
    // every bell of a day in between, went by without a tick to see them. Kept until a load has
    // reported them.
    if (firstLoad || today < m_unseenFrom)
        m_unseenFrom = QDate();
    else if (today > m_listDate && !m_unseenFrom.isValid())
        m_unseenFrom = m_listDate.addDays(1);
    m_listDate = today;

    if (firstLoad) {
        // At the start a timetable that cannot be read is an error the user must see.
        loadTimetable();
    } else {
        try {
            loadTimetable();
            setTimetableProblem({});
        } catch (const AppError& error) {
            // Keep ringing what is known of today; try again at the next bell or a minute later.
            m_timetableRetryAt = now.addSecs(TimetableRetrySeconds);
            Q_EMIT listFilled(m_runList.items());
            // The explanation of the file where one came; the engine's own words beside it.
            const QString what = error.detail().isEmpty()
                ? QStringLiteral("تعذرت قراءة جدول الأجراس %1. أغلق البرنامج الآخر الذي يستخدم الملف، أو استرجع "
                                 "الجدول من نسخة احتياطية.")
                      .arg(Connection::filePathOf(ScheduleStore::ConnectionString, ScheduleStore::ConnectionSuffix))
                : error.detail();
            setTimetableProblem(QStringLiteral("%1 (%2، %3) يستمر البرنامج في قرع أجراس اليوم المعروضة وسيحاول "
                                               "قراءة الجدول مرة أخرى.")
                                    .arg(what, error.description())
                                    .arg(error.number()));
        }
    }
    refreshSettings();
}

void BellEngine::loadTimetable()
{
    Connection& connection = *ScheduleStore::ScheduleConnection;
    // While bells run, another program's write lock must not hold up the tick for long.
    connection.setBusyTimeout(BusyTimeoutMilliseconds);
    // Rows of a damaged file are whatever the damage left: neither bells to ring nor the staff's
    // mistakes to journal. Opening checks the file; a connection left open is checked here.
    if (connection.State() == Connection::adStateClosed)
        connection.Open(ScheduleStore::ConnectionString, QString(), QString(), -1);
    else
        connection.checkIntegrity();
    Recordset& rows = *ScheduleStore::DayRecordsets[ScheduleStore::RunListSlot];
    if (rows.State() == Recordset::adStateOpen)
        rows.Close();
    if (m_unseenFrom.isValid()) {
        for (QDate day = qMax(m_unseenFrom, m_listDate.addDays(-UnseenDaysReported)); day < m_listDate;
             day = day.addDays(1)) {
            reportUnseenDay(day);
            m_unseenFrom = day.addDays(1);
        }
    }
    if (DaySlots::isDay(ScheduleStore::DaySlot)) {
        // The school's calendar decides first: a day off rings nothing, a special day its own
        // timetable; every other day its weekday's table.
        m_plan = CalendarStore(connection).planFor(m_listDate, ScheduleStore::DaySlot);
        Q_EMIT dayPlanned(m_plan);
        m_sounds.clear();
        if (m_plan.ringsNothing()) {
            m_runList.clear();
            connection.Close();
            Q_EMIT listFilled({});
        } else {
            if (!m_plan.ringsSpecialTimetable())
                journalRowsNotTimes();
            readSounds(connection,
                       m_plan.ringsSpecialTimetable() ? BellTable::special(m_plan.timetable)
                                                      : BellTable::day(ScheduleStore::DaySlot));
            openRows(m_plan, ScheduleStore::DaySlot);
            fill();
        }
    }
    m_unseenFrom = QDate();
}

void BellEngine::openRows(const DayPlan& plan, qint16 slot)
{
    Connection& connection = *ScheduleStore::ScheduleConnection;
    Recordset& rows = *ScheduleStore::DayRecordsets[ScheduleStore::RunListSlot];
    if (plan.ringsSpecialTimetable())
        rows.Open(CalendarStore::TimetableRunListQuery(), { plan.timetable }, connection);
    else
        rows.Open(DayQueries::RunListQuery(slot), connection, Recordset::adOpenStatic, Recordset::adLockOptimistic, -1);
}

void BellEngine::reportUnseenDay(const QDate& day)
{
    const qint16 slot = DaySlots::slotForWeekday(static_cast<Qt::DayOfWeek>(day.dayOfWeek()));
    const DayPlan plan = CalendarStore(*ScheduleStore::ScheduleConnection).planFor(day, slot);
    if (plan.ringsNothing())
        return;
    openRows(plan, slot);
    Recordset& rows = *ScheduleStore::DayRecordsets[ScheduleStore::RunListSlot];
    QVector<RunList::Entry> unseen;
    if (!rows.AtEOF()) {
        rows.MoveFirst();
        // Every bell of the day is behind the end of the day.
        RunList().fill(rows, QStringLiteral("999999"), rungThrough(day), &unseen);
    }
    rows.Close();
    for (const RunList::Entry& entry : std::as_const(unseen))
        reportPassed(Bell { day, entry.time, entry.message });
}

void BellEngine::journalRowsNotTimes()
{
    // Once a day is enough, over restarts too: the staff mend them in the settings window, where
    // they stand out.
    if (m_rowsCheckedFor == m_listDate)
        return;
    m_rowsCheckedFor = m_listDate;
    const qint16 slot = ScheduleStore::DaySlot;
    const QList<StoredTime::Row> rows = StoredTime::rowsNotTimes(*ScheduleStore::ScheduleConnection, slot);
    if (rows.isEmpty())
        return;
    const QSet<QString> named = BellJournal::detailsOn(m_listDate, BellJournal::Event::NotATime);
    for (const StoredTime::Row& row : rows) {
        const QString detail
            = QStringLiteral("جدول يوم %1 (%2)، التسلسل %3: «%4» ليس وقتًا فلا يقرع له جرس. صحّحه في نافذة الإعدادات.")
                  .arg(DaySlots::plainName(slot), DaySlots::tableName(slot), row.sequence.toString(),
                       StoredTime::text(row.stored));
        if (!named.contains(detail))
            BellJournal::record(BellJournal::Event::NotATime, {}, detail);
    }
}

void BellEngine::readSounds(const Connection& connection, const BellTable& table)
{
    const QHash<qint64, BellSoundStore::Choice> choices = BellSoundStore(connection).choices(table);
    if (choices.isEmpty())
        return;
    for (const BellTable::Row& row : table.rows(connection)) {
        const QTime time = StoredTime::timeOfDay(row.stored);
        const auto choice = choices.constFind(row.sequence.toLongLong());
        // Two rows of one second ring once; the first of them with a sound gives it.
        if (time.isValid() && choice != choices.constEnd() && !m_sounds.contains(RunList::timeText(time)))
            m_sounds.insert(RunList::timeText(time), *choice);
    }
}

void BellEngine::fill()
{
    Recordset& rows = *ScheduleStore::DayRecordsets[ScheduleStore::RunListSlot];
    const QString noTimesMessage = m_plan.noTimesMessage(ScheduleStore::NoTimesMessages.value(ScheduleStore::DaySlot));
    if (rows.State() == Recordset::adStateOpen && rows.AtEOF()) {
        m_runList.clear();
        Q_EMIT listFilled({});
        sayNoTimes(noTimesMessage);
        return;
    }
    if (rows.State() != Recordset::adStateOpen) {
        m_runList.clear();
        Q_EMIT listFilled({});
        Q_EMIT recordsetClosed();
        return;
    }
    rows.MoveFirst();
    const QString now = RunList::timeText(Clock::currentTime());
    QVector<RunList::Entry> unseen;
    const QStringList items
        = m_runList.fill(rows, now, rungThrough(m_listDate), m_unseenFrom.isValid() ? &unseen : nullptr);
    ScheduleStore::ScheduleConnection->Close();
    for (const RunList::Entry& entry : std::as_const(unseen))
        reportPassed(Bell { m_listDate, entry.time, entry.message });
    Q_EMIT listFilled(items);
    // Rows that are all behind us leave the day as empty as no rows at all, and say so alike.
    if (items.isEmpty())
        sayNoTimes(noTimesMessage);
}

void BellEngine::sayNoTimes(const QString& message)
{
    if (m_noTimesSaidFor == m_listDate && m_noTimesSaid == message)
        return;
    m_noTimesSaidFor = m_listDate;
    m_noTimesSaid = message;
    Q_EMIT noTimes(message);
}

QList<Bell> BellEngine::reportNotRunning(const QDateTime& from, const QDateTime& to)
{
    const QDate day = from.date();
    Connection& connection = *ScheduleStore::ScheduleConnection;
    if (connection.State() == Connection::adStateClosed)
        connection.Open(ScheduleStore::ConnectionString, QString(), QString(), -1);
    const qint16 slot = DaySlots::slotForWeekday(static_cast<Qt::DayOfWeek>(day.dayOfWeek()));
    const DayPlan plan = CalendarStore(connection).planFor(day, slot);
    QVector<RunList::Entry> before;
    if (!plan.ringsNothing()) {
        Recordset& rows = *ScheduleStore::DayRecordsets[ScheduleStore::RunListSlot];
        if (rows.State() == Recordset::adStateOpen)
            rows.Close();
        openRows(plan, slot);
        if (!rows.AtEOF()) {
            rows.MoveFirst();
            RunList().fill(rows, RunList::timeText(to.time()), rungThrough(day), &before);
        }
        rows.Close();
    }
    QList<Bell> bells;
    for (const RunList::Entry& entry : std::as_const(before)) {
        const Bell bell { day, entry.time, entry.message };
        if (QDateTime(day, QTime::fromString(entry.time, QStringLiteral("HHmmss"))) <= from)
            continue;
        BellJournal::record(BellJournal::Event::BellPassed, bell, reasonText(PassReason::NotRunning));
        Q_EMIT bellPassed(bell, PassReason::NotRunning);
        bells.append(bell);
    }
    return bells;
}

void BellEngine::passOver(const QDateTime& now)
{
    if (!m_listDate.isValid() || now.date() < m_listDate)
        return;
    const QString rung = rungThrough(m_listDate);
    // Past the list's day every bell left in it has gone by.
    const QVector<RunList::Entry> dropped = now.date() > m_listDate
        ? m_runList.dropThrough(QStringLiteral("999999"), rung)
        : m_runList.dropThrough(RunList::timeText(now.time()), rung);
    for (const RunList::Entry& entry : dropped) {
        if (!rung.isEmpty() && entry.time <= rung)
            continue;
        reportPassed(Bell { m_listDate, entry.time, entry.message });
    }
}

void BellEngine::reportPassed(const Bell& bell)
{
    const PassReason reason = reasonFor(bell);
    BellJournal::record(BellJournal::Event::BellPassed, bell, reasonText(reason));
    Q_EMIT bellPassed(bell, reason);
}

BellEngine::PassReason BellEngine::reasonFor(const Bell& bell) const
{
    const QTime time = QTime::fromString(bell.time, QStringLiteral("HHmmss"));
    if (!existsOn(bell.date, time))
        return PassReason::DaylightSaving;
    if (m_stoppedAt.isValid() && QDateTime(bell.date, time) >= m_stoppedAt.addMSecs(-m_stoppedAt.time().msec()))
        return m_stopReason;
    return PassReason::ClockStep;
}

void BellEngine::tick()
{
    const QDateTime now = Clock::currentDateTime();
    // A clock set back brings bells ahead again: those not rung yet are listed anew (what has rung
    // is remembered, and a bell by hand never counts as rung).
    const bool steppedBack = m_lastTick.isValid() && now < m_lastTick.addSecs(-1);
    if (now.date() != m_listDate || steppedBack || (!m_timetableProblem.isEmpty() && now >= m_timetableRetryAt))
        load();
    const QString nowText = RunList::timeText(now.time());
    // A bell whose second went by without a tick is passed over, not rung late, and a bell
    // already rung is not found again: the reload from now on brings the next bell to position 1.
    const QString rung = rungThrough(m_listDate);
    if (m_runList.isPassed(nowText)
        || (!rung.isEmpty() && !m_runList.RunTimes(1).isEmpty() && m_runList.RunTimes(1) <= rung))
        load();
    if (m_runList.isDue(nowText)) {
        Bell bell { m_listDate, m_runList.RunTimes(1), m_runList.RunMessages(1) };
        bell.sound = m_sounds.value(bell.time);
        Q_EMIT bellDue(bell);
    }
    // From here on a bell that goes by was seen go by by a running tick.
    if (isTicking())
        m_stoppedAt = QDateTime();
    m_lastTick = now;
    Q_EMIT ticked(now);
}

void BellEngine::handOver(const Bell& bell)
{
    stopFor(PassReason::BellInProgress);
    m_inProgress = bell;
    BellJournal::record(bell.manual ? BellJournal::Event::ManualRing : BellJournal::Event::BellHandedOver, bell,
                        bell.message);
    // A bell rung by hand is no time of the list: the list's bells due meanwhile are passed over,
    // and reported, like those due during any other bell.
    if (bell.manual)
        return;
    QString& rung = m_rung[bell.date];
    rung = qMax(rung, bell.time);
    // Two days back is enough for a clock step over midnight.
    while (!m_rung.isEmpty() && m_rung.firstKey() < bell.date.addDays(-2))
        m_rung.erase(m_rung.begin());
}

void BellEngine::handBack()
{
    m_inProgress = Bell();
}

QString BellEngine::ringNow(const QString& message)
{
    if (m_inProgress.isValid())
        return QStringLiteral("الجرس يقرع الآن (%1)، فلم يقرع مرة أخرى. انتظر حتى ينتهي ثم اطلبه من جديد.")
            .arg(m_inProgress.manual ? QStringLiteral("جرس يدوي")
                                     : QStringLiteral("جرس الساعة %1").arg(RunList::shownTime(m_inProgress.time)));
    if (!isTicking())
        return QStringLiteral("لم يتأكد الاتصال بجهاز الجرس (اختبار المنفذ)، فلا يقرع الجرس الآن. انظر الملاحظات في "
                              "نافذة المؤقت.");
    const QDateTime now = Clock::currentDateTime();
    const QString text = message.trimmed();
    Q_EMIT bellDue(Bell { now.date(), RunList::timeText(now.time()), text.isEmpty() ? ManualBellMessage : text, true });
    return {};
}

void BellEngine::refreshSettings()
{
    QString problem;
    if (Settings::refreshCopiesKeepingLastGood(&problem)) {
        setSettingsProblem({});
        return;
    }
    keepLastGoodSettings(problem);
}

void BellEngine::keepLastGoodSettings(const QString& problem)
{
    const bool speakersToo = Settings::readKeepingLastGood(Settings::SpeakersToo) == Settings::True;
    setSettingsProblem(
        QStringLiteral("تعذرت قراءة إعدادات الجرس من %1: %2. يقرع البرنامج الأجراس بآخر إعدادات سليمة (عدد "
                       "الرنات %3، مدة الرنة %4، الفترة %5، المنفذ COM%6، الرنين عبر السماعات ايضا: %7). أصلح "
                       "الملف أو استرجعه من نسخة احتياطية، أو احفظ الخيارات من جديد في نافذة الإعدادات.")
            .arg(Settings::filePath(), problem, Settings::RingCount, Settings::RingLength, Settings::RingGap,
                 Settings::PortNumber, speakersToo ? QStringLiteral("نعم") : QStringLiteral("لا")));
}

void BellEngine::setTimetableProblem(const QString& problem)
{
    if (problem == m_timetableProblem)
        return;
    m_timetableProblem = problem;
    BellJournal::record(BellJournal::Event::TimetableProblem, {},
                        problem.isEmpty() ? QStringLiteral("عادت قراءة جدول الأجراس سليمة") : problem);
    Q_EMIT timetableProblemChanged(problem);
}

void BellEngine::setSettingsProblem(const QString& problem)
{
    if (problem == m_settingsProblem)
        return;
    m_settingsProblem = problem;
    BellJournal::record(BellJournal::Event::SettingsProblem, {},
                        problem.isEmpty() ? QStringLiteral("عادت قراءة الإعدادات سليمة") : problem);
    Q_EMIT settingsProblemChanged(problem);
}

QString BellEngine::reasonText(PassReason reason)
{
    switch (reason) {
    case PassReason::ClockStep:
        return QStringLiteral("تجاوزت ساعة الجهاز وقته (تغيير الساعة أو سبات الجهاز)");
    case PassReason::DaylightSaving:
        return QStringLiteral("ألغى تغيير التوقيت الصيفي وقته من اليوم");
    case PassReason::LinkTestPending:
        return QStringLiteral("لم يكن اختبار الجهاز قد انتهى بعد");
    case PassReason::LinkTestFailed:
        return QStringLiteral("كان المؤقت متوقفا لفشل اختبار الجهاز");
    case PassReason::BellInProgress:
        return QStringLiteral("كان جرس آخر يقرع أو ينتظر تأكيد الجهاز");
    case PassReason::NotRunning:
        return QStringLiteral("لم يكن البرنامج يعمل");
    }
    return {};
}

QString BellEngine::passedText(const Bell& bell, PassReason reason)
{
    return QStringLiteral("لم يقرع جرس الساعة %1: %2.").arg(RunList::shownTime(bell.time), reasonText(reason));
}
