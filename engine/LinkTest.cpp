#include "engine/LinkTest.h"

#include "engine/BellPlayer.h"
#include "engine/BellSound.h"
#include "engine/SerialLine.h"
#include "settings/IntervalTimer.h"
#include "settings/Settings.h"

#include <QPointer>

// A pair the bell device is built to know; neither is the ring start character "0".
const char LinkTest::ProbeChar = 'Z';
const char LinkTest::AnswerChar = 'K';

const QString LinkTest::WrongAnswerText = QStringLiteral(
    "  تم ارسال البيات  ولكن استقبلت بشكل غير سليم,  ربما يكون هذا المنفذ مستعمل من قبل جهاز مويم او نحوه,او ربما تم "
    "فصل كيبل البيانات واعيد مرة اخرى تاكدمن التوصيلات جيدااو اختر المنفذ الذي تم وصل الجهاز اليه 000");

const QString LinkTest::NoAudioOutputText
    = QStringLiteral("لا يوجد مخرج صوت في هذا الجهاز، صل السماعات او نظام الاذاعة بمخرج الصوت ثم اعد الاختبار");
const QString LinkTest::NoSpeakersTooText
    = QStringLiteral("لا يوجد مخرج صوت في هذا الجهاز، لذلك لن يسمع الجرس عبر السماعات");

QString LinkTest::noSpeakersTooText()
{
    const QString problem = BellPlayer::outputProblem();
    return problem.isEmpty() ? NoSpeakersTooText : problem + QStringLiteral("، لذلك لن يسمع الجرس عبر السماعات");
}

LinkTest::LinkTest(SerialLine* line, int waitMilliseconds, QObject* parent)
    : QObject(parent)
    , m_line(line)
    , m_wait(new IntervalTimer(this))
    , m_waitMilliseconds(waitMilliseconds)
{
    m_wait->setObjectName(QStringLiteral("Tim222"));
    connect(m_wait, &IntervalTimer::timeout, this, &LinkTest::read);
}

void LinkTest::start()
{
    m_received.clear();
    m_portProblem.clear();
    m_soundNote.clear();
    if (m_line->PortOpen())
        m_line->setPortOpen(false);
    m_line->setCommPort(SerialLine::portNumberOf(Settings::PortNumber));
    m_line->setPortOpen(true);
    // A port that cannot be opened goes through the same steps: nothing comes back, and the
    // test ends as no answer.
    if (!m_line->PortOpen())
        m_portProblem = m_line->openErrorText();
    m_deviceKind = m_line->deviceKind();
    m_speakersSound.reset();
    // A settings file damaged meanwhile must not stop the test: the last good values count.
    m_settingsProblem.clear();
    if (m_deviceKind != SerialLine::DeviceKind::Sound
        && Settings::readKeepingLastGood(Settings::SpeakersToo, &m_settingsProblem) == Settings::True) {
        m_speakersSound = BellSound::forFile(Settings::readKeepingLastGood(Settings::SoundFile, &m_settingsProblem));
        BellPlayer::prepare();
    }
    m_line->setRTSEnable(true);
    m_line->setDTREnable(true);
    m_line->setDTREnable(false);
    if (!m_line->CDHolding())
        m_supplyMissing = true;
    m_line->setOutput(QByteArray(1, ProbeChar));
    m_wait->setInterval(m_waitMilliseconds);
}

void LinkTest::cancel()
{
    m_wait->setInterval(0);
}

bool LinkTest::isWaiting() const
{
    return m_wait->isActive();
}

void LinkTest::read()
{
    m_wait->setInterval(0);
    // A window may close over its report; nothing of this object is touched after that.
    const QPointer<LinkTest> alive(this);
    const QByteArray received = m_line->Input();
    if (m_deviceKind == SerialLine::DeviceKind::Sound)
        m_soundNote = m_line->deviceNote();
    else if (m_speakersSound)
        m_soundNote = BellPlayer::outputPresent() ? m_speakersSound->problem() : noSpeakersTooText();
    if (received.isEmpty()) {
        m_supplyMissing = false;
        Q_EMIT finished(Outcome::NoAnswer);
    } else {
        // Only the first byte counts; the rest are dropped.
        setReceivedText(QString(QChar(static_cast<uchar>(received.at(0)))));
    }
    if (alive && m_line->PortOpen())
        m_line->setDTREnable(true);
}

void LinkTest::setReceivedText(const QString& text)
{
    if (text == m_received)
        return;
    m_received = text;
    evaluate();
}

void LinkTest::evaluate()
{
    if (m_received.isEmpty())
        return;
    Outcome outcome = Outcome::Success;
    if (m_received != QString(QChar(static_cast<uchar>(AnswerChar))))
        outcome = Outcome::WrongAnswer;
    else if (m_supplyMissing)
        outcome = Outcome::NoSupply;
    m_supplyMissing = false;
    Q_EMIT finished(outcome);
}
