#include "recording/AnnouncementRecorder.h"

#include "engine/BellSound.h"
#include "engine/SchoolSounds.h"
#include "settings/Account.h"
#include "tests/support/SoundRecorder.h"
#include "tests/support/TestMachine.h"
#include "tests/support/TestMicrophone.h"
#include "tests/support/TestWave.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <sndfile.h>

#include <memory>

namespace {
// Short takes keep the test quick; the limit is the same rule at any length.
constexpr qint64 Limit = 1500;
// The recorder and the sound server are other threads and another process, and a first start
// of the media framework reads its plugins.
constexpr int WaitMilliseconds = 30000;

using State = AnnouncementRecorder::State;

// How long the WAV file at `path` lasts; -1 when it cannot be read.
qint64 fileMilliseconds(const QString& path)
{
    SF_INFO info {};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return -1;
    sf_close(file);
    return info.samplerate > 0 ? info.frames * 1000 / info.samplerate : -1;
}

// Every file in the sound folder, hidden ones too.
QStringList folderFiles()
{
    return QDir(SchoolSounds::folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
} // namespace

// An announcement recorded from the microphone of the test's sound server into the school's
// sound folder of a machine of the test's own.
class tst_AnnouncementRecorder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void aTakeStopsAtTheLimitWithWhatTheMicrophoneHeard();
    void aKeptTakeIsAFileEveryBellMayPlay();
    void aNameThatIsNoPlainFileNameKeepsTheTake();
    void keptName_data();
    void keptName();
    void aFreeNameIsOneNoFileHas();
    void aSilentTakeIsSaidAndNotKept();
    void aTakeNotKeptLeavesNothingBehind();
    void withNoMicrophoneNothingIsRecorded();
    void aFolderTheAccountMayNotWriteIsSaid();
    // Last: Qt's list of microphones does not follow a sound server started again.
    void aSoundServerThatEndsEndsTheTakeAndSaysSo();

private:
    // The microphone in use, seen by the recorder.
    bool useMicrophone(TestMicrophone::Hears hears);
    // A finished take of `recorder`, from a microphone that hears a noise.
    bool recordNoise(AnnouncementRecorder& recorder);

    std::unique_ptr<TestMachine> m_machine;
    std::unique_ptr<TestMicrophone> m_microphone;
    bool m_serverStartedAgain = false;
};

void tst_AnnouncementRecorder::init()
{
    m_machine = std::make_unique<TestMachine>();
    QVERIFY(QDir().mkpath(SchoolSounds::folder()));
}

void tst_AnnouncementRecorder::cleanup()
{
    m_microphone.reset();
    Account::pretend(std::nullopt);
    BellSound::forgetFiles();
    // The next test starts with no microphone.
    if (!m_serverStartedAgain)
        QTRY_VERIFY_WITH_TIMEOUT(AnnouncementRecorder::microphone().isEmpty(), WaitMilliseconds);
    m_machine.reset();
}

bool tst_AnnouncementRecorder::useMicrophone(TestMicrophone::Hears hears)
{
    m_microphone.reset();
    m_microphone = std::make_unique<TestMicrophone>(hears);
    return m_microphone->seenBy(&AnnouncementRecorder::microphone, WaitMilliseconds);
}

bool tst_AnnouncementRecorder::recordNoise(AnnouncementRecorder& recorder)
{
    if (!(m_microphone && m_microphone->description() == TestMicrophone::NoiseDescription)
        && !useMicrophone(TestMicrophone::Hears::Noise))
        return false;
    if (!recorder.record())
        return false;
    QSignalSpy recorded(&recorder, &AnnouncementRecorder::recorded);
    return recorded.wait(WaitMilliseconds) && recorder.state() == State::Recorded;
}

void tst_AnnouncementRecorder::aTakeStopsAtTheLimitWithWhatTheMicrophoneHeard()
{
    AnnouncementRecorder recorder(Limit);
    QSignalSpy recorded(&recorder, &AnnouncementRecorder::recorded);
    QSignalSpy problems(&recorder, &AnnouncementRecorder::problem);
    QVERIFY(recordNoise(recorder));
    QCOMPARE(recorded.size(), 1);
    QCOMPARE(recorded.at(0).at(0).toBool(), true);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.value(0).value(0).toString()));

    // Hidden in the folder until it is kept, and as long as the limit, to the sample.
    const QString take = recorder.takePath();
    QVERIFY(QFileInfo(take).fileName().startsWith(QLatin1Char('.')));
    QCOMPARE(QFileInfo(take).absolutePath(), QFileInfo(SchoolSounds::folder()).absoluteFilePath());
    QCOMPARE(fileMilliseconds(take), Limit);
    QCOMPARE(recorder.milliseconds(), Limit);
    // The noise is in it: a bell would play it.
    QVERIFY(BellSound::forSchoolFile(take)->usesFile());

    QVERIFY(recorder.listen().isEmpty());
    QVERIFY(recorder.isListening());
    recorder.stopListening();
    QVERIFY(!recorder.isListening());
}

