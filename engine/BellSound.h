#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

// The sound of a bell rung through the speakers: one channel of 16-bit samples at sampleRate(),
// played in a loop for as long as a ring is held. Either the bell the program makes itself or a
// sound file the school chose, decoded once and kept for the process. A bell never goes silent
// for its file: when it is missing or cannot be decoded, the built-in bell is what plays, and
// problem() says why in Arabic.
class BellSound
{
public:
    // The most of a file that is kept: the sound loops, so a longer file only costs memory.
    static constexpr int MaxSeconds = 30;

    // One second of an electric bell: a gong of a few inharmonic partials struck 16 times a
    // second. Made at run time; it loops without a seam.
    static const QByteArray& builtIn();

    // The sound of the file at `path`; an empty path gives the built-in bell. Shared by every
    // caller in the process and decoded again only when the file has changed.
    static std::shared_ptr<BellSound> forFile(const QString& path);
    // The most of a school's file played after a bell (an announcement, the anthem) is kept: it
    // plays once, so all of it is heard up to this length.
    static constexpr int MaxSchoolFileSeconds = 300;
    // A school's file played once after a bell, decoded up to MaxSchoolFileSeconds. A file that
    // is missing or cannot be decoded gives the built-in bell, with problem() saying why.
    static std::shared_ptr<BellSound> forSchoolFile(const QString& path);
    // Forgets the decoded files (between tests).
    static void forgetFiles();
    // Forgets one decoded file that is gone for good (a recording not kept).
    static void forgetFile(const QString& path);

    ~BellSound();

    const QString& path() const { return m_path; }
    // How long the samples last.
    qint64 milliseconds() const;
    // The samples to play, and their rate.
    const QByteArray& samples() const;
    int sampleRate() const;
    // True when the file's own sound plays.
    bool usesFile() const { return m_problem.isEmpty() && !m_path.isEmpty(); }
    // Why the file is not used, in Arabic; empty while it is used.
    const QString& problem() const { return m_problem; }

private:
    BellSound(const QString& path, int maxSeconds);
    void decode();
    // Keeps the decoded samples without the silence around them.
    void keep(QByteArray samples);
    void fail(const QString& reason);

    QString m_path;
    qint64 m_size = -1;
    QDateTime m_modified;
    QByteArray m_samples;
    int m_sampleRate = 0;
    QString m_problem;
    int m_maxSeconds = MaxSeconds;
};
