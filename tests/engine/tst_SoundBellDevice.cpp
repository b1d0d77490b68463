// Runs under tests/support/sound_server.sh: a sound server of its own with one null sink, whose
// monitor the tests record, so the bell really plays and is heard where the speakers would be.
#include "engine/BellSound.h"
#include "engine/LinkTest.h"
#include "engine/SoundBellDevice.h"
#include "tests/support/SoundRecorder.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestMachine.h"
#include "tests/support/TestWave.h"

#include <QFile>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

#include <sndfile.h>

namespace {
const QDateTime Start(QDate(2026, 12, 19), QTime(7, 0));
// Decoding and the sound server's answers come from other processes and threads.
constexpr int WaitMilliseconds = 10000;
// A fifth of a second of samples.
constexpr qsizetype Fifth = SoundRecorder::SampleRate / 5;

// Raises DTR and lowers it again, which arms the device: the next start character can then bring
// CTS up. DTR ends low, so a later setDtr(true) is a real rise, the one that ends a ring.
void pulse(SoundBellDevice& device)
{
    device.setDtr(true);
    device.setDtr(false);
}

// A compressed file of half a second of a 440 Hz tone, in libsndfile's `format`: stereo at
// 44100 Hz, so decoding has to mix the channels.
void writeCompressed(const QString& path, int format)
{
    // Rate is also the length of the sample buffer: half a second is 22050 frames, and two
    // channels make that 44100 floats.
    constexpr int Rate = 44100;
    SF_INFO info {};
    info.samplerate = Rate;
    info.channels = 2;
    info.format = format;
    // When writing, libsndfile takes rate, channels and format from info, so these must be filled
    // in before the call. It returns null for a combination it cannot write.
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    // A failure here returns from this helper only, not from the test that called it, so the
    // caller has to look at QTest::currentTestFailed() before going on.
    QVERIFY2(file, sf_strerror(nullptr));
    std::vector<float> frames(Rate);
    // Frame i fills places 2i and 2i + 1, left and right alike. The last frame, 22049, fills
    // places 44098 and 44099, the end of the buffer.
    for (int i = 0; i < Rate / 2; ++i)
        frames[size_t(2 * i)] = frames[size_t(2 * i + 1)] = float(0.5 * std::sin(2 * M_PI * 440 * i / Rate));
    // The count is in frames, not in single samples. It is compared only after sf_close, so that a
    // short write still closes the file.
    const sf_count_t written = sf_writef_float(file, frames.data(), Rate / 2);
    sf_close(file);
    QCOMPARE(written, sf_count_t(Rate / 2));
}
} // namespace

// Tests the bell device against a running sound server. The tests share that server: some take its
// sink away or end it, and cleanup() brings an output back before the next one runs.
class tst_SoundBellDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void options_data();
    void options();
    void badOptions_data();
    void badOptions();

    void answersTheProbe();
    void supplyIsTheAudioOutput();
    void confirmsRingStarts_data();
    void confirmsRingStarts();
    void noRingWithoutAnOutput();
    void aSoundServerThatEndsAndComesBackIsFollowed();
    void soundsWhileHeldAndStopsAtDtr();
    void traceOfARing();

    void soundOfTheFile_data();
    void soundOfTheFile();
    void settingsSoundFileWhenThePortNamesNone();

private:
    // Gives the speakers back after a test took them away, as the server started: a listener on
    // the new sink's monitor keeps it playing in short blocks (see sound_server.sh).
    void restoreOutput();

    // One folder for the whole run, so each test gives its files names of their own.
    QTemporaryDir m_dir;
    // Held by the class so that the recording goes on after restoreOutput() has returned. It is
    // null until the speakers have been given back for the first time, and each later restore puts
    // a new recorder in its place.
    std::unique_ptr<SoundRecorder> m_listener;
};

// A failure here makes Qt Test skip all the tests, so none of them runs on a desktop's own sound
// server or without an output.
void tst_SoundBellDevice::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("PULSE_SERVER"), "run through tests/support/sound_server.sh");
    QVERIFY(BellPlayer::outputPresent());
}

// Runs after each test and each data row, also after a failed one. A test that stops between
// removing the sink and restoring it would otherwise leave the later ones without speakers.
void tst_SoundBellDevice::cleanup()
{
    BellSound::forgetFiles();
    if (!BellPlayer::outputPresent())
        restoreOutput();
}