void tst_AnnouncementRecorder::aKeptTakeIsAFileEveryBellMayPlay()
{
    AnnouncementRecorder recorder(Limit);
    QVERIFY(recordNoise(recorder));
    const QString take = recorder.takePath();
    const QString name = AnnouncementRecorder::keptName(QStringLiteral("نشيد الصباح"));
    QVERIFY(!QFile::exists(SchoolSounds::pathOf(name)));
    QCOMPARE(recorder.keep(name), QString());

    QCOMPARE(recorder.state(), State::Idle);
    QCOMPARE(folderFiles(), QStringList { QStringLiteral("نشيد الصباح.wav") });
    QVERIFY(!QFile::exists(take));
    // The bell service reads it through the staff group, whatever this account's umask.
    const QFile::Permissions permissions = QFile::permissions(SchoolSounds::pathOf(name));
    QVERIFY(permissions.testFlag(QFile::ReadGroup));
    QVERIFY(permissions.testFlag(QFile::ReadOther));
    QVERIFY(BellSound::forSchoolFile(SchoolSounds::pathOf(name))->usesFile());

    // A second take under the same name replaces the file.
    QVERIFY(QFile::resize(SchoolSounds::pathOf(name), 100));
    QVERIFY(recordNoise(recorder));
    QCOMPARE(recorder.keep(name), QString());
    QCOMPARE(folderFiles(), QStringList { QStringLiteral("نشيد الصباح.wav") });
    QVERIFY(QFileInfo(SchoolSounds::pathOf(name)).size() > 100);
}

void tst_AnnouncementRecorder::aNameThatIsNoPlainFileNameKeepsTheTake()
{
    AnnouncementRecorder recorder(Limit);
    QVERIFY(recordNoise(recorder));
    for (const QString& name : { QStringLiteral(""), QStringLiteral("../نشيد.wav"), QStringLiteral("الطابور/نشيد.wav"),
                                 QStringLiteral("a\\b.wav") }) {
        QVERIFY2(!recorder.keep(AnnouncementRecorder::keptName(name)).isEmpty(), qPrintable(name));
        QCOMPARE(recorder.state(), State::Recorded);
        QVERIFY(QFile::exists(recorder.takePath()));
    }
    QCOMPARE(folderFiles().size(), 1);
    QVERIFY(QDir(m_machine->machineDir()).entryList({ QStringLiteral("*نشيد*") }).isEmpty());
}

void tst_AnnouncementRecorder::keptName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("a name gets the take's ending") << "اعلان الطابور"
                                                   << "اعلان الطابور.wav";
    QTest::newRow("blanks around a name are dropped") << "  اعلان  "
                                                      << "اعلان.wav";
    QTest::newRow("a WAV ending in capitals is kept") << "اعلان.WAV"
                                                      << "اعلان.WAV";
    QTest::newRow("another ending is not the take's") << "اعلان.ogg"
                                                      << "اعلان.ogg.wav";
    QTest::newRow("nothing typed stays nothing") << "   "
                                                 << "";
}

void tst_AnnouncementRecorder::keptName()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QCOMPARE(AnnouncementRecorder::keptName(typed), kept);
}

void tst_AnnouncementRecorder::aFreeNameIsOneNoFileHas()
{
    QCOMPARE(AnnouncementRecorder::freeName(), QStringLiteral("اعلان 1"));
    QVERIFY(writeTestWave(SchoolSounds::pathOf(QStringLiteral("اعلان 1.wav")), 0.1));
    QVERIFY(writeTestWave(SchoolSounds::pathOf(QStringLiteral("اعلان 3.wav")), 0.1));
    QCOMPARE(AnnouncementRecorder::freeName(), QStringLiteral("اعلان 2"));
}

