#include "tst_Form2Fixture.h"

#include "engine/BellJournal.h"
#include "engine/BellService.h"
#include "engine/RingSequencer.h"
#include "runtime/BulbPicture.h"
#include "runtime/Form3.h"
#include "schedule/Clock.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

#include <functional>

namespace {
const QString FirstBell = QStringLiteral("نهاية الحصة الأولى");
// A device that confirms the second start character: the first goes out as the window loads,
// so with this device the first ring starts on the first start-poll tick after the load.
const QString ConfirmsTheSecondStart = QStringLiteral("virtual:cts=after:2");
const QString SecondBell = QStringLiteral("نهاية الحصة الثانية");

QStringList items(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

// The fixture's Saturday with bells at 07:30:00 and 07:31:00, the timer window open and its link
// test over; the ring parameters are the first-run ones (3 rings, 20 and 50 ticks).
struct SchoolMorning
{
    explicit SchoolMorning(const QString& com1 = QStringLiteral("virtual"))
        : fixture(QDateTime(QDate(2026, 12, 19), QTime(7, 29, 57)), com1)
    {
        fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), FirstBell);
        fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:31:00"), SecondBell);
    }

    Form2* open()
    {
        Form2* window = fixture.open();
        fixture.finishLinkTest();
        return window;
    }

    // Runs the clock to the bell's second; the tick hands the bell to a new ring window.
    Form3* ringAt(const QTime& bell)
    {
        fixture.runUntil(bell);
        return qobject_cast<Form3*>(TimerWindowFixture::topLevel("Form3"));
    }

    // Runs on until the ring window has given the timer window back its place (at most a minute)
    // and has gone.
    void runUntilHandedBack()
    {
        for (int i = 0; i < 600 && fixture.window && fixture.window->isHidden(); ++i)
            fixture.timeline.advance(100);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TimerWindowFixture fixture;
};

bool minimized(const QWidget* window)
{
    return window->windowState().testFlag(Qt::WindowMinimized);
}

// The virtual device's trace from `from` on: "ms event" with ms counted from `from`.
QStringList traceFrom(const QByteArray& trace, const QDateTime& from)
{
    QStringList lines;
    for (const QByteArray& raw : trace.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const int blank = line.indexOf(QLatin1Char(' '));
        const QDateTime stamp = QDateTime::fromString(line.left(blank), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
        if (stamp.isValid() && stamp >= from)
            lines.append(QStringLiteral("%1 %2").arg(from.msecsTo(stamp)).arg(line.mid(blank + 1)));
    }
    return lines;
}

// Keeps what the device's trace held when the ring window was first painted.
class FirstPaintWatch : public QObject
{
public:
    explicit FirstPaintWatch(std::function<QByteArray()> readTrace)
        : m_readTrace(std::move(readTrace))
    {
        qApp->installEventFilter(this);
    }

    bool painted = false;
    QByteArray traceAtFirstPaint;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!painted && event->type() == QEvent::Paint && widget
            && widget->window()->objectName() == QLatin1String("Form3")) {
            painted = true;
            traceAtFirstPaint = m_readTrace();
        }
        return false;
    }

private:
    std::function<QByteArray()> m_readTrace;
};
} // namespace

class tst_Form3 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void atLoadTheWindowShowsTheBellAndStartsTheFirstRing();
    void theFirstStartCharacterGoesOutBeforeTheWindowIsPainted();
    void captionAndCounterCountTheRingsAndTheBulbLightsWhileOneSounds();
    void timer2MinimizesTheWindowOnceWhileTheRingsGoOn();
    void theFileThatPlaysIsNamedWithWhatIsLeft();
    void aKeyPressMinimizesTheWindow_data();
    void aKeyPressMinimizesTheWindow();
    void theFinishHandsEverythingBackToTheTimerWindow();
    void aRingTheDeviceDoesNotConfirmEndsTheBellAndLaterBellsRing();
    void theOutcomeSaysHowTheBellEnded_data();
    void theOutcomeSaysHowTheBellEnded();
    void aCloseRequestEndsTheBellOnceWithDtrRaised_data();
    void aCloseRequestEndsTheBellOnceWithDtrRaised();
    void theJournalTellsTheMorningsBells();
    void aLongMessageWrapsWithinTheScreen_data();
    void aLongMessageWrapsWithinTheScreen();
};