// Goes step by step: the sink first, then the wait until BellPlayer sees it, then a listener on
// its monitor. A failed check in here marks the test as failed but returns only to the caller,
// which runs on.
void tst_SoundBellDevice::restoreOutput()
{
    QVERIFY(SoundRecorder::restoreSink());
    QTRY_VERIFY_WITH_TIMEOUT(BellPlayer::outputPresent(), WaitMilliseconds);
    m_listener = std::make_unique<SoundRecorder>();
    QVERIFY2(m_listener->start(), qPrintable(m_listener->errorText()));
    // A started recorder may not have received anything yet. Waiting for the first samples shows
    // that the monitor really delivers.
    QTRY_VERIFY_WITH_TIMEOUT(m_listener->samples() > 0, WaitMilliseconds);
}

// Each row gives the option text and the three values it must parse to. An option that is left out
// keeps its default: no file, volume 100, no trace.
void tst_SoundBellDevice::options_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("volume");
    QTest::addColumn<QString>("trace");

    QTest::newRow("no options: the settings' sound at full volume") << ""
                                                                    << "" << 100 << "";
    QTest::newRow("a file and a volume") << "file=/srv/bell.ogg,volume=80"
                                         << "/srv/bell.ogg" << 80 << "";
    // Blanks go at both ends of the text, around the comma and around the equals sign. The row
    // also shows that 0, the lowest volume, is accepted.
    QTest::newRow("blanks around the items are dropped") << " volume = 0 , trace=/tmp/t.log "
                                                         << "" << 0 << "/tmp/t.log";
    QTest::newRow("the loudest volume written out") << "volume=100"
                                                    << "" << 100 << "";
}

// parseOptions is static, so the text is checked without a device or an open port. The problem
// text is shown only when the parsing fails.
void tst_SoundBellDevice::options()
{
    QFETCH(QString, text);
    SoundBellDevice::Options options;
    QString problem;
    QVERIFY2(SoundBellDevice::parseOptions(text, &options, &problem), qPrintable(problem));
    QTEST(options.file, "file");
    QTEST(options.volume, "volume");
    QTEST(options.tracePath, "trace");
}

// The second column is what the error text has to contain: the bad value where there is one, such
// as 101, and the option's name where the value is missing or the option is unknown.
void tst_SoundBellDevice::badOptions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mentioned");

    // The virtual device accepts answer=, this one does not: the two have option sets of their
    // own.
    QTest::newRow("an option of the virtual device") << "answer=K"
                                                     << "answer";
    QTest::newRow("file without a path") << "file="
                                         << "file";
    QTest::newRow("volume above 100") << "volume=101"
                                      << "101";
    QTest::newRow("volume below 0") << "volume=-1"
                                    << "-1";
    QTest::newRow("volume not a number") << "volume=loud"
                                         << "loud";
    QTest::newRow("trace without a value") << "trace"
                                           << "trace";
}

void tst_SoundBellDevice::badOptions()
{
    QFETCH(QString, text);
    QFETCH(QString, mentioned);
    // The constructor takes a bad text without a word. The problem comes out of open(), as an
    // error of the kind Other, and the device stays closed.
    SoundBellDevice device(1, text);
    const SerialBackend::OpenResult result = device.open();
    QCOMPARE(result.error, SerialLine::OpenError::Other);
    QVERIFY2(result.text.contains(mentioned), qPrintable(result.text));
    QVERIFY(!device.isOpen());
}

void tst_SoundBellDevice::answersTheProbe()
{
    SoundBellDevice device(1, QString());
    QVERIFY(device.open().ok());
    // A start character stands between two probes in one write. It gets no answer, so three
    // characters in give two answers out.
    device.write(QByteArray(1, LinkTest::ProbeChar) + "0" + QByteArray(1, LinkTest::ProbeChar));
    QCOMPARE(device.readAll(), QByteArray(2, LinkTest::AnswerChar));
    // The first readAll() took everything, so an answer is handed out once.
    QVERIFY(device.readAll().isEmpty());
}

// Carrier detect stands for the presence of an audio output. The test follows it through one loss
// and one return, by the line itself, by the change handler and by the trace.
void tst_SoundBellDevice::supplyIsTheAudioOutput()
{
    const QString path = m_dir.filePath(QStringLiteral("supply.trace"));
    SoundBellDevice device(1, QStringLiteral("trace=") + path);
    QVERIFY(device.open().ok());
    QVERIFY(device.cd());
    int changes = 0;
    // Set after open(), so the rise of CD during the open is not counted: the loss makes 1 and the
    // return makes 2.
    device.setHandlers([&changes] { ++changes; }, nullptr);

    // The speakers go away while the port is open, and come back.
    QVERIFY(SoundRecorder::removeSink());
    // The wait keeps the event loop running, and CD is asked again and again until the device has
    // noticed the loss.
    QTRY_VERIFY_WITH_TIMEOUT(!device.cd(), WaitMilliseconds);
    QCOMPARE(changes, 1);
    restoreOutput();
    QTRY_VERIFY_WITH_TIMEOUT(device.cd(), WaitMilliseconds);
    QCOMPARE(changes, 2);
    QCOMPARE(TestMachine::traceEvents(path), QStringList({ "open", "CD 1", "CD 0", "CD 1" }));
}

