#include "engine/BellService.h"

#include "engine/BellEngine.h"
#include "engine/BellJournal.h"
#include "engine/BellPlayer.h"
#include "engine/BellSound.h"
#include "engine/ClockWatch.h"
#include "engine/RingNowChannel.h"
#include "engine/RingSequencer.h"
#include "engine/RunList.h"
#include "engine/SchoolSounds.h"
#include "engine/SerialLine.h"
#include "engine/TerminationSignals.h"
#include "schedule/AppError.h"
#include "schedule/Clock.h"
#include "schedule/ScheduleStore.h"
#include "settings/IntervalTimer.h"
#include "settings/Settings.h"

#include <QFileInfo>

#include <utility>

const QString BellService::CarrierUnknown = QStringLiteral("Label8");
const QString BellService::UserStopText = QStringLiteral("أغلقت نافذة المؤقت");

BellService::BellService(QObject* parent)
    : BellServiceView(parent)
    , m_engine(new BellEngine(this))
    , m_comm(new SerialLine(this))
    , m_linkTest(new LinkTest(m_comm, LinkTestWaitMilliseconds, this))
    , m_settingsWatch(new IntervalTimer(this, IntervalTimer::Pace::WallClock))
    , m_clockWatch(new ClockWatch(this))
    , m_filePlayer(new BellPlayer(this))
    , m_fileEnd(new IntervalTimer(this, IntervalTimer::Pace::Deadlines))
    , m_carrierIndicator(CarrierUnknown)
{
    m_filePlayer->setObjectName(QStringLiteral("FilePlayer"));
    m_fileEnd->setObjectName(QStringLiteral("FileEnd"));
    connect(m_fileEnd, &IntervalTimer::timeout, this, [this] { guarded([this] { endFile(false); }); });
    m_startedAt = Clock::currentDateTime();
    m_settingsWatch->setObjectName(QStringLiteral("SettingsWatch"));
    connect(m_settingsWatch, &IntervalTimer::timeout, this, [this] {
        guarded([this] {
            checkPortMapping(false);
            checkTimetable();
        });
    });
    m_engine->setObjectName(QStringLiteral("BellEngine"));
    m_comm->setObjectName(QStringLiteral("MSCom1"));
    m_linkTest->setObjectName(QStringLiteral("LinkTest"));

    connect(m_engine, &BellEngine::bellDue, this,
            [this](const Bell& bell) { guarded([this, bell] { handOver(bell); }); });
    connect(m_engine, &BellEngine::failed, this, &BellService::failed);
    // What the windows see of the engine, passed on as it comes.
    connect(m_engine, &BellEngine::dayPlanned, this, &BellServiceView::dayPlanned);
    connect(m_engine, &BellEngine::listFilled, this, &BellServiceView::listFilled);
    connect(m_engine, &BellEngine::noTimes, this, &BellServiceView::noTimes);
    connect(m_engine, &BellEngine::recordsetClosed, this, &BellServiceView::recordsetClosed);
    connect(m_engine, &BellEngine::ticked, this, &BellServiceView::ticked);
    connect(m_engine, &BellEngine::bellPassed, this, &BellServiceView::bellPassed);
    connect(m_engine, &BellEngine::settingsProblemChanged, this, &BellServiceView::settingsProblemChanged);
    connect(m_engine, &BellEngine::timetableProblemChanged, this, &BellServiceView::timetableProblemChanged);
    connect(m_comm, &SerialLine::OnComm, this, [this] { guarded([this] { carrierChanged(); }); });
    connect(m_linkTest, &LinkTest::finished, this,
            [this](LinkTest::Outcome outcome) { guarded([this, outcome] { reportLinkTest(outcome); }); });
    connect(&BellJournal::instance(), &BellJournal::writeFailed, this, &BellService::journalProblem);
    connect(m_clockWatch, &ClockWatch::stepped, this, [](qint64 milliseconds) {
        BellJournal::record(BellJournal::Event::ClockProblem, {}, ClockWatch::stepText(milliseconds));
    });
    connect(m_clockWatch, &ClockWatch::unsynchronised, this,
            [] { BellJournal::record(BellJournal::Event::ClockProblem, {}, ClockWatch::unsynchronisedText()); });
    connect(m_clockWatch, &ClockWatch::problemChanged, this, &BellService::clockProblemChanged);
}