void tst_Form3::atLoadTheWindowShowsTheBellAndStartsTheFirstRing()
{
    SchoolMorning morning(ConfirmsTheSecondStart);
    morning.open();
    QPointer<Form3> ring = morning.ringAt(QTime(7, 30, 0));
    QVERIFY(ring && ring->isVisible());

    QCOMPARE(ring->windowTitle(), QStringLiteral("رسالة"));
    QVERIFY(ring->windowState().testFlag(Qt::WindowMaximized));
    const Qt::WindowFlags flags = ring->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    // A tool window has no task-bar button; no close, minimize or maximize box in the title bar.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(!(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
    QCOMPARE(ring->layoutDirection(), Qt::RightToLeft);

    auto* label8 = ring->findChild<QLabel*>(QStringLiteral("Label8"));
    QVERIFY(label8);
    QCOMPARE(label8->text(), FirstBell);
    // Red, dark enough to read on the window's grey.
    const QColor red = label8->palette().color(QPalette::WindowText);
    QVERIFY(red.red() >= 160 && red.green() == 0 && red.blue() == 0);
    QVERIFY(label8->font().bold());
    QCOMPARE(label8->font().pointSizeF(), 26.25);
    QCOMPARE(label8->alignment(), Qt::AlignCenter);
    QVERIFY(label8->wordWrap());
    QVERIFY(!label8->autoFillBackground());
    // Marks in a message (typed in the timetable or sent by zorvat-ring) are shown, not obeyed.
    QCOMPARE(label8->textFormat(), Qt::PlainText);

    auto* command1 = ring->findChild<QPushButton*>(QStringLiteral("Command1"));
    QVERIFY(command1);
    QCOMPARE(command1->text(), QStringLiteral("تصغير"));
    auto* image3 = ring->findChild<BulbPicture*>(QStringLiteral("Image3"));
    QVERIFY(image3 && !image3->isHidden());
    auto* label9 = ring->findChild<QLabel*>(QStringLiteral("Label9"));
    QVERIFY(label9);
    QCOMPARE(label9->text(), QStringLiteral("0"));
    QCOMPARE(label9->palette().color(QPalette::WindowText), red);
    QVERIFY(label9->font().bold());
    QCOMPARE(label9->font().pointSizeF(), 24.0);

    // The ring parameters of the settings, the port open with RTS raised and the first ring
    // armed; the start character of the load is not confirmed yet.
    const RingSequencer* sequencer = morning.fixture.service.sequencer();
    QCOMPARE(sequencer->tim1edit(), QStringLiteral("3"));
    QCOMPARE(sequencer->tim2edit(), QStringLiteral("20"));
    QCOMPARE(sequencer->tim3edit(), QStringLiteral("50"));
    QVERIFY(sequencer->RingArmed());
    QVERIFY(sequencer->GapDone());
    QCOMPARE(sequencer->Timerbeel()->interval(), 1);
    QVERIFY(morning.fixture.service.comSerial()->PortOpen());
    QCOMPARE(morning.fixture.service.comSerial()->CommPort(), qint16(1));
    QVERIFY(morning.fixture.service.comSerial()->RTSEnable());
    QCOMPARE(ring->Timer2()->interval(), 3000);
    QCOMPARE(ring->bell().time, QStringLiteral("073000"));

    ring->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(ring));
    QCOMPARE(QApplication::focusWidget(), command1);
}