// In P0H0P0 the first pulse lets the first start character raise CTS (1). H raises DTR, which
// drops CTS, and without a fall the next start character does nothing (0). The last pulse arms the
// device again (1), hence 101.
void tst_SoundBellDevice::confirmsRingStarts_data()
{
    QTest::addColumn<QString>("steps"); // P: DTR pulse, H: DTR raised, 0: a start character
    QTest::addColumn<QString>("cts"); // CTS after each start character

    QTest::newRow("CTS on the first start character after the pulse") << "P00"
                                                                      << "11";
    QTest::newRow("start characters before any pulse are ignored") << "00P0"
                                                                   << "001";
    QTest::newRow("DTR raised without being lowered is no pulse") << "H00"
                                                                  << "00";
    QTest::newRow("the next ring needs its own pulse") << "P0H0P0"
                                                       << "101";
}

// Plays the steps one by one and notes CTS after each start character. CTS is read straight after
// write(), with no wait, so the device has to settle it within that call.
void tst_SoundBellDevice::confirmsRingStarts()
{
    QFETCH(QString, steps);
    SoundBellDevice device(1, QString());
    QVERIFY(device.open().ok());
    QString cts;
    for (const QChar step : steps) {
        if (step == QLatin1Char('P')) {
            pulse(device);
        } else if (step == QLatin1Char('H')) {
            device.setDtr(true);
        } else {
            device.write(QByteArray("0"));
            cts += device.cts() ? QLatin1Char('1') : QLatin1Char('0');
            // CTS stands for the sound.
            QCOMPARE(device.player().isPlaying(), device.cts());
        }
    }
    QTEST(cts, "cts");
}

void tst_SoundBellDevice::noRingWithoutAnOutput()
{
    // The sink goes before the device is opened, so the device has no supply from the start,
    // unlike in supplyIsTheAudioOutput, where it is lost later.
    QVERIFY(SoundRecorder::removeSink());
    QTRY_VERIFY_WITH_TIMEOUT(!BellPlayer::outputPresent(), WaitMilliseconds);
    SoundBellDevice device(1, QString());
    QVERIFY(device.open().ok());
    QVERIFY(!device.cd());
    pulse(device);
    // The pulse has armed the device, so what keeps these three start characters from ringing is
    // the missing output alone.
    device.write(QByteArray("000"));
    QVERIFY(!device.cts());
    QVERIFY(!device.player().isPlaying());

    // Speakers plugged in during the start: the next start character rings.
    restoreOutput();
    // BellPlayer already sees the output when restoreOutput() returns, but the device follows it
    // in its own time, so its CD is waited for separately.
    QTRY_VERIFY_WITH_TIMEOUT(device.cd(), WaitMilliseconds);
    // No new pulse is given. DTR has stayed low since the last one, so that pulse still counts and
    // a single start character is enough.
    device.write(QByteArray("0"));
    QVERIFY(device.cts());
}

// The whole sound server goes away (a crash, a restart of the desktop's sound), not just an
// output: the supply drops, no ring starts, and once a server is back the bell sounds again.
void tst_SoundBellDevice::aSoundServerThatEndsAndComesBackIsFollowed()
{
    const QString path = m_dir.filePath(QStringLiteral("server.trace"));
    SoundBellDevice device(1, QStringLiteral("trace=") + path);
    QVERIFY(device.open().ok());
    QVERIFY(device.cd());

    QVERIFY(SoundRecorder::endServer());
    QTRY_VERIFY_WITH_TIMEOUT(!device.cd(), WaitMilliseconds);
    QVERIFY(!BellPlayer::outputPresent());
    // This pulse also serves the start character sent once the server is back, as DTR is not
    // touched in between.
    pulse(device);
    device.write(QByteArray("0"));
    QVERIFY(!device.cts());

    QVERIFY(SoundRecorder::startServerAgain());
    QTRY_VERIFY_WITH_TIMEOUT(device.cd(), WaitMilliseconds);
    // Started only now, because a recorder needs a running server to connect to.
    SoundRecorder recorder;
    QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
    QTRY_VERIFY_WITH_TIMEOUT(recorder.samples() > Fifth, WaitMilliseconds);
    // Marks the place in the recording just before the ring, so that only sound from here on
    // counts as the bell.
    const qsizetype started = recorder.samples();
    device.write(QByteArray("0"));
    QVERIFY(device.cts());
    QTRY_VERIFY_WITH_TIMEOUT(recorder.soundFrom(started), WaitMilliseconds);
    device.setDtr(true);
    QVERIFY(!device.player().isPlaying());
    // Only the first three events are compared in order. The built-in sound is looked for anywhere
    // in the trace, so the lines around it are left free.
    QCOMPARE(TestMachine::traceEvents(path).mid(0, 3), QStringList({ "open", "CD 1", "CD 0" }));
    QVERIFY(TestMachine::traceEvents(path).contains(QStringLiteral("SOUND built-in")));
}

