#include "engine/BellJournal.h"
#include "engine/BellPlayer.h"
#include "engine/BellService.h"
#include "engine/BellSound.h"
#include "engine/RemoteBellService.h"
#include "engine/RingNowChannel.h"
#include "engine/SchoolSounds.h"
#include "engine/VirtualBellDevice.h"
#include "runtime/Form2.h"
#include "runtime/Form3.h"
#include "schedule/BellSoundStore.h"
#include "schedule/Clock.h"
#include "schedule/Connection.h"
#include "schedule/ScheduleStore.h"
#include "service/BellServiceDaemon.h"
#include "settings/Settings.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"
#include "tests/support/ManualTimeline.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestMachine.h"
#include "tests/support/TestWave.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
const QDate Saturday(2026, 12, 19);
constexpr qint16 SaturdaySlot = 6;

using Kind = BellSoundStore::Kind;

// The system's bell service and a desktop program that shows it, in one process over the real
// channel: the service on a machine of the test's own (COM1 on the virtual bell device, one bell
// at 07:30:00 of two rings), the clock at 07:29:50 and every timer on virtual time.
class FaceFixture
{
public:
    FaceFixture()
        : clock(QDateTime(Saturday, QTime(7, 29, 50)))
        , timeline(&clock)
    {
        machine.createDatabase();
        setRings("2", "2", "2");
        machine.execSql(QStringLiteral("INSERT INTO sabt (sw1, ta3, sw2) VALUES (30, '07:30:00', 'A')"));
        MessageBox::setAnswerInAdvance(true);
    }

    ~FaceFixture()
    {
        delete window.data();
        for (QWidget* widget : QApplication::topLevelWidgets())
            widget->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        remote.reset();
        daemon.reset();
        RingNowChannel::setPeerReader(nullptr);
        RingNowChannel::setStaffGroupReader(nullptr);
        MessageBox::setAnswerInAdvance(false);
        VirtualBellDevice::forgetSupplySwitches();
        BellSound::forgetFiles();
        Module1::Reset();
    }

    // The ring count, length and gap (adad, modh, ftrh) the service rings with.
    void setRings(const QByteArray& count, const QByteArray& length, const QByteArray& gap) const
    {
        machine.writeSettingsFile(
            "[Software\\Zorvat]\n\"Test\"=\"ddd\"\n\"star1\"=\"True\"\n\"comm\"=\"1\"\n\"adad\"=\"" + count
            + "\"\n\"modh\"=\"" + length + "\"\n\"ftrh\"=\"" + gap
            + "\"\n\n[Software\\Zorvat\\Ports]\n\"COM1\"=\"virtual\"\n");
    }

    // The bell at 07:30:00 plays the school's file `name`, of `seconds`, with or instead of its
    // rings; false when the file or the choice cannot be written.
    bool giveTheBellAFile(Kind kind, const QString& name, double seconds) const
    {
        if (!QDir().mkpath(SchoolSounds::folder()) || !writeTestWave(SchoolSounds::pathOf(name), seconds, 0.1))
            return false;
        Connection connection;
        connection.Open(Connection::connectionTextFor(machine.databaseFile(), QStringLiteral(";")));
        return BellSoundStore(connection).setChoice(BellTable::day(SaturdaySlot), 30, { kind, name }).isEmpty();
    }

    void startService()
    {
        daemon = std::make_unique<BellServiceDaemon>();
        QCOMPARE(daemon->start(), BellServiceDaemon::Watching);
        advance(BellService::LinkTestWaitMilliseconds);
    }

    // The desktop program, attached to the service; its windows are not open yet.
    void attachFace()
    {
        remote = std::make_unique<RemoteBellService>();
        QVERIFY(remote->attach());
    }

    // The desktop program: attached to the service, with its timer window open.
    void openFace()
    {
        if (!remote)
            attachFace();
        window = new Form2(*remote);
        window->show();
        QTRY_VERIFY(remote->hasState());
        settle();
    }