void tst_Form3::theFirstStartCharacterGoesOutBeforeTheWindowIsPainted()
{
    SchoolMorning morning;
    const QString tracePath = morning.fixture.machine.machineDir() + QStringLiteral("/trace.txt");
    morning.fixture.writeSettings(QStringLiteral("virtual:trace=") + tracePath);
    auto readTrace = [&] { return morning.fixture.machine.readFile(tracePath); };
    FirstPaintWatch watch(readTrace);
    morning.open();
    QPointer<Form3> ring = morning.ringAt(QTime(7, 30, 0));
    QVERIFY(ring);
    QCoreApplication::processEvents();
    QVERIFY(watch.painted);

    // On the bell's second: the timer window lets go of the port, the ring window takes it,
    // raises RTS, pulses DTR and writes the start character, and the device confirms the ring;
    // all of it before the window's first paint. The ring then lasts its 21 ticks.
    const QDateTime bellSecond(QDate(2026, 12, 19), QTime(7, 30, 0));
    const QStringList firstRing = { QStringLiteral("0 close"), QStringLiteral("0 open"),  QStringLiteral("0 CD 1"),
                                    QStringLiteral("0 RTS 1"), QStringLiteral("0 DTR 1"), QStringLiteral("0 DTR 0"),
                                    QStringLiteral("0 TX 30"), QStringLiteral("0 CTS 1") };
    QCOMPARE(traceFrom(watch.traceAtFirstPaint, bellSecond), firstRing);
    morning.runUntilHandedBack();
    const QStringList ringEnd
        = { QStringLiteral("1050 DTR 1"), QStringLiteral("1050 CTS 0"), QStringLiteral("1100 DTR 0") };
    QCOMPARE(traceFrom(readTrace(), bellSecond).mid(0, firstRing.size() + ringEnd.size()), firstRing + ringEnd);
}

void tst_Form3::captionAndCounterCountTheRingsAndTheBulbLightsWhileOneSounds()
{
    SchoolMorning morning(ConfirmsTheSecondStart);
    morning.open();
    QPointer<Form3> ring = morning.ringAt(QTime(7, 30, 0));
    QVERIFY(ring);
    auto* label9 = ring->findChild<QLabel*>(QStringLiteral("Label9"));
    auto* image3 = ring->findChild<BulbPicture*>(QStringLiteral("Image3"));

    // Seen right after the window's own handlers, which were connected first.
    QStringList atStarts;
    QStringList atEnds;
    connect(morning.fixture.service.sequencer(), &RingSequencer::ringStarted, this, [&] {
        atStarts.append(
            QStringLiteral("%1 %2 %3").arg(ring->windowTitle(), label9->text(), image3->isHidden() ? "dark" : "lit"));
    });
    connect(morning.fixture.service.sequencer(), &RingSequencer::ringEnded, this, [&] {
        atEnds.append(
            QStringLiteral("%1 %2 %3").arg(ring->windowTitle(), label9->text(), image3->isHidden() ? "dark" : "lit"));
    });
    morning.runUntilHandedBack();

    QCOMPARE(atStarts, (QStringList { "1 1 lit", "2 2 lit", "3 3 lit" }));
    QCOMPARE(atEnds, (QStringList { "1 1 dark", "2 2 dark", "3 3 dark" }));
}

