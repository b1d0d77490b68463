#include "recording/AnnouncementRecorder.h"

#include "engine/BellSound.h"
#include "engine/SchoolSounds.h"
#include "engine/SoundAudition.h"
#include "schedule/BellSoundStore.h"
#include "settings/Account.h"
#include "settings/BidiText.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QTemporaryFile>
#include <QUrl>

#include <filesystem>

namespace {
// Hidden, so that the folder's listings and the bells never see a take that is not kept.
const QString TakeTemplate = QStringLiteral("/.recording-XXXXXX.wav");

QString folderText()
{
    return BidiText::isolated(SchoolSounds::folder());
}
} // namespace

AnnouncementRecorder::AnnouncementRecorder(qint64 limit, QObject* parent)
    : QObject(parent)
    , m_limit(limit)
    , m_audition(new SoundAudition(this))
{
    connect(m_audition, &SoundAudition::ended, this, &AnnouncementRecorder::listeningEnded);
}

void AnnouncementRecorder::newRecorder(const QAudioDevice& microphone)
{
    // A capture for each take: a second take through the same one ends at once, empty.
    delete m_recorder;
    delete m_input;
    delete m_session;
    m_session = new QMediaCaptureSession(this);
    m_input = new QAudioInput(microphone, this);
    m_session->setAudioInput(m_input);
    m_recorder = new QMediaRecorder(this);
    // Plain PCM: every bell reads it, and an announcement of a minute is a few megabytes.
    QMediaFormat format(QMediaFormat::Wave);
    format.setAudioCodec(QMediaFormat::AudioCodec::Wave);
    m_recorder->setMediaFormat(format);
    m_recorder->setAudioChannelCount(1);
    m_recorder->setQuality(QMediaRecorder::HighQuality);
    m_session->setRecorder(m_recorder);
    connect(m_recorder, &QMediaRecorder::durationChanged, this, &AnnouncementRecorder::durationReported);
    connect(m_recorder, &QMediaRecorder::recorderStateChanged, this, &AnnouncementRecorder::recorderStateChanged);
    connect(m_recorder, &QMediaRecorder::errorOccurred, this, [this](QMediaRecorder::Error, const QString& text) {
        failed(QStringLiteral("تعذر التسجيل من الميكروفون (%1).").arg(text));
    });
}

AnnouncementRecorder::~AnnouncementRecorder()
{
    m_audition->stop();
    if (m_recorder && m_recorder->recorderState() != QMediaRecorder::StoppedState)
        m_recorder->stop();
    dropTake();
}

QString AnnouncementRecorder::microphone()
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return {};
    return device.description().isEmpty() ? QString::fromUtf8(device.id()) : device.description();
}

bool AnnouncementRecorder::record()
{
    if (m_state == State::Recording)
        return true;
    discard();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        Q_EMIT problem(QStringLiteral("لا يوجد ميكروفون في هذا الجهاز: صل ميكروفونا ثم اضغط «تسجيل» من جديد."));
        return false;
    }
    const QString folder = SchoolSounds::folder();
    if (!QDir().mkpath(folder) || !Account::mayWrite(folder)) {
        Q_EMIT problem(QStringLiteral("لا يمكن حفظ التسجيل في مجلد أصوات المدرسة %1: هذا الحساب لا يكتب فيه. "
                                      "يضيف المدير الحساب إلى المجموعة zorvat، أو يصلح المجلد بالأمر "
                                      "sudo zorvat-setup.")
                           .arg(folderText()));
        return false;
    }
    m_take = std::make_unique<QTemporaryFile>(folder + TakeTemplate);
    if (!m_take->open()) {
        const QString why = m_take->errorString();
        m_take.reset();
        Q_EMIT problem(QStringLiteral("لا يمكن حفظ التسجيل في مجلد أصوات المدرسة %1 (%2).").arg(folderText(), why));
        return false;
    }
    // The recorder writes the file itself; the name stays ours until the take is kept or dropped.
    m_take->close();
    m_milliseconds = 0;
    m_atLimit = false;
    newRecorder(device);
    m_recorder->setOutputLocation(QUrl::fromLocalFile(m_take->fileName()));
    setState(State::Recording);
    Q_EMIT durationChanged(0);
    m_recorder->record();
    return true;
}