void BellService::watchClock()
{
    m_clockWatch->start();
}

QString BellService::clockProblem() const
{
    return m_clockWatch->problem();
}

BellService::~BellService() = default;

QString BellService::settingsProblem() const
{
    return m_engine->settingsProblem();
}

QString BellService::timetableProblem() const
{
    return m_engine->timetableProblem();
}

bool BellService::isTicking() const
{
    return m_engine->isTicking();
}

QString BellService::nextBellTime() const
{
    return m_engine->runList().RunRawTimes(1);
}

QString BellService::portProblem() const
{
    return m_linkTest->portProblem();
}

bool BellService::listenForRingNow(QString* problem)
{
    if (m_channel && m_channel->isListening())
        return true;
    m_channel = std::make_unique<RingNowChannel>();
    return m_channel->listen(problem);
}

void BellService::guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const AppError& error) {
        // The error's message waits for its answer in an event loop of its own: nothing may
        // ring into the same error meanwhile.
        m_engine->setTicking(false);
        Q_EMIT failed(error);
    }
}

void BellService::silenceBell()
{
    if (!m_comm->PortOpen()) {
        m_comm->setCommPort(SerialLine::portNumberOf(Settings::PortNumber));
        m_comm->setPortOpen(true);
    }
    m_comm->setDTREnable(true);
}

void BellService::run()
{
    m_watching = true;
    m_carrierIndicator = CarrierUnknown;
    RingNowChannel::setReceiver(this, [this](const QString& message) {
        QString refusal;
        guarded([&] { refusal = ringNow(message); });
        return refusal;
    });
    BellJournal::record(BellJournal::Event::TimerStarted, {}, QStringLiteral("فتحت نافذة المؤقت"));
    m_engine->beginWatching();
    m_linkTest->setSupplyMissing(false);
    testing();
    m_engine->load();
    m_timetableSize = -2;
    checkTimetable();
    m_settingsWatch->setInterval(SettingsWatchMilliseconds);
}

void BellService::stop()
{
    endWatching(UserStopText);
}

void BellService::endWatching(const QString& why)
{
    // The bells that went by unrung while watching (a failed link test) are reported first.
    m_engine->endWatching();
    BellJournal::record(BellJournal::Event::TimerStopped, {}, why);
    m_linkTest->cancel();
    m_comm->setPortOpen(false);
    m_settingsWatch->setInterval(0);
    RingNowChannel::setReceiver(nullptr, nullptr);
    m_watching = false;
}

void BellService::reportDowntime()
{
    if (std::exchange(m_downtimeReported, true))
        return;
    const QDateTime last = BellJournal::lastLineTime();
    // A program that never watched has nothing to account for.
    if (!last.isValid())
        return;
    const QDate today = m_startedAt.date();
    const QDateTime from = qMax(last, QDateTime(today, QTime(0, 0)));
    // The start's own second is the first load's: its bell is listed and rung or passed there.
    const QDateTime to(today,
                       QTime(m_startedAt.time().hour(), m_startedAt.time().minute(), m_startedAt.time().second()));
    if (from >= to)
        return;
    QList<Bell> bells;
    try {
        bells = m_engine->reportNotRunning(from, to);
    } catch (const AppError&) {
        // The timetable cannot be read now: the first load says so.
        return;
    }
    QStringList times;
    for (const Bell& bell : std::as_const(bells))
        times.append(RunList::shownTime(bell.time));
    if (!times.isEmpty())
        m_downtimeNote = QStringLiteral("لم تقرع أجراس اليوم التالية لأن البرنامج لم يكن يعمل: %1.")
                             .arg(times.join(QStringLiteral("، ")));
}

bool BellService::endOnTerminationSignals()
{
    if (!m_signals) {
        m_signals = std::make_unique<TerminationSignals>();
        connect(m_signals.get(), &TerminationSignals::received, this,
                [this](int signal) { guarded([this, signal] { terminate(signal); }); });
    }
    return m_signals->isWatching();
}

