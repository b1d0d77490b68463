/*
 * Runs the bell service without a window and reports its state to the service manager and on the
 * error stream. start() takes the ringer lock, checks the settings, opens the timetable and sets
 * the service running; a status other than Watching means that it gave up. From then on signals
 * drive everything: link tests, bells and ticks update one status line, and ticks also leave the
 * time stamp by which the watchdog feed judges whether the engine hangs. Readiness is announced
 * with the first link test's outcome, and no status goes out before it. The destructor takes the
 * parts down in a fixed order.
 */
#include "service/BellServiceDaemon.h"

#include "engine/BellEngine.h"
#include "engine/BellService.h"
#include "engine/RunList.h"
#include "engine/SerialLine.h"
#include "schedule/AppError.h"
#include "schedule/ScheduleStore.h"
#include "service/ServiceFaceChannel.h"
#include "service/SystemdNotifier.h"
#include "settings/IntervalTimer.h"
#include "settings/RegistryStore.h"
#include "settings/RingerLock.h"
#include "settings/Settings.h"
#include "settings/clsRegistry.h"

#include <QTextStream>

namespace {
void say(const QString& text)
{
    QTextStream(stderr) << "zorvat-bell-service: " << text << Qt::endl;
}
} // namespace

BellServiceDaemon::BellServiceDaemon(QObject* parent)
    : QObject(parent)
    , m_service(std::make_unique<BellService>())
    , m_faceChannel(new ServiceFaceChannel(*m_service, this))
    , m_watchdogFeed(new IntervalTimer(this))
    , m_linkTestRetry(new IntervalTimer(this))
{
    m_watchdogFeed->setObjectName(QStringLiteral("WatchdogFeed"));
    m_linkTestRetry->setObjectName(QStringLiteral("LinkTestRetry"));
    connect(m_watchdogFeed, &IntervalTimer::timeout, this, &BellServiceDaemon::feedWatchdog);
    // Stop and Run from a desktop program change what the status line says.
    connect(m_faceChannel, &ServiceFaceChannel::commandCarriedOut, this, &BellServiceDaemon::updateStatus);
    // Fires once per failed link test: the interval goes back to 0 first, and reportLinkTest()
    // sets it again if the new test fails. The test is skipped when the service no longer watches,
    // when ticks already run or when a bell is in progress, so it cannot disturb a bell on the
    // line.
    connect(m_linkTestRetry, &IntervalTimer::timeout, this, [this] {
        m_linkTestRetry->setInterval(0);
        if (m_service->isWatching() && !m_service->engine()->isTicking() && !m_service->comSerial())
            m_service->testing();
    });

    BellService* service = m_service.get();
    connect(service, &BellService::linkTestReported, this, &BellServiceDaemon::reportLinkTest);
    // An error after the start cannot be returned from start(), so it leaves as an exit status
    // through finished().
    connect(service, &BellService::failed, this, [this](const AppError& error) {
        say(errorText(error));
        Q_EMIT finished(Failed);
    });
    connect(service, &BellService::journalProblem, this, [](const QString& problem) { say(problem); });
    // An empty text means that the clock problem is over, which needs no line in the log.
    connect(service, &BellService::clockProblemChanged, this, [](const QString& problem) {
        if (!problem.isEmpty())
            say(problem);
    });
    connect(service, &BellService::terminated, this, [this] { Q_EMIT finished(0); });
    connect(service, &BellService::bellHandedOver, this, &BellServiceDaemon::updateStatus);
    connect(service, &BellService::bellTakenBack, this, &BellServiceDaemon::updateStatus);
    // The time is stamped before the status is worked out, so the stamp marks the tick itself.
    // feedWatchdog() compares against it.
    connect(service->engine(), &BellEngine::ticked, this, [this] {
        m_lastTickMicroseconds = IntervalTimer::monotonicMicroseconds();
        updateStatus();
    });
}

BellServiceDaemon::~BellServiceDaemon()
{
    // The timetable's connection goes before the application object does: Qt's database
    // registry does not outlive it, and a connection closed after it ends the process with a
    // crash instead of the exit status the service manager reads.
    delete m_faceChannel;
    // The face channel holds a reference to the service, so it had to be deleted before this.
    m_service.reset();
    ScheduleStore::release();
    Settings::reset();
    // Given up last: another ringer can start only after this one has let go of its service and
    // timetable.
    RingerLock::release();
}

int BellServiceDaemon::refuse(int status, const QString& why)
{
    say(why);
    return status;
}

QString BellServiceDaemon::errorText(const AppError& error)
{
    // The description is filled in by the last arg(), so a percent sign inside it is not replaced
    // by a later one.
    QString text = QStringLiteral("خطأ رقم %1: %2").arg(error.number()).arg(error.description());
    if (!error.detail().isEmpty())
        text += QStringLiteral(" (%1)").arg(error.detail());
    return text;
}

