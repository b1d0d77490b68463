#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QAudioDevice;
class QAudioInput;
class QMediaCaptureSession;
class QMediaRecorder;
class QTemporaryFile;
class SoundAudition;

// Records a short announcement from the PC's microphone into the school's sound folder, for a
// bell to play. A take is written to a hidden file in the folder (so keeping it is a rename on the
// same disk, and no bell can choose it half written); it can be heard again, then kept under a
// name of the school's or discarded. Recording stops by itself at the limit. The recording is
// Qt Multimedia's; hearing it again goes the bells' way to the speakers.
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
    qint64 milliseconds() const { return m_milliseconds; }
    // The microphone a take is recorded from, by its description; empty when the PC has none.
    static QString microphone();

    // Starts a new take, dropping one not kept. False, with problem() emitted, when there is no
    // microphone or the folder cannot be written.
    bool record();
    // Ends the take; recorded() follows once the file is complete.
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
    void newRecorder(const QAudioDevice& microphone);
    void recorderStateChanged();
    void durationReported(qint64 milliseconds);
    void failed(const QString& text);
    void dropTake();

    qint64 m_limit;
    State m_state = State::Idle;
    qint64 m_milliseconds = 0;
    bool m_atLimit = false;
    std::unique_ptr<QTemporaryFile> m_take;
    QMediaCaptureSession* m_session = nullptr;
    QAudioInput* m_input = nullptr;
    QMediaRecorder* m_recorder = nullptr;
    SoundAudition* m_audition = nullptr;
};