void BellService::terminate(int signal)
{
    if (m_terminating)
        return;
    m_terminating = true;
    const QString name = TerminationSignals::name(signal);
    if (m_watching) {
        // A bell in the middle of its rings ends as a close request ends it: DTR raised, its
        // port closed, its outcome written. Nothing is watched again.
        if (m_filePlays) {
            m_fileEnd->setInterval(0);
            m_filePlayer->stop();
            m_filePlays = false;
            m_file.reset();
            RingOutcome outcome = m_ringsOutcome;
            outcome.ending = RingOutcome::Ending::Closed;
            BellJournal::record(
                BellJournal::Event::BellClosed, outcome.bell,
                QStringLiteral("انتهى البرنامج بالإشارة %1 أثناء تشغيل الملف «%2»").arg(name, outcome.bell.sound.file));
            m_engine->handBack();
            Q_EMIT fileEnded();
            Q_EMIT bellEnded(outcome);
        }
        if (m_sequencer) {
            RingOutcome outcome = endSequence();
            outcome.ending = RingOutcome::Ending::Closed;
            BellJournal::record(BellJournal::Event::BellClosed, outcome.bell,
                                QStringLiteral("انتهى البرنامج بالإشارة %1 قبل نهاية الجرس، قرعت %2 من %3")
                                    .arg(name)
                                    .arg(outcome.ringsDone)
                                    .arg(outcome.ringsAsked));
            m_engine->handBack();
            Q_EMIT bellEnded(outcome);
        }
        endWatching(QStringLiteral("انتهى البرنامج بالإشارة %1 (إيقاف الجهاز أو الخروج من الجلسة)").arg(name));
    }
    Q_EMIT terminated(signal);
}

void BellService::testing()
{
    m_linkTest->start();
    m_testedDevice = m_comm->device();
    if (!m_linkTest->settingsProblem().isEmpty())
        m_engine->keepLastGoodSettings(m_linkTest->settingsProblem());
}

IntervalTimer* BellService::Timer1() const
{
    return m_engine->tickTimer();
}

const Bell& BellService::bellInProgress() const
{
    return m_engine->bellInProgress();
}

bool BellService::bellIsSpeakers() const
{
    return m_linkTest->deviceKind() == SerialLine::DeviceKind::Sound;
}

QString BellService::ringNow(const QString& message)
{
    // The link test holds the port until the device has answered.
    if (m_linkTest->isWaiting())
        return QStringLiteral("اختبار الاتصال بجهاز الجرس جار الآن، فلا يقرع الجرس قبل ان ينتهي. حاول بعد لحظات.");
    return m_engine->ringNow(message);
}

void BellService::handOver(const Bell& due)
{
    // The bell's school file is decoded before anything rings: a file that cannot play leaves
    // the bell to ring in its place.
    Bell bell = due;
    m_file.reset();
    m_fileProblem.clear();
    if (due.sound.playsFile()) {
        const QString path = SchoolSounds::pathOf(due.sound.file);
        std::shared_ptr<BellSound> file = BellSound::forSchoolFile(path);
        if (file->usesFile()) {
            m_file = std::move(file);
        } else {
            m_fileProblem = fileNotPlayedText(due,
                                              !path.isEmpty() && !QFileInfo::exists(path)
                                                  ? QStringLiteral("الملف غير موجود في مجلد أصوات المدرسة")
                                                  : QStringLiteral("تعذر فتح الملف أو قراءة صوته"));
            bell.sound = {};
        }
    }
    // The ring sequence drives the device through a port of its own.
    m_comm->setPortOpen(false);
    m_engine->handOver(bell);
    if (!m_fileProblem.isEmpty())
        BellJournal::record(BellJournal::Event::Sound, bell, m_fileProblem);
    // A re-test still waiting would read a port the ring sequence now drives: it is made again
    // once the bell is over.
    m_retestAfterBell = m_linkTest->isWaiting();
    m_linkTest->cancel();
    if (m_file && !bell.sound.ringsBell()) {
        // A bell of its file alone: no port, no rings.
        m_settingsKept.clear();
        Q_EMIT bellHandedOver(bell);
        RingOutcome outcome;
        outcome.bell = bell;
        playFile(outcome);
        return;
    }

    m_comSerial = new SerialLine(this);
    m_comSerial->setObjectName(QStringLiteral("comSerial"));
    // A port that cannot be opened is said at once, with why: no confirmation can come from it.
    m_comSerial->setCommPort(SerialLine::portNumberOf(Settings::PortNumber));
    m_comSerial->setPortOpen(true);
    if (!m_comSerial->PortOpen()) {
        RingOutcome outcome;
        outcome.bell = bell;
        outcome.ending = RingOutcome::Ending::PortNotOpened;
        outcome.ringsAsked = RingSequencer::ringsAskedFor(Settings::RingCount);
        outcome.problem = m_comSerial->openErrorText();
        delete m_comSerial;
        m_comSerial = nullptr;
        m_settingsKept.clear();
        if (m_file) {
            // The speakers need no port: the file is heard though the device stays silent.
            Q_EMIT bellHandedOver(bell);
            playFile(outcome);
        } else {
            takeBack(outcome);
        }
        return;
    }
    m_sequencer = new RingSequencer(this);
    m_sequencer->setObjectName(QStringLiteral("RingSequencer"));
    RingSequencer* sequencer = m_sequencer;
    connect(sequencer, &RingSequencer::ringStarted, this, [this, sequencer] {
        BellJournal::record(BellJournal::Event::RingConfirmed, bellInProgress(),
                            QStringLiteral("الرنة %1 من %2").arg(sequencer->ringsDone()).arg(sequencer->ringsAsked()));
        Q_EMIT ringStarted();
    });
    connect(sequencer, &RingSequencer::ringEnded, this, &BellService::ringEnded);
    connect(sequencer, &RingSequencer::finished, this, [this] { guarded([this] { endBell(); }); });

    Q_EMIT bellHandedOver(bell);
    // The first start character goes out here, before any window that shows the bell is painted.
    m_sequencer->start(m_comSerial, Settings::RingCount, Settings::RingLength, Settings::RingGap, Settings::PortNumber);
}