void tst_Form3::theFileThatPlaysIsNamedWithWhatIsLeft()
{
    SchoolMorning morning;
    morning.open();
    QPointer<Form3> ring = morning.ringAt(QTime(7, 30, 0));
    QVERIFY(ring);
    auto* labelFile = ring->findChild<QLabel*>(QStringLiteral("LabelFile"));
    QVERIFY(labelFile);
    QVERIFY(labelFile->isHidden());

    // What the service says of a file as it starts; the window counts down by itself.
    Q_EMIT morning.fixture.service.filePlaying(QStringLiteral("anthem.ogg"), 65000);
    QVERIFY(!labelFile->isHidden());
    QCOMPARE(labelFile->text(), QStringLiteral("يُذاع «\u2068anthem.ogg\u2069» — بقي 1:05"));
    morning.fixture.timeline.advance(2000);
    QVERIFY(labelFile->text().endsWith(QStringLiteral("بقي 1:03")));
    // The message and the ring counter stay as they are.
    QCOMPARE(ring->findChild<QLabel*>(QStringLiteral("Label8"))->text(), FirstBell);

    Q_EMIT morning.fixture.service.fileEnded();
    QVERIFY(labelFile->isHidden());
    QVERIFY(!ring->TimerFile()->isActive());
}

void tst_Form3::timer2MinimizesTheWindowOnceWhileTheRingsGoOn()
{
    SchoolMorning morning(ConfirmsTheSecondStart);
    Form2* timerWindow = morning.open();
    QPointer<Form3> ring = morning.ringAt(QTime(7, 30, 0));
    QVERIFY(ring);
    QSignalSpy starts(morning.fixture.service.sequencer(), &RingSequencer::ringStarted);

    morning.fixture.timeline.advance(3000 - 1);
    QVERIFY(!minimized(ring));
    morning.fixture.timeline.advance(1);
    QVERIFY(minimized(ring));
    QVERIFY(!ring->Timer2()->isActive());
    // The first ring is over; the second starts after the gap, at about 3.6 s.
    QCOMPARE(starts.size(), 1);

    // Brought back by the user, it stays: Timer2 minimizes only once.
    ring->setWindowState(Qt::WindowMaximized);
    morning.fixture.timeline.advance(3000 + 1000);
    QVERIFY(ring);
    QVERIFY(!minimized(ring));

    // The rings and the finish go on whatever the window's state.
    ring->setWindowState(Qt::WindowMinimized);
    morning.runUntilHandedBack();
    QVERIFY(ring.isNull());
    QCOMPARE(starts.size(), 3);
    QVERIFY(timerWindow->isVisible());
}

void tst_Form3::aKeyPressMinimizesTheWindow_data()
{
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("minimizes");

    // Key 0 stands for a mouse click.
    QTest::newRow("a click on the minimize button") << "Command1" << 0 << true;
    QTest::newRow("Space on the focused minimize button") << "Command1" << int(Qt::Key_Space) << true;
    QTest::newRow("Enter on the focused minimize button") << "Command1" << int(Qt::Key_Return) << true;
    QTest::newRow("a letter typed while the button has the focus") << "Command1" << int(Qt::Key_X) << true;
    QTest::newRow("a letter typed to the window itself") << "Form3" << int(Qt::Key_A) << true;
    QTest::newRow("Escape typed to the window itself") << "Form3" << int(Qt::Key_Escape) << true;
    QTest::newRow("Shift pressed on its own types nothing") << "Form3" << int(Qt::Key_Shift) << false;
}

void tst_Form3::aKeyPressMinimizesTheWindow()
{
    QFETCH(QString, receiver);
    QFETCH(int, key);
    QFETCH(bool, minimizes);

    SchoolMorning morning;
    morning.open();
    QPointer<Form3> ring = morning.ringAt(QTime(7, 30, 0));
    QVERIFY(ring);
    QWidget* target = receiver == QLatin1String("Form3") ? ring.data() : ring->findChild<QWidget*>(receiver);
    QVERIFY(target);
    if (key == 0)
        QTest::mouseClick(target, Qt::LeftButton);
    else
        QTest::keyClick(target, Qt::Key(key));
    QCOMPARE(minimized(ring), minimizes);
    // Minimizing leaves the ring sequence alone: the first ring goes on.
    QVERIFY(morning.fixture.service.sequencer()->Timeron()->isActive());
}