int BellServiceDaemon::start()
{
    // Taken before anything else, so a second ringer on this machine stops before it touches the
    // settings, the timetable or the serial line.
    if (!RingerLock::take())
        return refuse(AnotherRinger,
                      QStringLiteral("برنامج آخر يقرع الجرس على هذا الجهاز الآن (القفل %1/zorvat.lock)")
                          .arg(RegistryStore::folder()));
    try {
        Settings::Registry = std::make_unique<clsRegistry>();
        // Read before fillMissingValues() runs, so that a machine whose settings were never saved
        // is turned away rather than started on first-run values alone.
        const RegistryValue marker
            = Settings::Registry->GetValue(clsRegistry::HKEY_LOCAL_MACHINE, Settings::Key, Settings::Test.name);
        if (marker.equalsZero())
            return refuse(NotSetUp,
                          QStringLiteral("لم تحفظ إعدادات الجرس بعد في %1: شغّل البرنامج zorvat مرة "
                                         "واحفظ الإعدادات من نافذة الأعدادات")
                              .arg(RegistryStore::filePath()));
        for (const Settings::Value* value : Settings::fillMissingValues())
            say(QStringLiteral("حفظت القيمة الأولى %1 = %2").arg(value->name, value->firstRunDefault));
        // Comes after the missing values are filled, so the copies include them.
        Settings::refreshCopies();
        ScheduleStore::Open();
        ScheduleStore::SelectToday();
    } catch (const AppError& error) {
        // Covers both the settings and the timetable: an AppError from either ends the start with
        // the same status, and its text tells them apart.
        return refuse(Failed, errorText(error));
    }

    QString problem;
    // The bells do not depend on it: without it only zorvat-ring cannot reach the service.
    if (!m_service->listenForRingNow(&problem))
        say(QStringLiteral("لا يمكن فتح قناة القرع الآن: %1").arg(problem));
    // Nor on the desktop programs that show it.
    if (!m_faceChannel->listen(&problem))
        say(QStringLiteral("لا يمكن فتح قناة نافذة المؤقت: %1").arg(problem));
    m_service->endOnTerminationSignals();
    m_service->watchClock();
    m_service->silenceBell();
    m_service->reportDowntime();
    // Fetched after reportDowntime() and logged only when there is something to tell.
    const QString missed = m_service->takeDowntimeNote();
    if (!missed.isEmpty())
        say(missed);
    try {
        m_service->run();
    } catch (const AppError& error) {
        return refuse(Failed, errorText(error));
    }

    m_watchdogMilliseconds = SystemdNotifier::watchdogMilliseconds();
    // A period of 0 or less leaves the feed off. With 30000 ms the feed runs every 10000 ms; the
    // lower bound of 1 matters for periods under 3 ms, where the division gives 0 and would switch
    // the timer off.
    if (m_watchdogMilliseconds > 0) {
        // Starts the hang check from now; without it the first feed could measure from a time
        // before any tick and take a healthy engine for a hung one.
        m_lastTickMicroseconds = IntervalTimer::monotonicMicroseconds();
        // Three feeds per period: one late wake never costs the service its life.
        m_watchdogFeed->setInterval(static_cast<int>(qMax<qint64>(1, m_watchdogMilliseconds / 3)));
    }
    return Watching;
}

// Each outcome settles the retry timer and the link part of the status line. A failed test does
// not end the service; it is logged and tried again later.
void BellServiceDaemon::reportLinkTest(LinkTest::Outcome outcome)
{
    const QString port = SerialLine::portName(m_service->MSCom1()->CommPort());
    if (outcome == LinkTest::Outcome::Success) {
        m_linkTestRetry->setInterval(0);
        m_linkState = QStringLiteral("نجح اختبار الجهاز على %1").arg(port);
    } else {
        m_linkTestRetry->setInterval(LinkTestRetryMilliseconds);
        // Whole minutes for the reader: an interval of 300000 ms would be shown as 5.
        m_linkState = QStringLiteral("فشل اختبار الجهاز على %1، يعاد كل %2 دقائق")
                          .arg(port)
                          .arg(LinkTestRetryMilliseconds / 60000);
        say(m_linkState);
    }
    // exchange() sets the flag and returns its old value, so this branch runs once, on the first
    // outcome, good or bad. Readiness carries the status with it, hence the return without a
    // second message.
    if (!std::exchange(m_ready, true)) {
        m_status = currentStatus();
        SystemdNotifier::ready(m_status);
        return;
    }
    updateStatus();
}

// The limit is half the period in microseconds: milliseconds times 1000, divided by 2. With a
// period of 30000 ms a tick may be up to 15000000 microseconds old before feeding stops.
void BellServiceDaemon::feedWatchdog()
{
    // A tick that should run and has not for half a period is hung: the watchdog goes unfed and
    // the service manager starts the service anew. Between ticks (a bell ringing, a failed link
    // test) the event loop answering is enough.
    const bool tickHung = m_service->engine()->isTicking()
        && IntervalTimer::monotonicMicroseconds() - m_lastTickMicroseconds > m_watchdogMilliseconds * 500;
    if (!tickHung)
        SystemdNotifier::feedWatchdog();
}

void BellServiceDaemon::updateStatus()
{
    // Until the first link test is reported there is no link state to show, and ready() will send
    // the first status itself.
    if (!m_ready)
        return;
    const QString status = currentStatus();
    // Ticks come often and mostly change nothing, so an unchanged line is not sent again.
    if (status == m_status)
        return;
    m_status = status;
    SystemdNotifier::status(m_status);
}

QString BellServiceDaemon::currentStatus() const
{
    // The order of the cases matters: a bell in progress is named before the engine's ticking is
    // looked at, because ticks pause while it rings and the line would otherwise say that nothing
    // is watched. The next bell is read from the run list only while the engine ticks, and an
    // empty time there means that none is left today.
    QString bell;
    if (m_service->comSerial())
        bell = QStringLiteral("يقرع جرس %1").arg(RunList::shownTime(m_service->bellInProgress().time));
    else if (!m_service->engine()->isTicking())
        bell = QStringLiteral("لا يراقب المؤقت الأجراس");
    else if (const QString& next = m_service->engine()->runList().RunRawTimes(1); next.isEmpty())
        bell = QStringLiteral("لا أجراس باقية اليوم");
    else
        bell = QStringLiteral("الجرس التالي %1").arg(RunList::shownTime(next));
    return bell + QStringLiteral("؛ ") + m_linkState;
}
