// The sound bell where the program uses it: the settings window's link test and the ring
// sequence, with the speakers alone on the port or ringing too beside another device. Runs under
// tests/support/sound_server.sh (a sound server of its own with one null sink).
#include "engine/BellPlayer.h"
#include "engine/BellSound.h"
#include "engine/LinkTest.h"
#include "engine/RingSequencer.h"
#include "engine/SerialLine.h"
#include "runtime/SettingsLinkTest.h"
#include "settings/Settings.h"
#include "startup/MessageBox.h"
#include "tests/support/ManualTimeline.h"
#include "tests/support/SoundRecorder.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestMachine.h"

#include <QTest>

#include <memory>

// Lets the enum be a column of test data. It has to stand outside any namespace and ahead of the
// first use of the type as a column.
Q_DECLARE_METATYPE(MessageBox::Icon)

namespace {
// Real time, unlike the virtual time of the timeline: the sound server is another process and
// answers when it is ready.
constexpr int WaitMilliseconds = 10000;
// Part of the note that tells the user the built-in sound rings instead of the missing file.
const QString BuiltInNote = QStringLiteral("الصوت المدمج");
} // namespace

// init() and cleanup() run around every data row, so each row gets a fresh machine, clock and
// timeline. The sound server is shared by all rows, so a row that takes its sink away has to have
// it put back.
class tst_SoundBellInUse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void linkTestBoxes_data();
    void linkTestBoxes();
    void speakersRingWithTheDevice_data();
    void speakersRingWithTheDevice();

private:
    // The settings: COM1 on `device`, and the speakers' two values (empty: absent).
    void writeSettings(const QString& device, const QString& speakersToo, const QString& soundFile);
    void takeSpeakersAway();

    std::unique_ptr<TestMachine> m_machine;
    std::unique_ptr<TestClock> m_clock;
    std::unique_ptr<ManualTimeline> m_timeline;
    // Not released in cleanup(): once a sink has been restored, the listener has to stay for the
    // rows that follow.
    std::unique_ptr<SoundRecorder> m_listener;
    // Tells cleanup() whether the sink has to be restored.
    bool m_speakersTaken = false;
};

void tst_SoundBellInUse::init()
{
    // Stops the test before anything touches the sound server unless the environment names one.
    QVERIFY2(!qEnvironmentVariableIsEmpty("PULSE_SERVER"), "run through tests/support/sound_server.sh");
    m_machine = std::make_unique<TestMachine>();
    m_clock = std::make_unique<TestClock>();
    m_timeline = std::make_unique<ManualTimeline>(m_clock.get());
    // Selects COM1, the port that writeSettings() assigns a device to.
    Settings::PortNumber = QStringLiteral("1");
    // Boxes are answered without waiting for anyone and can be read back through
    // MessageBox::shown().
    MessageBox::setAnswerInAdvance(true);
}

void tst_SoundBellInUse::cleanup()
{
    MessageBox::setAnswerInAdvance(false);
    // The timeline holds a pointer to the clock, so it has to go first.
    m_timeline.reset();
    m_clock.reset();
    m_machine.reset();
    // These settings are static and would otherwise carry over into the next row.
    Settings::reset();
    BellSound::forgetFiles();
    if (m_speakersTaken) {
        // Cleared before the checks, because a failed one leaves the function and the next row
        // would then restore a second time.
        m_speakersTaken = false;
        QVERIFY(SoundRecorder::restoreSink());
        // The new sink shows up with some delay, so the state is polled. Without the wait the next
        // row could start with no output present.
        QTRY_VERIFY_WITH_TIMEOUT(BellPlayer::outputPresent(), WaitMilliseconds);
        // A listener keeps the new sink in short blocks, as the server started.
        m_listener = std::make_unique<SoundRecorder>();
        QVERIFY(m_listener->start());
        QTRY_VERIFY_WITH_TIMEOUT(m_listener->samples() > 0, WaitMilliseconds);
    }
}

// An empty value leaves its line out altogether, which is how a store that lacks the option is
// made. "True" adds the line "SpeakersToo"="True" to the first section.
void tst_SoundBellInUse::writeSettings(const QString& device, const QString& speakersToo, const QString& soundFile)
{
    QByteArray text = "[Software\\Zorvat]\n";
    if (!speakersToo.isEmpty())
        text += "\"SpeakersToo\"=\"" + speakersToo.toUtf8() + "\"\n";
    if (!soundFile.isEmpty())
        text += "\"SoundFile\"=\"" + soundFile.toUtf8() + "\"\n";
    text += "\n[Software\\Zorvat\\Ports]\n\"COM1\"=\"" + device.toUtf8() + "\"\n";
    m_machine->writeSettingsFile(text);
}

void tst_SoundBellInUse::takeSpeakersAway()
{
    // Set before the removal, so cleanup() restores the sink even when one of the checks below
    // fails.
    m_speakersTaken = true;
    QVERIFY(SoundRecorder::removeSink());
    QTRY_VERIFY_WITH_TIMEOUT(!BellPlayer::outputPresent(), WaitMilliseconds);
}