void tst_AnnouncementRecorder::aSilentTakeIsSaidAndNotKept()
{
    QVERIFY(useMicrophone(TestMicrophone::Hears::Nothing));
    AnnouncementRecorder recorder(Limit);
    QSignalSpy problems(&recorder, &AnnouncementRecorder::problem);
    QSignalSpy recorded(&recorder, &AnnouncementRecorder::recorded);
    QVERIFY(recorder.record());
    QCOMPARE(recorder.state(), State::Recording);
    // Stopped by hand before the limit.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.milliseconds() > 0, WaitMilliseconds);
    recorder.stop();
    QCOMPARE(recorded.size(), 1);
    QCOMPARE(recorded.at(0).at(0).toBool(), false);
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems.at(0).at(0).toString(), AnnouncementRecorder::silentText());

    QCOMPARE(recorder.keep(QStringLiteral("صامت.wav")), AnnouncementRecorder::silentText());
    QCOMPARE(recorder.state(), State::Recorded);
    recorder.discard();
    QCOMPARE(recorder.state(), State::Idle);
    QVERIFY(folderFiles().isEmpty());
}

void tst_AnnouncementRecorder::aTakeNotKeptLeavesNothingBehind()
{
    {
        AnnouncementRecorder recorder(Limit);
        QVERIFY(recordNoise(recorder));
        QCOMPARE(folderFiles().size(), 1);
    }
    QVERIFY(folderFiles().isEmpty());
    {
        // Gone in the middle of a take.
        AnnouncementRecorder recorder(AnnouncementRecorder::LimitMilliseconds);
        QVERIFY(recorder.record());
        QTRY_VERIFY_WITH_TIMEOUT(recorder.milliseconds() > 0, WaitMilliseconds);
    }
    QVERIFY(folderFiles().isEmpty());
    // A new take drops the one before it.
    AnnouncementRecorder recorder(Limit);
    QVERIFY(recordNoise(recorder));
    const QString first = recorder.takePath();
    QVERIFY(recordNoise(recorder));
    QVERIFY(!QFile::exists(first));
    QCOMPARE(folderFiles().size(), 1);
}

void tst_AnnouncementRecorder::aSoundServerThatEndsEndsTheTakeAndSaysSo()
{
    QVERIFY(useMicrophone(TestMicrophone::Hears::Noise));
    AnnouncementRecorder recorder(AnnouncementRecorder::LimitMilliseconds);
    QSignalSpy problems(&recorder, &AnnouncementRecorder::problem);
    QVERIFY(recorder.record());
    QTRY_VERIFY_WITH_TIMEOUT(recorder.milliseconds() > 0, WaitMilliseconds);
    // The sound server ends in the middle of the take. (A microphone unplugged is another matter:
    // the server moves the stream to another source, and the take goes on from it.)
    QVERIFY(SoundRecorder::endServer());
    QTRY_COMPARE_WITH_TIMEOUT(recorder.state(), State::Idle, WaitMilliseconds);
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems.at(0).at(0).toString().startsWith(QStringLiteral("انقطع التسجيل")),
             qPrintable(problems.at(0).at(0).toString()));
    QVERIFY(folderFiles().isEmpty());
    m_microphone.reset();
    m_serverStartedAgain = true;
    QVERIFY(SoundRecorder::startServerAgain());
}

void tst_AnnouncementRecorder::withNoMicrophoneNothingIsRecorded()
{
    AnnouncementRecorder recorder(Limit);
    QSignalSpy problems(&recorder, &AnnouncementRecorder::problem);
    QVERIFY(AnnouncementRecorder::microphone().isEmpty());
    QVERIFY(!recorder.record());
    QCOMPARE(recorder.state(), State::Idle);
    QCOMPARE(problems.size(), 1);
    QVERIFY(problems.at(0).at(0).toString().contains(QStringLiteral("لا يوجد ميكروفون")));
    QVERIFY(folderFiles().isEmpty());
}

void tst_AnnouncementRecorder::aFolderTheAccountMayNotWriteIsSaid()
{
    QVERIFY(useMicrophone(TestMicrophone::Hears::Nothing));
    Account::pretend(Account::Pretended { QStringLiteral("teacher"),
                                          { QStringLiteral("teacher") },
                                          { SchoolSounds::folder() },
                                          QStringLiteral("zorvat") });
    AnnouncementRecorder recorder(Limit);
    QSignalSpy problems(&recorder, &AnnouncementRecorder::problem);
    QVERIFY(!recorder.record());
    QCOMPARE(recorder.state(), State::Idle);
    QCOMPARE(problems.size(), 1);
    QVERIFY(problems.at(0).at(0).toString().contains(QStringLiteral("zorvat-setup")));
    QVERIFY(folderFiles().isEmpty());
}

QTEST_MAIN(tst_AnnouncementRecorder)
#include "tst_AnnouncementRecorder.moc"
