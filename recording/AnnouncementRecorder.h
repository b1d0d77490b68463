#pragma once

#include <QAudio>
#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QAudioDevice;
class QAudioSource;
class QIODevice;
class QTemporaryFile;
class SoundAudition;
struct sf_private_tag;

// Records a short announcement from the PC's microphone into the school's sound folder, for a
// bell to play. A take is written to a hidden file in the folder (so keeping it is a rename on the
// same disk, and no bell can choose it half written); it can be heard again, then kept under a
// name of the school's or discarded. Recording stops by itself at the limit, to the sample.
//
// The microphone is read through Qt Multimedia's audio source and the take written as WAV by
// libsndfile. Qt 6.4's own recorder (QMediaRecorder over GStreamer) is not used: it pauses and
// restarts its pipeline as a take starts, and on a busy machine the microphone's stream then often
// stops for good, so the take never grows. Hearing a take again goes the bells' way to the
// speakers.
class AnnouncementRecorder : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 LimitMilliseconds = 60000;

    enum class State
    {
        // Nothing recorded, or the last take kept or discarded.
        Idle,
        Recording,
        // A take waits to be kept or discarded.
        Recorded
    };
    Q_ENUM(State)

    // `limit`: the longest take, in milliseconds.
    explicit AnnouncementRecorder(qint64 limit = LimitMilliseconds, QObject* parent = nullptr);
    // A take not kept is discarded.
    ~AnnouncementRecorder() override;

    State state() const { return m_state; }
    qint64 limit() const { return m_limit; }
    // How long the take lasts so far (recording) or in all (recorded).
    qint64 milliseconds() const;
    // The microphone a take is recorded from, by its description; empty when the PC has none.
    static QString microphone();

    // Starts a new take, dropping one not kept. False, with problem() emitted, when there is no
    // microphone, it cannot be opened, or the folder cannot be written.
    bool record();
    // Ends the take; recorded() follows.
    void stop();

    // Hears the take; empty when it plays, else why not (Arabic).
    QString listen();
    void stopListening();
    bool isListening() const;

    // A name for the next take that no file of the folder has: «اعلان 1», «اعلان 2», ...
    static QString freeName();
    // The name a typed name is kept under: trimmed, with ".wav" added when it has another ending
    // or none (the take is WAV).
    static QString keptName(const QString& typed);
    // Keeps the take in the folder as `name` (a name from keptName), replacing a file of that
    // name. Empty when kept, else why not (Arabic); the take then stays to be kept or discarded.
    QString keep(const QString& name);
    void discard();

    // The folder's hidden take, for tests.
    QString takePath() const;
    // Said when a take holds no sound a bell would play.
    static QString silentText();

Q_SIGNALS:
    void stateChanged(AnnouncementRecorder::State state);
    void durationChanged(qint64 milliseconds);
    // The take is complete and can be heard; `atLimit` when it stopped at the limit.
    void recorded(bool atLimit);
    void listeningEnded();
    // Something went wrong (Arabic); the state says what is left.
    void problem(const QString& text);

private:
    void setState(State state);
    // Writes what the microphone has given so far; ends the take at the limit.
    void readMicrophone();
    void microphoneStateChanged(QAudio::State state);
    // Closes the microphone and the file; false when the file could not be written.
    bool closeTake();
    void finishTake(bool atLimit);
    void failed(const QString& text);
    void dropTake();

    qint64 m_limit;
    State m_state = State::Idle;
    std::unique_ptr<QTemporaryFile> m_take;
    QAudioSource* m_source = nullptr;
    // The source's own: it may delete it when the microphone fails.
    QPointer<QIODevice> m_stream;
    QAudioFormat m_format;
    sf_private_tag* m_file = nullptr;
    // Bytes of a frame the microphone has not finished giving.
    QByteArray m_partial;
    qint64 m_frames = 0;
    qint64 m_limitFrames = 0;
    SoundAudition* m_audition = nullptr;
};
