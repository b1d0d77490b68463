#include "recording/AnnouncementRecorder.h"

#include "engine/BellSound.h"
#include "engine/SchoolSounds.h"
#include "engine/SoundAudition.h"
#include "schedule/BellSoundStore.h"
#include "settings/Account.h"
#include "settings/BidiText.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryFile>

#include <sndfile.h>

#include <filesystem>
#include <vector>

namespace {
// Hidden, so that the folder's listings and the bells never see a take that is not kept.
const QString TakeTemplate = QStringLiteral("/.recording-XXXXXX.wav");

QString folderText()
{
    return BidiText::isolated(SchoolSounds::folder());
}

// A take that cannot be begun in the folder, and why.
QString cannotWriteText(const QString& why)
{
    return QStringLiteral("لا يمكن حفظ التسجيل في مجلد أصوات المدرسة %1 (%2).").arg(folderText(), why);
}

// One channel at the bells' own rate when the microphone gives it, else what it gives.
QAudioFormat takeFormat(const QAudioDevice& microphone)
{
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return microphone.isFormatSupported(format) ? format : microphone.preferredFormat();
}

// Writes `frames` frames of `data` in the microphone's sample format to the take; libsndfile
// turns them into the file's 16-bit samples.
sf_count_t writeFrames(SNDFILE* file, const QAudioFormat& format, const char* data, sf_count_t frames)
{
    switch (format.sampleFormat()) {
    case QAudioFormat::Int16:
        return sf_writef_short(file, reinterpret_cast<const short*>(data), frames);
    case QAudioFormat::Int32:
        return sf_writef_int(file, reinterpret_cast<const int*>(data), frames);
    case QAudioFormat::Float:
        return sf_writef_float(file, reinterpret_cast<const float*>(data), frames);
    case QAudioFormat::UInt8: {
        const qsizetype count = qsizetype(frames) * format.channelCount();
        std::vector<short> samples(static_cast<size_t>(count));
        for (qsizetype i = 0; i < count; ++i)
            samples[size_t(i)] = short((int(static_cast<unsigned char>(data[i])) - 128) << 8);
        return sf_writef_short(file, samples.data(), frames);
    }
    case QAudioFormat::Unknown:
    case QAudioFormat::NSampleFormats:
        break;
    }
    return 0;
}
} // namespace

AnnouncementRecorder::AnnouncementRecorder(qint64 limit, QObject* parent)
    : QObject(parent)
    , m_limit(limit)
    , m_audition(new SoundAudition(this))
{
    connect(m_audition, &SoundAudition::ended, this, &AnnouncementRecorder::listeningEnded);
}

AnnouncementRecorder::~AnnouncementRecorder()
{
    m_audition->stop();
    closeTake();
    dropTake();
}

qint64 AnnouncementRecorder::milliseconds() const
{
    return m_format.sampleRate() > 0 ? m_frames * 1000 / m_format.sampleRate() : 0;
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
        Q_EMIT problem(cannotWriteText(why));
        return false;
    }
    // libsndfile writes the file itself; the name stays ours until the take is kept or dropped.
    m_take->close();
    m_format = takeFormat(device);
    SF_INFO info {};
    info.samplerate = m_format.sampleRate();
    info.channels = m_format.channelCount();
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    m_file = sf_open(QFile::encodeName(m_take->fileName()).constData(), SFM_WRITE, &info);
    if (!m_file) {
        const QString why = QString::fromUtf8(sf_strerror(nullptr));
        dropTake();
        Q_EMIT problem(cannotWriteText(why));
        return false;
    }
    m_frames = 0;
    m_limitFrames = m_limit * m_format.sampleRate() / 1000;
    m_partial.clear();
    // Not a child: it outlives the recorder until its deletion comes round (closeTake).
    m_source = new QAudioSource(device, m_format);
    connect(m_source, &QAudioSource::stateChanged, this, &AnnouncementRecorder::microphoneStateChanged);
    m_stream = m_source->start();
    if (!m_stream || m_source->error() != QAudio::NoError) {
        closeTake();
        dropTake();
        Q_EMIT problem(
            QStringLiteral("تعذر فتح الميكروفون «%1». تأكد أنه موصول ثم اضغط «تسجيل» من جديد.").arg(microphone()));
        return false;
    }
    connect(m_stream, &QIODevice::readyRead, this, &AnnouncementRecorder::readMicrophone);
    setState(State::Recording);
    Q_EMIT durationChanged(0);
    return true;
}

void AnnouncementRecorder::stop()
{
    if (m_state != State::Recording)
        return;
    // What the microphone gave before the stop is in the take.
    readMicrophone();
    if (m_state == State::Recording)
        finishTake(false);
}

void AnnouncementRecorder::readMicrophone()
{
    if (m_state != State::Recording || !m_stream)
        return;
    m_partial += m_stream->readAll();
    const int frameBytes = m_format.bytesPerFrame();
    if (frameBytes <= 0)
        return;
    const qint64 frames = qMin<qint64>(m_partial.size() / frameBytes, m_limitFrames - m_frames);
    if (frames > 0) {
        if (writeFrames(m_file, m_format, m_partial.constData(), frames) != frames) {
            failed(QStringLiteral("تعذر حفظ التسجيل في مجلد أصوات المدرسة %1 (%2).")
                       .arg(folderText(), QString::fromUtf8(sf_strerror(m_file))));
            return;
        }
        m_partial.remove(0, qsizetype(frames) * frameBytes);
        m_frames += frames;
        Q_EMIT durationChanged(milliseconds());
    }
    if (m_frames >= m_limitFrames)
        finishTake(true);
}

void AnnouncementRecorder::microphoneStateChanged(QAudio::State state)
{
    if (m_state != State::Recording || state != QAudio::StoppedState || !m_source)
        return;
    // Stopped by itself: the microphone went away or could not be read.
    const QAudio::Error error = m_source->error();
    if (error != QAudio::NoError && error != QAudio::UnderrunError)
        failed(QStringLiteral("انقطع التسجيل: تعذرت القراءة من الميكروفون «%1» (الخطأ %2).")
                   .arg(microphone())
                   .arg(int(error)));
}

bool AnnouncementRecorder::closeTake()
{
    if (m_source) {
        // Stopped and deleted once the event loop is back: this runs in the source's own signals
        // (its data at the limit, its end), and a source stopped inside them does not survive its
        // deletion.
        QAudioSource* source = m_source;
        m_source = nullptr;
        source->disconnect(this);
        if (m_stream)
            m_stream->disconnect(this);
        m_stream = nullptr;
        QMetaObject::invokeMethod(
            source,
            [source] {
                source->stop();
                delete source;
            },
            Qt::QueuedConnection);
    }
    if (!m_file)
        return true;
    const bool written = sf_close(m_file) == 0;
    m_file = nullptr;
    return written;
}

void AnnouncementRecorder::finishTake(bool atLimit)
{
    if (!closeTake()) {
        failed(QStringLiteral("تعذر حفظ التسجيل في مجلد أصوات المدرسة %1.").arg(folderText()));
        return;
    }
    setState(State::Recorded);
    Q_EMIT recorded(atLimit);
    if (!BellSound::forSchoolFile(m_take->fileName())->usesFile())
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
    m_frames = 0;
    setState(State::Idle);
    return {};
}

void AnnouncementRecorder::discard()
{
    stopListening();
    closeTake();
    dropTake();
    m_frames = 0;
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
    closeTake();
    dropTake();
    m_frames = 0;
    setState(State::Idle);
    Q_EMIT problem(text);
}