void tst_Form3::theFinishHandsEverythingBackToTheTimerWindow()
{
    SchoolMorning morning;
    // The timer window tested COM2, and the options name COM1 by the time the bell has rung.
    morning.fixture.writeSettings(QStringLiteral("virtual"), QStringLiteral("2"), QStringLiteral("virtual"));
    Settings::PortNumber = QStringLiteral("2");
    Form2* timerWindow = morning.open();
    QCOMPARE(morning.fixture.service.MSCom1()->CommPort(), qint16(2));
    const QString notesBefore = morning.fixture.child<QLabel>("Labww")->text();
    morning.fixture.writeSettings(QStringLiteral("virtual"), QStringLiteral("1"), QStringLiteral("virtual"));

    QPointer<Form3> ring = morning.ringAt(QTime(7, 30, 0));
    QVERIFY(ring);
    QVERIFY(!timerWindow->isVisible());
    QVERIFY(!morning.fixture.service.MSCom1()->PortOpen());
    // The ring window rings on the port the timer window had.
    QCOMPARE(morning.fixture.service.comSerial()->CommPort(), qint16(2));

    // What the unload left, seen right after the window's own finish.
    QPointer<SerialLine> comSerial = morning.fixture.service.comSerial();
    bool ringHiddenAndMinimized = false;
    bool comSerialOpen = true;
    bool timerWindowBack = false;
    connect(morning.fixture.service.sequencer(), &RingSequencer::finished, this, [&] {
        ringHiddenAndMinimized = ring->isHidden() && minimized(ring);
        comSerialOpen = comSerial->PortOpen();
        timerWindowBack = timerWindow->isVisible() && morning.fixture.service.Timer1()->isActive()
            && morning.fixture.service.MSCom1()->PortOpen();
    });
    morning.runUntilHandedBack();

    QVERIFY(ring.isNull());
    QVERIFY(ringHiddenAndMinimized);
    QVERIFY(!comSerialOpen);
    QVERIFY(timerWindowBack);
    QVERIFY(timerWindow->isVisible());
    QVERIFY(morning.fixture.service.Timer1()->isActive());
    QVERIFY(morning.fixture.service.MSCom1()->PortOpen());
    QCOMPARE(morning.fixture.service.MSCom1()->CommPort(), qint16(2));
    // The list reloaded from now on, without the bell just rung, and the settings read again.
    QCOMPARE(items(morning.fixture.child<QListWidget>("List1")),
             QStringList { QStringLiteral("07:31:00 <  >  ") + SecondBell });
    QCOMPARE(morning.fixture.service.engine()->runList().RunTimes(1), QStringLiteral("073100"));
    QCOMPARE(Settings::PortNumber, QStringLiteral("1"));
    QCOMPARE(morning.fixture.child<QLabel>("Labww")->text(), notesBefore);

    // The tick runs again and hands over the next bell.
    QSignalSpy handOvers(&morning.fixture.service, &BellService::bellHandedOver);
    morning.fixture.runUntil(QTime(7, 31, 0));
    QCOMPARE(handOvers.size(), 1);
    QCOMPARE(handOvers.at(0).at(0).value<Bell>().time, QStringLiteral("073100"));
}

