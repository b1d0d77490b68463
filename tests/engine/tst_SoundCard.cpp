// The sound bell with no sound server to reach, as the bell service has it at boot: it plays on
// the sound card itself through ALSA. Runs under tests/support/sound_server.sh, whose server it
// ends at the start (and starts again only to see the way change). The card is ALSA's null
// device behind its "file" device, which writes what it is given to a file of the test's own; or a
// device that cannot be opened (tests/support/alsa_pcm_zorvatfail.cpp), or none at all.
#include "engine/BellJournal.h"
#include "engine/BellPlayer.h"
#include "engine/BellSound.h"
#include "engine/LinkTest.h"
#include "engine/SoundBellDevice.h"
#include "engine/SoundCardStream.h"
#include "engine/SoundOutput.h"
#include "tests/support/SoundRecorder.h"
#include "tests/support/TestMachine.h"
#include "tests/support/TestWave.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr int WaitMilliseconds = 10000;
const char* const NoCard = "zorvat-no-sound-card";

void pulse(SoundBellDevice& device)
{
    device.setDtr(true);
    device.setDtr(false);
}

void useCard(const QString& device)
{
    qputenv("ZORVAT_ALSA_DEVICE", device.toLocal8Bit());
}

// The details of the journal's sound lines.
QStringList speakersLines()
{
    QFile file(BellJournal::filePath());
    QStringList details;
    if (!file.open(QIODevice::ReadOnly))
        return details;
    const QString word = QLatin1Char('\t') + BellJournal::eventName(BellJournal::Event::Sound) + QLatin1Char('\t');
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.contains(word))
            details.append(line.section(QLatin1Char('\t'), 3));
    }
    return details;
}
} // namespace

class tst_SoundCard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void ringsOnTheCardToTheEnd_data();
    void ringsOnTheCardToTheEnd();
    void aCardThatCannotPlaySaysWhy_data();
    void aCardThatCannotPlaySaysWhy();
    void theWayFollowsTheServer();
    void theWatchLeavesAFoundCardClosed();

private:
    QTemporaryDir m_dir;
};

void tst_SoundCard::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("PULSE_SERVER"), "run through tests/support/sound_server.sh");
    // ALSA reads $XDG_CONFIG_HOME/alsa/asoundrc: the devices that cannot be opened.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("alsa")));
    QFile config(m_dir.filePath(QStringLiteral("alsa/asoundrc")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("pcm_type.zorvatfail { lib \"" ZORVAT_FAILING_SOUND_CARD "\" }\n"
                 "pcm.zorvat_busy { type zorvatfail error 16 }\n"
                 "pcm.zorvat_denied { type zorvatfail error 13 }\n");
    config.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
    // No sound server from here on, as at boot.
    QVERIFY(SoundRecorder::endServer());
}

void tst_SoundCard::cleanup()
{
    useCard(QString::fromLatin1(NoCard));
    BellSound::forgetFiles();
}

void tst_SoundCard::ringsOnTheCardToTheEnd_data()
{
    QTest::addColumn<QString>("sound"); // "wav": a file of the school's; empty: the built-in bell
    QTest::addColumn<QString>("played");

    QTest::newRow("the built-in bell") << ""
                                       << "SOUND built-in";
    QTest::newRow("a school's file at a rate of its own") << "wav"
                                                          << "SOUND file";
}

void tst_SoundCard::ringsOnTheCardToTheEnd()
{
    QFETCH(QString, sound);
    TestMachine machine;
    // A name without quotes, which ALSA's device name could not hold.
    const QString name = sound.isEmpty() ? QStringLiteral("built-in") : sound;
    const QString recording = m_dir.filePath(name + QStringLiteral(".raw"));
    const QString trace = m_dir.filePath(name + QStringLiteral(".trace"));
    QString options = QStringLiteral("trace=") + trace;
    if (sound == QLatin1String("wav")) {
        const QString file = m_dir.filePath(name + QStringLiteral(".wav"));
        QVERIFY(writeTestWave(file, 0.3));
        options += QStringLiteral(",file=") + file;
    }
    useCard(QStringLiteral("file:'%1',raw").arg(recording));

    SoundBellDevice device(1, options);
    QVERIFY(device.open().ok());
    // The card is the sound bell's supply.
    QVERIFY(device.cd());
    QVERIFY(device.note().isEmpty());
    pulse(device);
    QElapsedTimer held;
    held.start();
    device.write(QByteArray("0"));
    QVERIFY(device.cts());
    QVERIFY(device.player().isPlaying());
    const QByteArray expected = device.player().sound()->samples();
    const int rate = device.player().sound()->sampleRate();
    // Held: the whole sound goes to the card, and then it starts again.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(recording).size() > expected.size() + rate, WaitMilliseconds);
    device.setDtr(true);
    const qint64 heldFor = held.elapsed();
    QVERIFY(!device.cts());
    QVERIFY(!device.player().isPlaying());

    QFile file(recording);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray recorded = file.readAll();
    QVERIFY(recorded.left(expected.size()) == expected);
    const qsizetype again = qMin(expected.size(), qsizetype(rate));
    QVERIFY(recorded.mid(expected.size(), again) == expected.left(again));
    // At a card's pace: never more than the time it was held and the buffer, however fast the
    // null device takes the samples.
    const qint64 most = (heldFor + BellPlayer::BufferMilliseconds + 2 * SoundCardStream::FeedMilliseconds) * rate / 1000
        * qint64(sizeof(qint16));
    QVERIFY2(recorded.size() <= most,
             qPrintable(QStringLiteral("%1 bytes for %2 ms").arg(recorded.size()).arg(heldFor)));
    QTEST(TestMachine::traceEvents(trace).filter(QStringLiteral("SOUND")).join(QLatin1Char(',')), "played");
}

void tst_SoundCard::aCardThatCannotPlaySaysWhy_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("said"); // what the reason holds; empty: no reason beyond "no output"

    QTest::newRow("a card held by another program, as a desktop's sound server holds it") << "zorvat_busy"
                                                                                          << "مشغولة";
    QTest::newRow("a card the account may not use") << "zorvat_denied"
                                                    << "audio";
    QTest::newRow("no card at all: no output, in the usual words") << NoCard << "";
}