// Checks both ends of a ring in what the speakers would give: silence before it, sound for as long
// as DTR stays low, and silence again after DTR rises.
void tst_SoundBellDevice::soundsWhileHeldAndStopsAtDtr()
{
    SoundRecorder recorder;
    QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
    QTRY_VERIFY_WITH_TIMEOUT(recorder.samples() > Fifth, WaitMilliseconds);
    // Without silence beforehand, a sound left over from something else could pass for the bell.
    QVERIFY(recorder.silentAtEnd(Fifth));

    SoundBellDevice device(1, QString());
    QVERIFY(device.open().ok());
    pulse(device);
    const qsizetype started = recorder.samples();
    device.write(QByteArray("0"));
    QVERIFY(device.cts());
    QTRY_VERIFY_WITH_TIMEOUT(recorder.soundFrom(started), WaitMilliseconds);
    // Held: it goes on sounding.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.samples() > started + 2 * Fifth, WaitMilliseconds);
    // Looks at the last fiftieth of a second only (a fifth divided by ten, 20 ms), so sound from
    // the beginning of the ring cannot satisfy the check.
    QVERIFY(recorder.soundFrom(recorder.samples() - Fifth / 10));

    device.setDtr(true);
    QVERIFY(!device.cts());
    QVERIFY(!device.player().isPlaying());
    // CTS and the player stop at once, but the recording needs a fifth of a second of new, silent
    // samples before its end can be silent, so this one is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.silentAtEnd(Fifth), WaitMilliseconds);
}

void tst_SoundBellDevice::traceOfARing()
{
    // The trace takes its stamps from this clock, which moves only when told to. That is what lets
    // the whole file be compared to the millisecond.
    TestClock clock(Start);
    const QString path = m_dir.filePath(QStringLiteral("ring.trace"));
    SoundBellDevice device(1, QStringLiteral("trace=") + path);
    QVERIFY(device.open().ok());
    device.setRts(true);
    pulse(device);
    clock.advanceMilliseconds(1);
    device.write(QByteArray("0"));
    clock.advanceMilliseconds(1050);
    device.setDtr(true);
    clock.advanceMilliseconds(50);
    device.close();

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The stamps add up from 07:00:00.000: 1 ms to the start character, 1050 ms more to the rise
    // of DTR (01.051), 50 ms more to the close (01.101). TX 30 is the character 0 in hex. Within
    // one millisecond the order counts too: the sound is written before CTS 1.
    const QStringList expected {
        QStringLiteral("2026-12-19T07:00:00.000 open"),           QStringLiteral("2026-12-19T07:00:00.000 CD 1"),
        QStringLiteral("2026-12-19T07:00:00.000 RTS 1"),          QStringLiteral("2026-12-19T07:00:00.000 DTR 1"),
        QStringLiteral("2026-12-19T07:00:00.000 DTR 0"),          QStringLiteral("2026-12-19T07:00:00.001 TX 30"),
        QStringLiteral("2026-12-19T07:00:00.001 SOUND built-in"), QStringLiteral("2026-12-19T07:00:00.001 CTS 1"),
        QStringLiteral("2026-12-19T07:00:01.051 DTR 1"),          QStringLiteral("2026-12-19T07:00:01.051 CTS 0"),
        QStringLiteral("2026-12-19T07:00:01.101 close"),
    };
    QCOMPARE(QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
}

void tst_SoundBellDevice::soundOfTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // what is written there: wav, ogg, flac, mp3, silent, junk, none
    QTest::addColumn<QString>("played");

    QTest::newRow("a WAV file plays") << "bell.wav"
                                      << "wav"
                                      << "SOUND file";
    QTest::newRow("an OGG file plays") << "bell.ogg"
                                       << "ogg"
                                       << "SOUND file";
    QTest::newRow("a FLAC file plays") << "bell.flac"
                                       << "flac"
                                       << "SOUND file";
    QTest::newRow("an MP3 file plays") << "bell.mp3"
                                       << "mp3"
                                       << "SOUND file";
    QTest::newRow("a missing file gives way to the built-in bell") << "missing.ogg"
                                                                   << "none"
                                                                   << "SOUND built-in";
    QTest::newRow("a file that is not sound gives way to the built-in bell") << "junk.ogg"
                                                                             << "junk"
                                                                             << "SOUND built-in";
    QTest::newRow("a silent file gives way to the built-in bell") << "silent.wav"
                                                                  << "silent"
                                                                  << "SOUND built-in";
}