void AnnouncementRecorder::stop()
{
    if (m_state == State::Recording)
        m_recorder->stop();
}

void AnnouncementRecorder::durationReported(qint64 milliseconds)
{
    if (m_state != State::Recording || sender() != m_recorder)
        return;
    m_milliseconds = milliseconds;
    Q_EMIT durationChanged(milliseconds);
    if (milliseconds >= m_limit && !m_atLimit) {
        m_atLimit = true;
        m_recorder->stop();
    }
}

void AnnouncementRecorder::recorderStateChanged()
{
    if (m_state != State::Recording || sender() != m_recorder
        || m_recorder->recorderState() != QMediaRecorder::StoppedState)
        return;
    // The recorder has closed the file: what it holds is the take.
    const std::shared_ptr<BellSound> sound = BellSound::forSchoolFile(m_take->fileName());
    setState(State::Recorded);
    Q_EMIT recorded(m_atLimit);
    if (!sound->usesFile())
        Q_EMIT problem(silentText());
}

QString AnnouncementRecorder::silentText()
{
    return QStringLiteral("لم يصل من الميكروفون صوت مسموع، فلا يذاع هذا التسجيل في جرس. تأكد أن الميكروفون "
                          "موصول وغير مكتوم ثم سجل من جديد.");
}

QString AnnouncementRecorder::listen()
{
    if (m_state != State::Recorded)
        return {};
    return m_audition->play(m_take->fileName(), QStringLiteral("التسجيل"));
}

void AnnouncementRecorder::stopListening()
{
    m_audition->stop();
}

bool AnnouncementRecorder::isListening() const
{
    return m_audition->isPlaying();
}

QString AnnouncementRecorder::freeName()
{
    for (int number = 1;; ++number) {
        const QString name = QStringLiteral("اعلان %1").arg(number);
        if (!QFile::exists(SchoolSounds::pathOf(keptName(name))))
            return name;
    }
}

QString AnnouncementRecorder::keptName(const QString& typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty() || name.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive))
        return name;
    return name + QStringLiteral(".wav");
}

QString AnnouncementRecorder::keep(const QString& name)
{
    if (m_state != State::Recorded)
        return {};
    const QString refused = BellSoundStore::nameRefusal(name);
    if (!refused.isEmpty())
        return refused;
    // A bell given this file would ring instead of it.
    if (!BellSound::forSchoolFile(m_take->fileName())->usesFile())
        return silentText();
    stopListening();
    const QString target = SchoolSounds::pathOf(name);
    // One rename on the same disk: a bell that plays this name meanwhile finds the old file or
    // the new one, never half of one.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(m_take->fileName()).toStdString(),
                            QFile::encodeName(target).toStdString(), error);
    if (error)
        return QStringLiteral("تعذر حفظ التسجيل باسم «%1» في مجلد أصوات المدرسة %2 (%3).")
            .arg(name, folderText(), QString::fromStdString(error.message()));
    m_take->setAutoRemove(false);
    dropTake();
    // The take was made private; the bell service's account reads it through the staff group,
    // and other staff may record it again.
    QFile::setPermissions(
        target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther);
    setState(State::Idle);
    return {};
}

void AnnouncementRecorder::discard()
{
    stopListening();
    if (m_state == State::Recording)
        m_recorder->stop();
    dropTake();
    m_milliseconds = 0;
    setState(State::Idle);
}

void AnnouncementRecorder::dropTake()
{
    if (!m_take)
        return;
    // Its sound was decoded to hear it; it is not heard again under this name.
    BellSound::forgetFile(m_take->fileName());
    m_take.reset();
}

QString AnnouncementRecorder::takePath() const
{
    return m_take ? m_take->fileName() : QString();
}

void AnnouncementRecorder::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void AnnouncementRecorder::failed(const QString& text)
{
    stopListening();
    dropTake();
    m_milliseconds = 0;
    setState(State::Idle);
    Q_EMIT problem(text);
}