void BellService::closeRing()
{
    guarded([this] {
        if (m_filePlays)
            endFile(true);
        else
            endBell();
    });
}

void BellService::endBell()
{
    if (!m_sequencer)
        return;
    const RingOutcome outcome = endSequence();
    // A close request ends the bell, its file too.
    if (m_file && outcome.ending != RingOutcome::Ending::Closed)
        playFile(outcome);
    else
        takeBack(outcome);
}

void BellService::playFile(const RingOutcome& outcome)
{
    m_ringsOutcome = outcome;
    const QString& name = outcome.bell.sound.file;
    m_filePlayer->setSound(m_file);
    if (!m_filePlayer->start()) {
        // The player's journal line says why the speakers could not be reached.
        m_fileProblem = QStringLiteral("لم يُسمع ملف الصوت «%1» لجرس %2: %3")
                            .arg(name, RunList::shownTime(outcome.bell.time),
                                 BellPlayer::notHeardText(BellPlayer::outputProblem()));
        m_file.reset();
        takeBack(outcome);
        return;
    }
    m_filePlays = true;
    const qint64 milliseconds = m_file->milliseconds();
    BellJournal::record(BellJournal::Event::Sound, outcome.bell,
                        QStringLiteral("يشغَّل الملف «%1» (%2)").arg(name, durationText(milliseconds)));
    // The player loops: it is stopped when the file has been heard once.
    m_fileEnd->setInterval(int(qMax<qint64>(1, milliseconds)));
    Q_EMIT filePlaying(name, milliseconds);
}

void BellService::endFile(bool closed)
{
    if (!m_filePlays)
        return;
    m_fileEnd->setInterval(0);
    m_filePlayer->stop();
    m_filePlays = false;
    m_file.reset();
    Q_EMIT fileEnded();
    RingOutcome outcome = m_ringsOutcome;
    if (closed)
        outcome.ending = RingOutcome::Ending::Closed;
    takeBack(outcome);
}

QString BellService::fileInPlay() const
{
    return m_filePlays ? m_ringsOutcome.bell.sound.file : QString();
}

qint64 BellService::fileMillisecondsLeft() const
{
    // The file ends when its timer fires: what is left is that timer's wait.
    return m_filePlays ? m_fileEnd->nextWakeIn() : 0;
}

int BellService::ringsDone() const
{
    if (m_sequencer)
        return m_sequencer->ringsDone();
    return m_filePlays ? m_ringsOutcome.ringsDone : 0;
}

bool BellService::ringSounds() const
{
    return m_sequencer && m_sequencer->ringHeld();
}

QString BellService::fileNotPlayedText(const Bell& bell, const QString& why)
{
    return QStringLiteral("لم يشغَّل ملف الصوت «%1» لجرس %2 (%3)، فقُرع الجرس بدلًا منه.")
        .arg(bell.sound.file, RunList::shownTime(bell.time), why);
}