void tst_Form3::aRingTheDeviceDoesNotConfirmEndsTheBellAndLaterBellsRing()
{
    SchoolMorning morning(QStringLiteral("virtual:cts=never"));
    Form2* timerWindow = morning.open();
    auto* labww = morning.fixture.child<QLabel>("Labww");
    QPointer<Form3> ring = morning.ringAt(QTime(7, 30, 0));
    QVERIFY(ring);

    // Start characters go out unanswered; nothing counts a ring meanwhile.
    morning.fixture.runUntil(QTime(7, 30, 29, 900));
    QVERIFY(ring);
    QCOMPARE(ring->findChild<QLabel*>(QStringLiteral("Label9"))->text(), QStringLiteral("0"));
    QCOMPARE(ring->windowTitle(), QStringLiteral("رسالة"));
    QVERIFY(timerWindow->isHidden());

    // The bounded wait is over: the bell event ends as a finish does, and the notes say why.
    morning.runUntilHandedBack();
    QVERIFY(ring.isNull());
    QVERIFY(Clock::currentTime() <= QTime(7, 30, 30, 100));
    QVERIFY(timerWindow->isVisible());
    QVERIFY(morning.fixture.service.Timer1()->isActive());
    QVERIFY(morning.fixture.service.MSCom1()->PortOpen());
    QCOMPARE(labww->text(), BellService::notConfirmedText(QStringLiteral("073000")));
    QCOMPARE(labww->palette().color(QPalette::Window), QColor(241, 192, 192));
    QCOMPARE(items(morning.fixture.child<QListWidget>("List1")),
             QStringList { QStringLiteral("07:31:00 <  >  ") + SecondBell });

    // The device is seen to again; the next bell rings as usual, and its confirmed rings put
    // the failure note behind.
    morning.fixture.writeSettings(QStringLiteral("virtual"));
    ring = morning.ringAt(QTime(7, 31, 0));
    QVERIFY(ring);
    QCOMPARE(ring->findChild<QLabel*>(QStringLiteral("Label8"))->text(), SecondBell);
    QSignalSpy takenBack(&morning.fixture.service, &BellService::bellTakenBack);
    morning.runUntilHandedBack();
    QCOMPARE(takenBack.size(), 1);
    QCOMPARE(takenBack.first().first().value<RingOutcome>().ringsDone, 3);
    QVERIFY(timerWindow->isVisible());
    QVERIFY(morning.fixture.service.Timer1()->isActive());
    QCOMPARE(labww->text(), QStringLiteral("تم ارسال البيانات واستقبلت بشكل سليم ,  وعلية فأن المؤقت يعمل بشكل سليم"));
    QCOMPARE(labww->palette().color(QPalette::Window), QColor(224, 239, 255));
}

void tst_Form3::theOutcomeSaysHowTheBellEnded_data()
{
    QTest::addColumn<QString>("device");
    // Milliseconds after the bell's second at which the window is asked to close; 0: never.
    QTest::addColumn<int>("closeAfter");
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("ringsDone");

    QTest::newRow("every ring rung") << "virtual" << 0 << int(RingOutcome::Ending::Finished) << 3;
    QTest::newRow("no ring start confirmed") << "virtual:cts=never" << 0 << int(RingOutcome::Ending::NotConfirmed) << 0;
    QTest::newRow("closed by a request during the second ring")
        << "virtual" << 4000 << int(RingOutcome::Ending::Closed) << 2;
}

void tst_Form3::theOutcomeSaysHowTheBellEnded()
{
    QFETCH(QString, device);
    QFETCH(int, closeAfter);
    QFETCH(int, ending);
    QFETCH(int, ringsDone);

    SchoolMorning morning(device);
    Form2* timerWindow = morning.open();
    QPointer<Form3> ring = morning.ringAt(QTime(7, 30, 0));
    QVERIFY(ring);
    QList<RingOutcome> outcomes;
    connect(&morning.fixture.service, &BellService::bellEnded, this,
            [&](const RingOutcome& outcome) { outcomes.append(outcome); });
    if (closeAfter > 0) {
        morning.fixture.timeline.advance(closeAfter);
        QVERIFY(ring->close());
    }
    morning.runUntilHandedBack();

    QVERIFY(ring.isNull());
    QCOMPARE(outcomes.size(), 1);
    QCOMPARE(int(outcomes.first().ending), ending);
    QCOMPARE(outcomes.first().ringsDone, ringsDone);
    QCOMPARE(outcomes.first().ringsAsked, 3);
    QCOMPARE(outcomes.first().bell.time, QStringLiteral("073000"));
    QCOMPARE(outcomes.first().bell.message, FirstBell);
    // Whatever the ending, the timer window runs again with its port.
    QVERIFY(timerWindow->isVisible());
    QVERIFY(morning.fixture.service.Timer1()->isActive());
    QVERIFY(morning.fixture.service.MSCom1()->PortOpen());
}