    // Lets both sides read what the other wrote.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    // Runs the timers for `ms`, letting the channel carry what they cause as they go.
    void advance(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += 100) {
            timeline.advance(qMin<qint64>(100, ms - done));
            settle();
        }
    }

    static QWidget* topLevel(const char* name)
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String(name) && widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    static int journalLines(const char* event)
    {
        QFile file(BellJournal::filePath());
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return static_cast<int>(file.readAll().count(QByteArray("\t") + event + '\t'));
    }

    template<typename T> T* child(const char* name) const
    {
        return window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
    }

    TestMachine machine;
    TestClock clock;
    ManualTimeline timeline;
    std::unique_ptr<BellServiceDaemon> daemon;
    std::unique_ptr<RemoteBellService> remote;
    QPointer<Form2> window;
};
} // namespace

// The desktop program as the face of the system's bell service: it shows what the service does,
// passes on what the user does, and rings nothing itself.
class tst_ServiceFace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theTimerWindowShowsTheServicesDay();
    void theRingWindowShowsABellTheServiceRang();
    void aFaceThatComesWhileTheFilePlaysCountsDownWhatIsLeft_data();
    void aFaceThatComesWhileTheFilePlaysCountsDownWhatIsLeft();
    void aFaceThatComesInTheMiddleOfTheRingsCountsThoseRung_data();
    void aFaceThatComesInTheMiddleOfTheRingsCountsThoseRung();
    void stopInTheTimerWindowStopsTheServicesWatching();
    void runFromTheFaceWatchesAgain();
    void anAccountOutsideTheGroupCannotStopTheBells();
    void aLostServiceIsSaidAndFoundAgain();
};

void tst_ServiceFace::theTimerWindowShowsTheServicesDay()
{
    FaceFixture fixture;
    fixture.startService();
    fixture.openFace();
    auto* list = fixture.child<QListWidget>("List1");
    QVERIFY(list);
    QCOMPARE(list->count(), 1);
    QVERIFY(list->item(0)->text().contains(QStringLiteral("07:30:00")));
    fixture.advance(1000);
    // The countdown, and who rings.
    QVERIFY2(fixture.window->windowTitle().endsWith(QStringLiteral("تقرع خدمة الجرس")),
             qPrintable(fixture.window->windowTitle()));
    // The link test's outcome, as the service had it before the window opened.
    QVERIFY(fixture.child<QLabel>("Labww")->text().contains(QStringLiteral("يعمل بشكل سليم")));
    // The face asked for no second run: one start line in the journal.
    QCOMPARE(FaceFixture::journalLines("start"), 1);
}

void tst_ServiceFace::theRingWindowShowsABellTheServiceRang()
{
    FaceFixture fixture;
    fixture.startService();
    fixture.openFace();
    // To the bell's second, and the first ring.
    QWidget* ringWindow = nullptr;
    for (int i = 0; i < 100 && !ringWindow; ++i) {
        fixture.advance(100);
        ringWindow = FaceFixture::topLevel("Form3");
    }
    QVERIFY2(ringWindow, "no ring window for the service's bell");
    QVERIFY(!fixture.window->isVisible());
    QCOMPARE(ringWindow->findChild<QLabel*>(QStringLiteral("Label8"))->text(), QStringLiteral("A"));
    // Both rings counted, then the timer window is back with the bell gone from the list.
    fixture.advance(3000);
    QCOMPARE(FaceFixture::journalLines("ring"), 2);
    QTRY_VERIFY(fixture.window->isVisible());
    QVERIFY(!FaceFixture::topLevel("Form3"));
    QCOMPARE(fixture.child<QListWidget>("List1")->count(), 0);
}

void tst_ServiceFace::aFaceThatComesWhileTheFilePlaysCountsDownWhatIsLeft_data()
{
    QTest::addColumn<int>("kind");
    // The ring counter as the window opens.
    QTest::addColumn<QString>("rings");

    QTest::newRow("the file alone") << int(Kind::File) << "0";
    QTest::newRow("the rings, then the file") << int(Kind::BellThenFile) << "2";
}