// Writes the file of the row, opens the device on it and rings. The note must tell of a fallback
// exactly when there is one, and a bell must be heard in every row.
void tst_SoundBellDevice::soundOfTheFile()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    const QString file = m_dir.filePath(name);
    if (kind == QLatin1String("wav")) {
        QVERIFY(writeTestWave(file, 0.5, 0.5));
    } else if (kind == QLatin1String("silent")) {
        QVERIFY(writeTestWave(file, 0.5, 0));
    } else if (kind == QLatin1String("ogg")) {
        writeCompressed(file, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    } else if (kind == QLatin1String("flac")) {
        writeCompressed(file, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    } else if (kind == QLatin1String("mp3")) {
        writeCompressed(file, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
    } else if (kind == QLatin1String("junk")) {
        // The file exists and can be read, so the fallback here comes from its content, not from
        // its absence as in the row for the missing file.
        QFile junk(file);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4000, '\x5a'));
    }
    // Stops here if writeCompressed() failed, since its own checks could end only itself.
    // Otherwise a format that libsndfile cannot write would look like a fault of the bell.
    if (QTest::currentTestFailed())
        return;

    const QString path = m_dir.filePath(name + QStringLiteral(".trace"));
    // The form of arg() with two values fills both places in one pass, so a percent sign with a
    // digit in the first path would not be taken for a place to fill.
    SoundBellDevice device(1, QStringLiteral("file=%1,trace=%2").arg(file, path));
    // An unusable sound file is no open error. The port opens in every row, and the note is
    // already checked right after.
    QVERIFY(device.open().ok());
    const bool fallsBack
        = kind == QLatin1String("silent") || kind == QLatin1String("junk") || kind == QLatin1String("none");
    // The note names the file and says that the built-in bell rings instead.
    QCOMPARE(device.note().contains(file), fallsBack);
    QCOMPARE(device.note().contains(QStringLiteral("الصوت المدمج")), fallsBack);

    SoundRecorder recorder;
    QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
    QTRY_VERIFY_WITH_TIMEOUT(recorder.samples() > 0, WaitMilliseconds);
    pulse(device);
    device.write(QByteArray("0"));
    QVERIFY(device.cts());
    // A bell never goes silent for its file.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.soundFrom(0), WaitMilliseconds);
    device.setDtr(true);
    // All SOUND lines are joined before comparing, so a second one in the same ring would fail the
    // row as well.
    QTEST(TestMachine::traceEvents(path).filter(QStringLiteral("SOUND")).join(QLatin1Char(',')), "played");
}

void tst_SoundBellDevice::settingsSoundFileWhenThePortNamesNone()
{
    // Made before the device, so that the settings written into it are in place when the device
    // looks for its sound.
    TestMachine machine;
    const QString file = m_dir.filePath(QStringLiteral("settings-bell.wav"));
    QVERIFY(writeTestWave(file, 0.3, 0.5));
    machine.writeSettingsFile(QStringLiteral("[Software\\Zorvat]\n\"SoundFile\"=\"%1\"\n").arg(file).toUtf8());

    SoundBellDevice device(1, QString());
    QVERIFY(device.open().ok());
    // The path is known as soon as the port is open, but whether the file is really used is known
    // only once it has been decoded, hence the wait below.
    QCOMPARE(device.player().sound()->path(), file);
    QTRY_VERIFY_WITH_TIMEOUT(device.player().sound()->usesFile(), WaitMilliseconds);
}

// Gives the tests a QCoreApplication, so waits and signals have an event loop but no display is
// needed. The moc file is included below because the class with Q_OBJECT is declared in this
// source file.
QTEST_GUILESS_MAIN(tst_SoundBellDevice)
#include "tst_SoundBellDevice.moc"