void tst_Form3::aCloseRequestEndsTheBellOnceWithDtrRaised_data()
{
    QTest::addColumn<QString>("device");
    // Milliseconds after the bell's second at which the window manager asks the window to close.
    QTest::addColumn<int>("closeAfter");
    QTest::newRow("while it waits for the device to confirm") << "virtual:cts=never" << 300;
    QTest::newRow("during the first ring, within the bell's own second") << "virtual" << 300;
    QTest::newRow("in the gap after the first ring") << "virtual" << 2000;
    QTest::newRow("during the last ring") << "virtual" << 7700;
}

void tst_Form3::aCloseRequestEndsTheBellOnceWithDtrRaised()
{
    QFETCH(QString, device);
    QFETCH(int, closeAfter);
    const QString trace = QDir::temp().filePath(QStringLiteral("zorvat-close-%1.trace").arg(closeAfter));
    QFile::remove(trace);
    SchoolMorning morning(device + (device.contains(QLatin1Char(':')) ? "," : ":") + "trace=" + trace);
    Form2* timerWindow = morning.open();
    QSignalSpy handOvers(&morning.fixture.service, &BellService::bellHandedOver);
    QPointer<Form3> ring = morning.ringAt(QTime(7, 30, 0));
    QVERIFY(ring);
    morning.fixture.timeline.advance(closeAfter);
    QVERIFY(ring);
    // As the window manager asks it (Alt+F4, the panel's close).
    QVERIFY(ring->windowHandle()->close());
    morning.runUntilHandedBack();
    QVERIFY(ring.isNull());

    // The ring line back up before the port closes, and the bell not found due again.
    const QStringList events = TestMachine::traceEvents(trace);
    const int closed = events.lastIndexOf(QStringLiteral("close"));
    QVERIFY(closed > 0);
    const int dtr = std::max(events.lastIndexOf(QStringLiteral("DTR 1"), closed),
                             events.lastIndexOf(QStringLiteral("DTR 0"), closed));
    QCOMPARE(events.at(dtr), QStringLiteral("DTR 1"));
    morning.fixture.runUntil(QTime(7, 30, 59));
    QCOMPARE(handOvers.size(), 1);
    QCOMPARE(morning.fixture.service.engine()->runList().RunTimes(1), QStringLiteral("073100"));
    QVERIFY(timerWindow->isVisible());
    QFile::remove(trace);
}

void tst_Form3::theJournalTellsTheMorningsBells()
{
    SchoolMorning morning;
    morning.fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:32:00"), QStringLiteral("الثالثة"));
    Form2* timerWindow = morning.open();
    morning.ringAt(QTime(7, 30, 0));
    morning.runUntilHandedBack();
    // Asleep through the second bell; the third rings.
    morning.fixture.runUntil(QTime(7, 30, 59));
    morning.fixture.clock.set(QDateTime(QDate(2026, 12, 19), QTime(7, 31, 30)));
    morning.ringAt(QTime(7, 32, 0));
    morning.runUntilHandedBack();
    MessageBox::queueAnswer(QMessageBox::Yes);
    timerWindow->close();

    QFile journal(BellJournal::filePath());
    QVERIFY(journal.open(QIODevice::ReadOnly));
    QStringList lines;
    for (const QByteArray& line : journal.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        QCOMPARE(fields.size(), 4);
        QVERIFY2(QDateTime::fromString(fields.at(0), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).isValid(),
                 qPrintable(fields.at(0)));
        lines.append(fields.mid(1).join(QLatin1Char('|')));
    }
    QCOMPARE(lines,
             (QStringList { "start|-|فتحت نافذة المؤقت", "link-test|-|نجح اختبار الجهاز على COM1",
                            "bell|2026-12-19 07:30:00|" + FirstBell, "ring|2026-12-19 07:30:00|الرنة 1 من 3",
                            "ring|2026-12-19 07:30:00|الرنة 2 من 3", "ring|2026-12-19 07:30:00|الرنة 3 من 3",
                            "finish|2026-12-19 07:30:00|قرعت 3 من 3",
                            "passed|2026-12-19 07:31:00|تجاوزت ساعة الجهاز وقته (تغيير الساعة أو سبات الجهاز)",
                            "bell|2026-12-19 07:32:00|الثالثة", "ring|2026-12-19 07:32:00|الرنة 1 من 3",
                            "ring|2026-12-19 07:32:00|الرنة 2 من 3", "ring|2026-12-19 07:32:00|الرنة 3 من 3",
                            "finish|2026-12-19 07:32:00|قرعت 3 من 3", "stop|-|أغلقت نافذة المؤقت" }));
}