void tst_SoundCard::aCardThatCannotPlaySaysWhy()
{
    QFETCH(QString, card);
    QFETCH(QString, said);
    TestMachine machine;
    useCard(card);

    QVERIFY(!BellPlayer::outputPresent());
    const QString problem = BellPlayer::outputProblem();
    if (said.isEmpty()) {
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(LinkTest::noSpeakersTooText(), LinkTest::NoSpeakersTooText);
    } else {
        QVERIFY2(problem.contains(said), qPrintable(problem));
        QVERIFY(problem.contains(QStringLiteral("بطاقة الصوت")));
        // The speakers ringing beside another device: the note says why they stay silent.
        QVERIFY(LinkTest::noSpeakersTooText().startsWith(problem));
        QVERIFY(LinkTest::noSpeakersTooText().contains(QStringLiteral("لن يسمع الجرس عبر السماعات")));
    }

    // The sound bell on the port: no supply, its note says why, and no ring starts.
    SoundBellDevice device(1, QString());
    QVERIFY(device.open().ok());
    QVERIFY(!device.cd());
    QCOMPARE(device.note(), problem);
    pulse(device);
    device.write(QByteArray("00"));
    QVERIFY(!device.cts());
    QVERIFY(!device.player().isPlaying());

    // A start at a ring is written to the journal with why, once however often it is tried.
    BellPlayer speakers;
    QVERIFY(!speakers.start());
    QVERIFY(!speakers.start());
    QCOMPARE(speakersLines().count(BellPlayer::notHeardText(problem)), 1);
}

void tst_SoundCard::theWayFollowsTheServer()
{
    TestMachine machine;
    useCard(QStringLiteral("null"));
    SoundOutput& output = SoundOutput::instance();
    QVERIFY(output.look() == SoundOutput::Way::Card);

    QVERIFY(SoundRecorder::startServerAgain());
    QTRY_VERIFY_WITH_TIMEOUT(output.look() == SoundOutput::Way::Server, WaitMilliseconds);
    QVERIFY(SoundRecorder::endServer());
    QTRY_VERIFY_WITH_TIMEOUT(output.look() == SoundOutput::Way::Card, WaitMilliseconds);

    // Each change said once, as it was seen.
    const QStringList said = speakersLines();
    QVERIFY2(said.size() >= 2, qPrintable(said.join(QLatin1Char('\n'))));
    QCOMPARE(said.mid(said.size() - 2), QStringList({ SoundOutput::serverText(), SoundOutput::cardText() }));
    QVERIFY(SoundOutput::cardText().contains(QStringLiteral("null")));
}

// The sound bell's watch looks twice a second; opening the card each time would wake it again and
// again. A card found stays found for the watch; the full looks, at the link test and at each
// ring, open it.
void tst_SoundCard::theWatchLeavesAFoundCardClosed()
{
    SoundOutput& output = SoundOutput::instance();
    useCard(QStringLiteral("null"));
    QVERIFY(output.look() == SoundOutput::Way::Card);
    // Another program takes the card.
    useCard(QStringLiteral("zorvat_busy"));
    QVERIFY(output.look(SoundOutput::Look::Quiet) == SoundOutput::Way::Card);
    QVERIFY(output.look() == SoundOutput::Way::None);
    QVERIFY(output.problem().contains(QStringLiteral("مشغولة")));
    // Once found taken, the watch opens it until it can play again.
    QVERIFY(output.look(SoundOutput::Look::Quiet) == SoundOutput::Way::None);
    useCard(QStringLiteral("null"));
    QVERIFY(output.look(SoundOutput::Look::Quiet) == SoundOutput::Way::Card);
}

QTEST_GUILESS_MAIN(tst_SoundCard)
#include "tst_SoundCard.moc"
