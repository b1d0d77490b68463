#pragma once

#include <QObject>

#include <functional>

class IntervalTimer;

// Whether the bells can trust the PC's clock: a clock 4 minutes fast rings every bell 4 minutes
// early, and nobody is told. Looked at every CheckMilliseconds: a step of the wall clock
// against the monotonic one (someone set the clock, or time synchronisation corrected a clock
// far off), and the kernel's time status, which says whether anything keeps the clock
// synchronised (systemd-timesyncd, chrony, ntpd all tell the kernel).
class ClockWatch : public QObject
{
    Q_OBJECT

public:
    static constexpr int CheckMilliseconds = 10 * 1000;
    // Smaller steps are a synchronisation's usual corrections.
    static constexpr qint64 StepMilliseconds = 5000;
    static constexpr qint64 UnsynchronisedSeconds = 60 * 60;

    enum class Sync
    {
        Synchronised,
        Unsynchronised,
        // The status cannot be read: nothing is said about it.
        Unknown
    };
    using SyncSource = std::function<Sync()>;

    explicit ClockWatch(QObject* parent = nullptr);

    void start();
    void stop();
    // Where the status comes from (tests); the kernel's by default.
    void setSyncSource(SyncSource source) { m_source = std::move(source); }
    static Sync kernelSync();

    // What the notes say of the clock (Arabic); empty while all is well.
    const QString& problem() const { return m_problem; }

    static QString stepText(qint64 milliseconds);
    static QString unsynchronisedText();

Q_SIGNALS:
    // The wall clock moved by `milliseconds` (negative: back) between two looks.
    void stepped(qint64 milliseconds);
    // The clock has not been synchronised for UnsynchronisedSeconds.
    void unsynchronised();
    void problemChanged(const QString& problem);

private:
    void check();
    void setProblem(const QString& problem);

    IntervalTimer* m_timer;
    SyncSource m_source;
    qint64 m_lastWall = 0;
    qint64 m_lastMonotonic = -1;
    qint64 m_unsynchronisedSince = -1;
    bool m_unsynchronisedSaid = false;
    QString m_problem;
};
