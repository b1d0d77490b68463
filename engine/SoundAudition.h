#pragma once

#include <QObject>
#include <QString>

class BellPlayer;
class IntervalTimer;

// Plays one of the school's sound files once, so that staff hear it before a bell plays it: the
// same way to the speakers as the bells. The player loops, so the audition stops it at the file's
// end (ended()), or earlier at stop().
class SoundAudition : public QObject
{
    Q_OBJECT

public:
    explicit SoundAudition(QObject* parent = nullptr);
    ~SoundAudition() override;

    // Starts the file at `path`, shown to the user as `name`. Empty when it plays; otherwise why
    // not, in Arabic: the file cannot be read, or there is no way to the speakers.
    QString play(const QString& path, const QString& name);
    void stop();
    bool isPlaying() const;

Q_SIGNALS:
    // The file was heard to its end.
    void ended();

private:
    BellPlayer* m_player = nullptr;
    IntervalTimer* m_end = nullptr;
};