void tst_ServiceFace::aFaceThatComesWhileTheFilePlaysCountsDownWhatIsLeft()
{
    QFETCH(int, kind);
    QFETCH(QString, rings);
    // The service's file plays through the test's sound server.
    QTRY_VERIFY_WITH_TIMEOUT(BellPlayer::outputPresent(), 10000);
    FaceFixture fixture;
    QVERIFY(fixture.giveTheBellAFile(Kind(kind), QStringLiteral("النشيد.wav"), 60.0));
    fixture.startService();
    qint64 fileStarted = -1;
    qint64 fileLength = 0;
    QObject::connect(&fixture.daemon->service(), &BellServiceView::filePlaying,
                     [&fixture, &fileStarted, &fileLength](const QString&, qint64 milliseconds) {
                         fileStarted = fixture.timeline.now();
                         fileLength = milliseconds;
                     });
    // The bell's file starts with no program connected; twenty seconds of it go by.
    while (fileStarted < 0 && Clock::currentTime() < QTime(7, 30, 5))
        fixture.advance(100);
    QVERIFY2(fileStarted >= 0, "the service played no file");
    // A minute, give or take the conversion to the speakers' rate.
    QVERIFY2(qAbs(fileLength - 60000) < 50, qPrintable(QString::number(fileLength)));
    fixture.advance(fileStarted + 20000 - fixture.timeline.now());

    // The program connects: its ring window names the file and what is really left of it.
    fixture.attachFace();
    QSignalSpy playing(fixture.remote.get(), &BellServiceView::filePlaying);
    fixture.openFace();
    QCOMPARE(playing.size(), 1);
    QCOMPARE(playing.first().at(0).toString(), QStringLiteral("النشيد.wav"));
    QCOMPARE(playing.first().at(1).toLongLong(), fileLength - 20000);
    auto* ringWindow = qobject_cast<Form3*>(FaceFixture::topLevel("Form3"));
    QVERIFY2(ringWindow, "no ring window for the bell whose file plays");
    QCOMPARE(ringWindow->findChild<QLabel*>(QStringLiteral("Label8"))->text(), QStringLiteral("A"));
    QCOMPARE(ringWindow->findChild<QLabel*>(QStringLiteral("Label9"))->text(), rings);
    auto* labelFile = ringWindow->findChild<QLabel*>(QStringLiteral("LabelFile"));
    QVERIFY(!labelFile->isHidden());
    QCOMPARE(labelFile->text(), QStringLiteral("يُذاع «\u2068النشيد.wav\u2069» — بقي 0:40"));
    fixture.advance(1000);
    QVERIFY2(labelFile->text().endsWith(QStringLiteral("بقي 0:39")), qPrintable(labelFile->text()));

    // The window goes with the file, and the timer window is back.
    QPointer<Form3> shown(ringWindow);
    fixture.advance(38900);
    QVERIFY(shown && !labelFile->isHidden());
    QCOMPARE(FaceFixture::journalLines("finish"), 0);
    fixture.advance(200);
    QCOMPARE(FaceFixture::journalLines("finish"), 1);
    QTRY_VERIFY(fixture.window->isVisible());
    QVERIFY(!FaceFixture::topLevel("Form3"));
    QCOMPARE(fixture.child<QListWidget>("List1")->count(), 0);
}

void tst_ServiceFace::aFaceThatComesInTheMiddleOfTheRingsCountsThoseRung_data()
{
    // How far the bell has gone when the program connects: the rings begun and ended.
    QTest::addColumn<int>("begun");
    QTest::addColumn<int>("ended");
    QTest::addColumn<bool>("lit");

    QTest::newRow("in the second ring, its bulb lit") << 2 << 1 << true;
    QTest::newRow("in the gap after the first ring, the bulb dark") << 1 << 1 << false;
}

void tst_ServiceFace::aFaceThatComesInTheMiddleOfTheRingsCountsThoseRung()
{
    QFETCH(int, begun);
    QFETCH(int, ended);
    QFETCH(bool, lit);
    FaceFixture fixture;
    // Three rings of a second, a second apart.
    fixture.setRings("3", "20", "20");
    fixture.startService();
    QSignalSpy started(&fixture.daemon->service(), &BellServiceView::ringStarted);
    QSignalSpy stopped(&fixture.daemon->service(), &BellServiceView::ringEnded);
    while ((started.size() < begun || stopped.size() < ended) && Clock::currentTime() < QTime(7, 30, 10))
        fixture.advance(50);
    QCOMPARE(started.size(), begun);
    QCOMPARE(stopped.size(), ended);
    // Well inside the ring or the gap.
    fixture.advance(300);

    fixture.openFace();
    auto* ringWindow = qobject_cast<Form3*>(FaceFixture::topLevel("Form3"));
    QVERIFY2(ringWindow, "no ring window for the bell in its rings");
    auto* label9 = ringWindow->findChild<QLabel*>(QStringLiteral("Label9"));
    auto* image3 = ringWindow->findChild<QWidget*>(QStringLiteral("Image3"));
    QCOMPARE(label9->text(), QString::number(begun));
    QCOMPARE(ringWindow->windowTitle(), QString::number(begun));
    QCOMPARE(!image3->isHidden(), lit);

    // It counts on from there with the rings that follow.
    while (started.size() < begun + 1 && Clock::currentTime() < QTime(7, 30, 10))
        fixture.advance(50);
    QCOMPARE(label9->text(), QString::number(begun + 1));
    QVERIFY(!image3->isHidden());
    QPointer<Form3> shown(ringWindow);
    fixture.advance(5000);
    QCOMPARE(FaceFixture::journalLines("finish"), 1);
    QVERIFY(!shown || shown->isHidden());
}

