#include "runtime/BellEngine.h"

#include "schedule/AppError.h"
#include "schedule/CalendarStore.h"
#include "schedule/Clock.h"
#include "schedule/DayQueries.h"
#include "schedule/DaySlots.h"
#include "schedule/ScheduleStore.h"
#include "startup/IntervalTimer.h"
#include "startup/Settings.h"

const QString BellEngine::ManualBellMessage = QStringLiteral("قرع الجرس يدويا");

BellEngine::BellEngine(QObject* parent)
    : QObject(parent)
    , m_timer1(new IntervalTimer(this))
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
}

BellEngine::~BellEngine() = default;

void BellEngine::setTicking(bool on)
{
    m_timer1->setInterval(on ? TickMilliseconds : 0);
}

bool BellEngine::isTicking() const
{
    return m_timer1->isActive();
}

void BellEngine::load()
{
    const QDate today = Clock::currentDate();
    // A list left running past midnight goes on with the new day, as a fresh start would; so
    // does one opened from a settings window that was left open past midnight. The first run's
    // options slot is not a day and stays as it is.
    const bool dayChanged = m_listDate.isValid() ? today != m_listDate
                                                 : DaySlots::isDay(ScheduleStore::DaySlot)
            && ScheduleStore::DaySlot != DaySlots::slotForWeekday(static_cast<Qt::DayOfWeek>(today.dayOfWeek()));
    if (dayChanged)
        ScheduleStore::SelectToday();
    m_listDate = today;

    Connection& connection = *ScheduleStore::ScheduleConnection;
    if (connection.State() == Connection::adStateClosed)
        connection.Open(ScheduleStore::ConnectionString, QString(), QString(), -1);
    Recordset& rows = *ScheduleStore::DayRecordsets[ScheduleStore::RunListSlot];
    if (rows.State() == Recordset::adStateOpen)
        rows.Close();
    if (DaySlots::isDay(ScheduleStore::DaySlot)) {
        // The school's calendar decides first: a day off rings nothing, a special day its own
        // timetable; every other day its weekday's table.
        m_plan = CalendarStore(connection).planFor(today, ScheduleStore::DaySlot);
        Q_EMIT dayPlanned(m_plan);
        if (m_plan.ringsNothing()) {
            m_runList.clear();
            connection.Close();
            Q_EMIT listFilled({});
        } else {
            if (m_plan.ringsSpecialTimetable())
                rows.Open(CalendarStore::TimetableRunListQuery(), { m_plan.timetable }, connection);
            else
                rows.Open(DayQueries::RunListQuery(ScheduleStore::DaySlot), connection, Recordset::adOpenStatic,
                          Recordset::adLockOptimistic, -1);
            fill();
        }
    }
    Settings::refreshCopies();
}

void BellEngine::fill()
{
    m_runList.clear();
    Recordset& rows = *ScheduleStore::DayRecordsets[ScheduleStore::RunListSlot];
    const QString noTimesMessage = m_plan.noTimesMessage(ScheduleStore::NoTimesMessages.value(ScheduleStore::DaySlot));
    if (rows.State() == Recordset::adStateOpen && rows.AtEOF()) {
        Q_EMIT listFilled({});
        Q_EMIT noTimes(noTimesMessage);
        return;
    }
    if (rows.State() != Recordset::adStateOpen) {
        Q_EMIT listFilled({});
        Q_EMIT recordsetClosed();
        return;
    }
    rows.MoveFirst();
    const QString now = RunList::timeText(Clock::currentTime());
    const QString rungThrough = m_rungDate == m_listDate ? m_rungTime : QString();
    const QStringList items = m_runList.fill(rows, now, rungThrough);
    ScheduleStore::ScheduleConnection->Close();
    Q_EMIT listFilled(items);
    // Rows that are all behind us leave the day as empty as no rows at all, and say so alike.
    if (items.isEmpty())
        Q_EMIT noTimes(noTimesMessage);
}

void BellEngine::tick()
{
    const QDateTime now = Clock::currentDateTime();
    if (now.date() != m_listDate)
        load();
    const QString nowText = RunList::timeText(now.time());
    // A bell whose second went by without a tick is passed over, not rung late: the reload from
    // now on brings the next bell to position 1.
    if (m_runList.isPassed(nowText))
        load();
    if (m_runList.isDue(nowText))
        Q_EMIT bellDue(Bell { m_listDate, m_runList.RunTimes(1), m_runList.RunMessages(1) });
    Q_EMIT ticked(now);
}

void BellEngine::handOver(const Bell& bell)
{
    setTicking(false);
    m_inProgress = bell;
    // A bell rung by hand is no time of the list: the list's bells due meanwhile are passed
    // over like those due during any other bell.
    if (!bell.manual) {
        m_rungDate = bell.date;
        m_rungTime = bell.time;
    }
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
                                     : QStringLiteral("جرس الساعة %1")
                                           .arg(QTime::fromString(m_inProgress.time, QStringLiteral("HHmmss"))
                                                    .toString(QStringLiteral("HH:mm:ss"))));
    if (!isTicking())
        return QStringLiteral("لم يتأكد الاتصال بجهاز الجرس (اختبار المنفذ)، فلا يقرع الجرس الآن. انظر الملاحظات في "
                              "نافذة المؤقت.");
    const QDateTime now = Clock::currentDateTime();
    const QString text = message.trimmed();
    Q_EMIT bellDue(Bell { now.date(), RunList::timeText(now.time()), text.isEmpty() ? ManualBellMessage : text, true });
    return {};
}