QString BellService::durationText(qint64 milliseconds)
{
    const qint64 seconds = (milliseconds + 999) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

RingOutcome BellService::endSequence()
{
    RingSequencer* sequencer = m_sequencer;
    SerialLine* comSerial = m_comSerial;
    m_sequencer = nullptr;
    m_comSerial = nullptr;
    // Nothing of the bell event may tick once it is over.
    for (IntervalTimer* timer : { sequencer->Timerbeel(), sequencer->Timeron(), sequencer->Timeroff(),
                                  sequencer->Timerbeelstop(), sequencer->Timerconfirm() })
        timer->setInterval(0);
    // A close request in the middle of the sequence ends it as the finish would: DTR back up,
    // nothing left asserted on the line.
    if (!sequencer->isFinished())
        sequencer->ringStop();
    comSerial->setPortOpen(false);
    // Said with the bell's outcome, where the reload after it would say it too.
    m_settingsKept = sequencer->settingsProblem();
    RingOutcome outcome;
    outcome.bell = bellInProgress();
    outcome.ringsDone = sequencer->ringsDone();
    outcome.ringsAsked = sequencer->ringsAsked();
    if (sequencer->notConfirmed())
        outcome.ending = RingOutcome::Ending::NotConfirmed;
    else if (!sequencer->isFinished())
        outcome.ending = RingOutcome::Ending::Closed;
    // This may run inside a signal of the sequencer.
    sequencer->deleteLater();
    comSerial->deleteLater();
    return outcome;
}

void BellService::takeBack(RingOutcome outcome)
{
    outcome.soundProblem = std::exchange(m_fileProblem, QString());
    const QString rings = QStringLiteral("%1 من %2").arg(outcome.ringsDone).arg(outcome.ringsAsked);
    switch (outcome.ending) {
    case RingOutcome::Ending::Finished:
        BellJournal::record(BellJournal::Event::BellFinished, outcome.bell, QStringLiteral("قرعت ") + rings);
        break;
    case RingOutcome::Ending::NotConfirmed:
        BellJournal::record(BellJournal::Event::RingNotConfirmed, outcome.bell,
                            QStringLiteral("لم يؤكد الجهاز بدء الرنة، قرعت ") + rings);
        break;
    case RingOutcome::Ending::Closed:
        BellJournal::record(BellJournal::Event::BellClosed, outcome.bell,
                            QStringLiteral("أغلقت نافذة الجرس قبل نهايته، قرعت ") + rings);
        break;
    case RingOutcome::Ending::PortNotOpened:
        BellJournal::record(BellJournal::Event::RingNotConfirmed, outcome.bell,
                            QStringLiteral("تعذر فتح منفذ الجرس فلم يقرع: ") + outcome.problem);
        break;
    }
    if (!m_settingsKept.isEmpty())
        m_engine->keepLastGoodSettings(m_settingsKept);
    Q_EMIT bellEnded(outcome);
    // Every way back reloads: the bell just rung is behind the list, and a bell that fell due
    // while it rang is reported passed.
    m_engine->load();
    m_engine->handBack();
    Q_EMIT bellTakenBack(outcome);
    m_engine->setTicking(true);
    m_comm->setCommPort(m_comm->CommPort());
    m_comm->setPortOpen(true);
    // A test the bell interrupted, or a mapping changed while it rang, is made before the next bell.
    if (std::exchange(m_retestAfterBell, false))
        testing();
    else
        checkPortMapping(true);
}

void BellService::checkPortMapping(bool now)
{
    if (!m_watching || bellInProgress().isValid() || m_linkTest->isWaiting())
        return;
    // The settings file is looked at once a second; its mapping is read only when it changed.
    const QFileInfo file(Settings::filePath());
    const QDateTime modified = file.exists() ? file.lastModified() : QDateTime();
    const qint64 size = file.exists() ? file.size() : -1;
    if (!now && modified == m_settingsModified && size == m_settingsSize)
        return;
    m_settingsModified = modified;
    m_settingsSize = size;
    QString device;
    try {
        device = SerialLine::deviceFor(m_comm->CommPort());
    } catch (const AppError&) {
        // A damaged store that never named this port: nothing to compare with.
        return;
    }
    if (device == m_testedDevice)
        return;
    BellJournal::record(BellJournal::Event::LinkTest, {},
                        QStringLiteral("تغير جهاز المنفذ %1 في الإعدادات من «%2» إلى «%3»، فيعاد اختبار الجهاز")
                            .arg(SerialLine::portName(m_comm->CommPort()), m_testedDevice, device));
    testing();
}

void BellService::checkTimetable()
{
    // Saved by another program (the settings window of a desktop program beside the service,
    // a restored copy): today's bells are read again at once, not at the next bell. Looked at
    // once a second, like the settings file.
    const QFileInfo file(ScheduleStore::databaseFile());
    const QDateTime modified = file.exists() ? file.lastModified() : QDateTime();
    const qint64 size = file.exists() ? file.size() : -1;
    if (modified == m_timetableModified && size == m_timetableSize)
        return;
    const bool seenBefore = m_timetableSize != -2;
    m_timetableModified = modified;
    m_timetableSize = size;
    if (seenBefore && m_watching && m_engine->isTicking() && !bellInProgress().isValid())
        m_engine->load();
}

void BellService::reportLinkTest(LinkTest::Outcome outcome)
{
    const QString port = SerialLine::portName(m_comm->CommPort());
    switch (outcome) {
    case LinkTest::Outcome::NoAnswer:
        m_engine->stopFor(BellEngine::PassReason::LinkTestFailed);
        BellJournal::record(BellJournal::Event::LinkTest, {},
                            QStringLiteral("لم يرد الجهاز على %1 %2").arg(port, m_linkTest->portProblem()));
        break;
    case LinkTest::Outcome::WrongAnswer:
        m_engine->stopFor(BellEngine::PassReason::LinkTestFailed);
        BellJournal::record(BellJournal::Event::LinkTest, {}, QStringLiteral("رد خاطئ من الجهاز على %1").arg(port));
        break;
    case LinkTest::Outcome::NoSupply:
        m_engine->stopFor(BellEngine::PassReason::LinkTestFailed);
        // The sound bell's supply is an audio output: the speakers, not an adapter, are to see to.
        BellJournal::record(BellJournal::Event::LinkTest, {},
                            bellIsSpeakers() ? QStringLiteral("لا يوجد مخرج صوت للجرس عبر السماعات على %1").arg(port)
                                             : QStringLiteral("لا يصل الجهد 12 فولت إلى الجهاز على %1").arg(port));
        break;
    case LinkTest::Outcome::Success:
        m_engine->setTicking(true);
        BellJournal::record(BellJournal::Event::LinkTest, {}, QStringLiteral("نجح اختبار الجهاز على %1").arg(port));
        break;
    }
    Q_EMIT linkTestReported(outcome);
    // What the speakers' sound has to say (a sound file that cannot be played, no audio output
    // for "speakers too") is kept until it changes; the bell rings with the built-in sound
    // meanwhile.
    if (m_linkTest->soundNote() != m_soundProblem) {
        m_soundProblem = m_linkTest->soundNote();
        if (!m_soundProblem.isEmpty())
            BellJournal::record(BellJournal::Event::LinkTest, {}, m_soundProblem);
        Q_EMIT soundProblemChanged(m_soundProblem);
    }
}

void BellService::carrierChanged()
{
    const QString indicator = m_comm->CDHolding() ? QStringLiteral("0") : QStringLiteral("1");
    if (m_carrierIndicator == indicator)
        return;
    m_carrierIndicator = indicator;
    Q_EMIT carrierIndicatorChanged(indicator);
    // A change of the supply while watching between bells tests the link again.
    if (m_watching && !bellInProgress().isValid())
        testing();
}

QString BellService::portNotOpenedText(const QString& bellTime, const QString& problem)
{
    return QStringLiteral("لم يقرع جرس الساعة %1: تعذر فتح منفذ الجرس. %2. اختر المنفذ الصحيح في الخيارات أو أصلح "
                          "إعداده، ثم اختبر المنفذ من هناك.")
        .arg(RunList::shownTime(bellTime.trimmed()), problem);
}

QString BellService::notConfirmedText(const QString& bellTime)
{
    return QStringLiteral("لم يؤكد الجهاز قرع جرس الساعة %1، تأكد من توصيل الجهاز وكيبل البيانات بالمنفذ "
                          "الصحيح. سيحاول البرنامج قرع الأجراس التالية في أوقاتها")
        .arg(RunList::shownTime(bellTime.trimmed()));
}