void tst_ServiceFace::stopInTheTimerWindowStopsTheServicesWatching()
{
    FaceFixture fixture;
    fixture.startService();
    fixture.openFace();
    MessageBox::queueAnswer(QMessageBox::Yes);
    fixture.child<QPushButton>("Command1")->click();
    fixture.settle();
    QVERIFY(!fixture.daemon->service().isWatching());
    QCOMPARE(FaceFixture::journalLines("stop"), 1);
    // Nothing rings at the bell's time: the service does not watch.
    fixture.advance(12000);
    QCOMPARE(FaceFixture::journalLines("bell"), 0);
}

void tst_ServiceFace::runFromTheFaceWatchesAgain()
{
    FaceFixture fixture;
    fixture.startService();
    fixture.daemon->service().stop();
    fixture.openFace();
    // The window's load asks the stopped service to run: a new start line and link test.
    QVERIFY(fixture.daemon->service().isWatching());
    QCOMPARE(FaceFixture::journalLines("start"), 2);
    fixture.advance(11000);
    QCOMPARE(FaceFixture::journalLines("bell"), 1);
}

void tst_ServiceFace::anAccountOutsideTheGroupCannotStopTheBells()
{
    FaceFixture fixture;
    // The peer is an account of another uid, outside the staff group.
    RingNowChannel::setPeerReader([](qintptr) {
        return std::optional<RingNowChannel::Peer>(RingNowChannel::Peer { 61236, 61236, {} });
    });
    RingNowChannel::setStaffGroupReader([] { return std::optional<gid_t>(61240); });
    fixture.startService();
    fixture.openFace();
    QVERIFY(!fixture.remote->mayControl());
    QVERIFY(!fixture.child<QPushButton>("Command1")->isEnabled());
    QVERIFY(!fixture.child<QPushButton>("CommandRingNow")->isEnabled());
    // Asked past the window, the service refuses it too.
    QSignalSpy refused(fixture.remote.get(), &RemoteBellService::commandRefused);
    fixture.remote->stop();
    QTRY_COMPARE(refused.count(), 1);
    QVERIFY(refused.at(0).at(0).toString().contains(QStringLiteral("ليس من مجموعة")));
    QVERIFY(fixture.daemon->service().isWatching());
    QVERIFY(fixture.remote->ringNow(QString()).isEmpty());
    QTRY_COMPARE(refused.count(), 2);
    QCOMPARE(FaceFixture::journalLines("manual"), 0);
}

void tst_ServiceFace::aLostServiceIsSaidAndFoundAgain()
{
    FaceFixture fixture;
    fixture.startService();
    fixture.openFace();
    QSignalSpy problems(fixture.remote.get(), &RemoteBellService::serviceProblemChanged);
    fixture.daemon.reset();
    QTRY_COMPARE(problems.count(), 1);
    QCOMPARE(fixture.remote->serviceProblem(), RemoteBellService::lostText());
    QVERIFY(fixture.child<QLabel>("Labww")->text().contains(QStringLiteral("لا يصل البرنامج الى خدمة الجرس")));
    // The service is started again (as the service manager does); the window finds it.
    ScheduleStore::release();
    Settings::reset();
    fixture.startService();
    fixture.advance(RemoteBellService::ReconnectMilliseconds);
    QTRY_VERIFY(fixture.remote->serviceProblem().isEmpty());
    QVERIFY(!fixture.child<QLabel>("Labww")->text().contains(QStringLiteral("لا يصل البرنامج الى خدمة الجرس")));
    QCOMPARE(fixture.child<QListWidget>("List1")->count(), 1);
}

QTEST_MAIN(tst_ServiceFace)
#include "tst_ServiceFace.moc"