// The box has one paragraph for the result and, in some cases, a second one with a note about the
// sound. The icon follows both: information for plain success, a warning for success with a note,
// critical for failure.
void tst_SoundBellInUse::linkTestBoxes_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("speakersToo");
    QTest::addColumn<QString>("soundFile"); // in the settings; "missing" names a file that is not there
    QTest::addColumn<bool>("speakers"); // whether the system has an audio output
    QTest::addColumn<QString>("text"); // the box's first paragraph
    QTest::addColumn<QString>("note"); // a text its second paragraph holds; empty: none
    QTest::addColumn<MessageBox::Icon>("icon");

    const QString success = SettingsLinkTest::SuccessText;
    QTest::newRow("the sound bell answers and has speakers")
        << "sound"
        << ""
        << "" << true << success << "" << MessageBox::Icon::Information;
    // For the sound bell the missing output is a failure of the bell itself. For another device it
    // only adds a note, as a later row shows.
    QTest::newRow("the sound bell without speakers asks for them, not for 12 volts")
        << "sound"
        << ""
        << "" << false << LinkTest::NoAudioOutputText << "" << MessageBox::Icon::Critical;
    QTest::newRow("the sound bell's missing file: success, and the built-in bell rings")
        << "sound"
        << ""
        << "missing" << true << success << BuiltInNote << MessageBox::Icon::Warning;
    QTest::newRow("a device with speakers too and a missing file says so")
        << "virtual"
        << "True"
        << "missing" << true << success << BuiltInNote << MessageBox::Icon::Warning;
    QTest::newRow("a device with speakers too and no speakers says they stay silent")
        << "virtual"
        << "True"
        << "" << false << success << LinkTest::NoSpeakersTooText << MessageBox::Icon::Warning;
    // File and speakers are both absent here, yet with the option off neither may be mentioned.
    QTest::newRow("a device without speakers too says nothing of sound")
        << "virtual"
        << "False"
        << "missing" << false << success << "" << MessageBox::Icon::Information;
}

void tst_SoundBellInUse::linkTestBoxes()
{
    QFETCH(QString, device);
    QFETCH(QString, speakersToo);
    QFETCH(QString, soundFile);
    QFETCH(bool, speakers);
    QFETCH(QString, text);
    QFETCH(QString, note);
    // The path lies in the machine's own directory, where no such file is created, so the row does
    // not depend on the system it runs on.
    const QString file
        = soundFile.isEmpty() ? QString() : m_machine->machineDir() + QStringLiteral("/no-such-bell.ogg");
    // Settings and speakers have to be in place before the link test starts, as its outcome
    // depends on both.
    writeSettings(device, speakersToo, file);
    if (!speakers)
        takeSpeakersAway();

    SerialLine line;
    SettingsLinkTest test(&line, nullptr);
    test.start();
    // Passes the whole waiting time of the link test at once on the virtual timeline.
    m_timeline->advance(SettingsLinkTest::WaitMilliseconds);

    // Exactly one box: the note is part of the result and does not come in a box of its own.
    QCOMPARE(MessageBox::shown().size(), 1);
    const MessageBox::Request box = MessageBox::shown().first();
    const QStringList paragraphs = box.text.split(QStringLiteral("\n\n"));
    QCOMPARE(paragraphs.first(), text);
    QCOMPARE(paragraphs.size(), note.isEmpty() ? 1 : 2);
    if (!note.isEmpty()) {
        QVERIFY2(paragraphs.last().contains(note), qPrintable(paragraphs.last()));
        // The user has to see which file is missing, so the note names its full path.
        if (!soundFile.isEmpty())
            QVERIFY(paragraphs.last().contains(file));
    }
    QTEST(box.icon, "icon");
    // The link test must give the port back, or the bell could not open it afterwards.
    QVERIFY(!line.PortOpen());
}

// The speakers join in only when the option is "True" and the port's device is not itself the
// sound bell, as that would sound twice.
void tst_SoundBellInUse::speakersRingWithTheDevice_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("speakersToo");
    QTest::addColumn<bool>("rings"); // whether the speakers ring beside the port's device

    QTest::newRow("speakers too ring beside a device") << "virtual"
                                                       << "True" << true;
    QTest::newRow("the option off leaves the speakers quiet") << "virtual"
                                                              << "False" << false;
    QTest::newRow("an older store without the option: quiet") << "virtual"
                                                              << "" << false;
    QTest::newRow("the sound bell is the speakers: no second sound") << "sound"
                                                                     << "True" << false;
}

void tst_SoundBellInUse::speakersRingWithTheDevice()
{
    QFETCH(QString, device);
    QFETCH(QString, speakersToo);
    QFETCH(bool, rings);
    writeSettings(device, speakersToo, QString());

    SerialLine comSerial;
    RingSequencer sequencer;
    QVector<bool> soundingAtStarts;
    QVector<bool> soundingAtEnds;
    // speakers() is null when they take no part, so the pointer is tested before it is used.
    const auto sounding = [&sequencer] { return sequencer.speakers() && sequencer.speakers()->isPlaying(); };
    // The state is taken inside the signal, so the sound must already be on when ringStarted comes
    // and already off when ringEnded comes.
    connect(&sequencer, &RingSequencer::ringStarted, this, [&] { soundingAtStarts.append(sounding()); });
    connect(&sequencer, &RingSequencer::ringEnded, this, [&] { soundingAtEnds.append(sounding()); });
    sequencer.start(&comSerial, QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("1"));
    QCOMPARE(sequencer.speakers() != nullptr, rings);
    // Two rings of four ticks, a gap of two and the closing tick take about 550 ms. The bound of
    // 10000 virtual milliseconds keeps a stuck sequence from looping for ever.
    while (!sequencer.isFinished() && m_timeline->now() < 10000)
        m_timeline->advance(RingSequencer::TickMilliseconds);

    QVERIFY(sequencer.isFinished());
    // Comparing whole lists checks the number of rings along with the sound: two starts, each with
    // the expected state.
    QCOMPARE(soundingAtStarts, QVector<bool>(2, rings));
    // Silent again at each ring's end.
    QCOMPARE(soundingAtEnds, QVector<bool>(2, false));
}

QTEST_MAIN(tst_SoundBellInUse)
#include "tst_SoundBellInUse.moc"