void tst_Form3::aLongMessageWrapsWithinTheScreen_data()
{
    QTest::addColumn<QString>("message");
    // 100 characters, the longest message zorvat-ring sends.
    QTest::newRow("Arabic letters without a blank") << QString(100, QChar(0x0645));
    QTest::newRow("Latin letters and digits without a blank") << QStringLiteral("Zorvat0123").repeated(10);
    QTest::newRow("words") << QStringLiteral("نهاية الحصة الأولى وبداية الفسحة ").repeated(4).left(100);
}

// The test screen (800 px wide) is smaller than any school's: the window, the whole message and the
// buttons stay on it.
void tst_Form3::aLongMessageWrapsWithinTheScreen()
{
    QFETCH(QString, message);
    QCOMPARE(message.size(), 100);
    TimerWindowFixture fixture(QDateTime(QDate(2026, 12, 19), QTime(7, 29, 57)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), message);
    fixture.open();
    fixture.finishLinkTest();
    fixture.runUntil(QTime(7, 30, 0));
    QPointer<Form3> ring = qobject_cast<Form3*>(TimerWindowFixture::topLevel("Form3"));
    QVERIFY(ring && ring->isVisible());
    QCoreApplication::processEvents();

    const QRect screen = ring->screen()->availableGeometry();
    QVERIFY2(screen.contains(ring->frameGeometry()),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(ring->frameGeometry().width())
                            .arg(ring->frameGeometry().height())
                            .arg(screen.width())
                            .arg(screen.height())));
    // What the window asks of the desktop: a window manager grows a window to its minimum size,
    // whatever the screen.
    QVERIFY2(ring->minimumSize().width() <= screen.width() && ring->minimumSize().height() <= screen.height(),
             qPrintable(
                 QStringLiteral("at least %1x%2").arg(ring->minimumSize().width()).arg(ring->minimumSize().height())));
    auto* label8 = ring->findChild<QLabel*>(QStringLiteral("Label8"));
    QCOMPARE(label8->text(), message);
    QVERIFY(label8->minimumSizeHint().width() <= label8->width());
    QVERIFY(ring->rect().contains(label8->geometry()));
    // Every line of the message has room in the label.
    QVERIFY2(
        label8->heightForWidth(label8->width()) <= label8->height(),
        qPrintable(
            QStringLiteral("%1 needed, %2 given").arg(label8->heightForWidth(label8->width())).arg(label8->height())));
    // The bulb is shown only while a ring sounds.
    for (const char* name : { "Command1", "Image3", "Label9" }) {
        auto* control = ring->findChild<QWidget*>(QLatin1String(name));
        QVERIFY2(control->isHidden() || ring->rect().contains(control->geometry()), name);
    }
    QVERIFY(!ring->findChild<QWidget*>(QStringLiteral("Command1"))->isHidden());
}

QTEST_MAIN(tst_Form3)
#include "tst_Form3.moc"
