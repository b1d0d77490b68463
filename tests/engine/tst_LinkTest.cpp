/*
 * Checks the link test of a serial line against a virtual device. LinkTest::start() opens the port
 * named in Settings::PortNumber and sends a probe; when the wait is over, finished() carries the
 * outcome. Each test maps its port to a device first, then calls start() and moves the simulated
 * time by hand. The results are read from signal spies, the line, the device and the trace it
 * writes.
 */
#include "engine/LinkTest.h"
#include "engine/SerialLine.h"
#include "engine/VirtualBellDevice.h"
#include "settings/IntervalTimer.h"
#include "settings/Settings.h"
#include "settings/clsRegistry.h"
#include "tests/support/ManualTimeline.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestMachine.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// Milliseconds of simulated time given to each LinkTest. Advancing by Wait - 1 and then by 1 pins
// the end exactly: nothing at 1499, the outcome at 1500.
const int Wait = 1500;
} // namespace

class tst_LinkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void outcomes_data();
    void outcomes();
    void waitTimerIsTim222();
    void startStepsOnTheLine();
    void finishedComesBeforeDtrIsRaised();
    void portThatCannotOpenEndsAsNoAnswer_data();
    void portThatCannotOpenEndsAsNoAnswer();
    void startDuringTheWaitStartsOver();
    void supplyMissingIsClearedByEveryOutcome();
    void cancelStopsTheWait();

private:
    // Needs m_machine, so it can be used only between init() and cleanup().
    QString tracePath() const { return m_machine->machineDir() + QStringLiteral("/link.trace"); }

    // The timeline is given a plain pointer to the clock, so the clock must outlive it. The order
    // here also destroys the line first and the machine last.
    std::unique_ptr<TestMachine> m_machine;
    std::unique_ptr<TestClock> m_clock;
    std::unique_ptr<ManualTimeline> m_timeline;
    std::unique_ptr<SerialLine> m_line;
};

// Qt Test calls this before each test function and each data row, so no row starts with the line
// or the clock of the one before.
void tst_LinkTest::init()
{
    m_machine = std::make_unique<TestMachine>();
    m_clock = std::make_unique<TestClock>();
    m_timeline = std::make_unique<ManualTimeline>(m_clock.get());
    m_line = std::make_unique<SerialLine>();
    Settings::PortNumber = QStringLiteral("1");
}

void tst_LinkTest::cleanup()
{
    m_line.reset();
    m_timeline.reset();
    m_clock.reset();
    m_machine.reset();
    // Supply switches and the port number are static state that does not go with the objects
    // above. Left alone, a supply switched off in one test could change the outcome of the next.
    VirtualBellDevice::forgetSupplySwitches();
    Settings::PortNumber.clear();
}

void tst_LinkTest::outcomes_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<LinkTest::Outcome>("outcome");
    QTest::addColumn<QString>("received");

    // Built from the constant, so the rows stay right if the expected character changes.
    const QString right(QChar::fromLatin1(LinkTest::AnswerChar));
    QTest::newRow("right answer with supply: success") << "" << LinkTest::Outcome::Success << right;
    QTest::newRow("right answer without supply: no supply") << "supply=off" << LinkTest::Outcome::NoSupply << right;
    QTest::newRow("wrong answer with supply: wrong answer") << "answer=Q" << LinkTest::Outcome::WrongAnswer << "Q";
    // The answer is judged before the supply: NoSupply is given only with a right answer, while a
    // wrong one or silence keeps its own outcome whatever the supply.
    QTest::newRow("wrong answer without supply: still wrong answer")
        << "answer=Q,supply=off" << LinkTest::Outcome::WrongAnswer << "Q";
    QTest::newRow("silence with supply: no answer") << "answer=none" << LinkTest::Outcome::NoAnswer << "";
    QTest::newRow("silence without supply: no answer") << "answer=none,supply=off" << LinkTest::Outcome::NoAnswer << "";
    // Only the first byte counts, and only that byte is kept as the received text. The same bytes
    // in another order give another outcome, as the next row shows.
    QTest::newRow("several bytes, the right one first: success")
        << "answer=" + right + "QQ" << LinkTest::Outcome::Success << right;
    QTest::newRow("several bytes, a wrong one first: wrong answer")
        << "answer=Q" + right << LinkTest::Outcome::WrongAnswer << "Q";
    // A line that merely returns what it is sent must not pass for a device that answers.
    QTest::newRow("the probe itself echoed back: wrong answer")
        << "answer=" + QString(QChar::fromLatin1(LinkTest::ProbeChar)) << LinkTest::Outcome::WrongAnswer
        << QString(QChar::fromLatin1(LinkTest::ProbeChar));
}

void tst_LinkTest::outcomes()
{
    QFETCH(QString, options);
    QFETCH(LinkTest::Outcome, outcome);
    QFETCH(QString, received);
    TestMachine::mapPort(1, QStringLiteral("virtual:") + options);

    LinkTest test(m_line.get(), Wait);
    QSignalSpy finished(&test, &LinkTest::finished);
    test.start();
    QVERIFY(m_line->PortOpen());
    QVERIFY(test.isWaiting());

    m_timeline->advance(Wait - 1);
    QCOMPARE(finished.count(), 0);
    m_timeline->advance(1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<LinkTest::Outcome>(), outcome);
    QCOMPARE(test.receivedText(), received);
    // Holds for the rows with supply=off too: the flag is down again once the outcome is out.
    QVERIFY(!test.SupplyMissing());
    QVERIFY(!test.isWaiting());

    // The test leaves the port open with DTR raised; the rest of the answer is gone.
    QVERIFY(m_line->PortOpen());
    QVERIFY(m_line->DTREnable());
    QVERIFY(VirtualBellDevice::openOn(1)->dtr());
    QVERIFY(m_line->Input().isEmpty());

    // Ten more waits bring no second signal: one start gives one outcome.
    m_timeline->advance(10 * Wait);
    QCOMPARE(finished.count(), 1);
}

void tst_LinkTest::waitTimerIsTim222()
{
    LinkTest test(m_line.get(), Wait);
    QCOMPARE(test.waitTimer()->objectName(), QStringLiteral("Tim222"));
    // Finding the timer by name from the test object shows that it is a child of it, and it must
    // stay idle until start().
    QCOMPARE(test.findChild<IntervalTimer*>(QStringLiteral("Tim222")), test.waitTimer());
    QVERIFY(!test.waitTimer()->isActive());
}

void tst_LinkTest::startStepsOnTheLine()
{
    TestMachine::mapPort(2, QStringLiteral("virtual:trace=") + tracePath());
    // Port 2 instead of the 1 set by init() shows that start() takes the number from the settings.
    Settings::PortNumber = QStringLiteral("2");
    LinkTest test(m_line.get(), Wait);
    test.start();
    QCOMPARE(m_line->CommPort(), 2);
    // Two hex digits in lower case, padded with a zero: a byte of 10 would read "TX 0a". The cast
    // to uchar keeps a char above 127 from being printed as a negative number.
    const QString probe = QStringLiteral("TX %1").arg(static_cast<uchar>(LinkTest::ProbeChar), 2, 16, QLatin1Char('0'));
    const QString answer
        = QStringLiteral("RX %1").arg(static_cast<uchar>(LinkTest::AnswerChar), 2, 16, QLatin1Char('0'));
    // All seven events are there before time moves. DTR goes up with the opening and is lowered
    // before the probe is sent.
    QCOMPARE(TestMachine::traceEvents(tracePath()),
             QStringList({ "open", "CD 1", "RTS 1", "DTR 1", "DTR 0", probe, answer }));

    m_timeline->advance(Wait);
    // Skips the seven events checked above; the end of the wait adds the raising of DTR and
    // nothing else, so the port is not closed.
    QCOMPARE(TestMachine::traceEvents(tracePath()).mid(7), QStringList({ "DTR 1" }));
}

void tst_LinkTest::finishedComesBeforeDtrIsRaised()
{
    TestMachine::mapPort(1, QStringLiteral("virtual"));
    LinkTest test(m_line.get(), Wait);
    // Starts as true, so the check below also fails if the slot never runs. The slot reads DTR
    // while finished() is being emitted.
    bool dtrAtOutcome = true;
    connect(&test, &LinkTest::finished, this, [&] { dtrAtOutcome = VirtualBellDevice::openOn(1)->dtr(); });
    test.start();
    m_timeline->advance(Wait);
    QVERIFY(!dtrAtOutcome);
    QVERIFY(VirtualBellDevice::openOn(1)->dtr());
}

void tst_LinkTest::portThatCannotOpenEndsAsNoAnswer_data()
{
    QTest::addColumn<QString>("portNumber");
    QTest::addColumn<QString>("setting");

    QTest::newRow("a device that does not exist") << "1"
                                                  << "/nonexistent/ttyUSB0";
    // A null setting leaves the port unmapped; here the empty number alone must make the opening
    // fail.
    QTest::newRow("an empty port number") << "" << QString();
    QTest::newRow("a bad option of the virtual device") << "1"
                                                        << "virtual:answer=K,loud";
}

void tst_LinkTest::portThatCannotOpenEndsAsNoAnswer()
{
    QFETCH(QString, portNumber);
    QFETCH(QString, setting);
    if (!setting.isEmpty())
        TestMachine::mapPort(1, setting);
    Settings::PortNumber = portNumber;

    LinkTest test(m_line.get(), Wait);
    QSignalSpy finished(&test, &LinkTest::finished);
    test.start();
    QVERIFY(!m_line->PortOpen());
    // The outcome is the same NoAnswer as for a silent device, so portProblem() is what tells the
    // two apart. It repeats the line's own error text.
    QVERIFY(!test.portProblem().isEmpty());
    QCOMPARE(test.portProblem(), m_line->openErrorText());
    m_timeline->advance(Wait);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<LinkTest::Outcome>(), LinkTest::Outcome::NoAnswer);
    QVERIFY(!m_line->PortOpen());
}

void tst_LinkTest::startDuringTheWaitStartsOver()
{
    TestMachine::mapPort(1, QStringLiteral("virtual:trace=") + tracePath());
    LinkTest test(m_line.get(), Wait);
    QSignalSpy finished(&test, &LinkTest::finished);
    test.start();
    // The second start comes 1000 ms into the wait and reopens the port, hence two opens and one
    // close. The outcome is due at 1000 + 1500 = 2500 ms; a first wait still running would have
    // ended at 1500.
    m_timeline->advance(1000);
    test.start();
    QCOMPARE(TestMachine::traceEvents(tracePath()).count(QStringLiteral("open")), 2);
    QCOMPARE(TestMachine::traceEvents(tracePath()).count(QStringLiteral("close")), 1);
    m_timeline->advance(Wait - 1);
    QCOMPARE(finished.count(), 0);
    m_timeline->advance(1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<LinkTest::Outcome>(), LinkTest::Outcome::Success);
}

void tst_LinkTest::supplyMissingIsClearedByEveryOutcome()
{
    // A supply missing at the last start is all that counts, once a right answer has come.
    TestMachine::mapPort(1, QStringLiteral("virtual"));
    LinkTest test(m_line.get(), Wait);
    QSignalSpy finished(&test, &LinkTest::finished);
    VirtualBellDevice::setSupply(1, false);
    test.start();
    // Known as soon as start() returns, long before the outcome.
    QVERIFY(test.SupplyMissing());
    m_timeline->advance(Wait);
    QCOMPARE(finished.at(0).at(0).value<LinkTest::Outcome>(), LinkTest::Outcome::NoSupply);
    QVERIFY(!test.SupplyMissing());

    VirtualBellDevice::setSupply(1, true);
    test.start();
    QVERIFY(!test.SupplyMissing());
    m_timeline->advance(Wait);
    // Index 1 is the second run: the missing supply of the first has left nothing behind.
    QCOMPARE(finished.at(1).at(0).value<LinkTest::Outcome>(), LinkTest::Outcome::Success);
}

void tst_LinkTest::cancelStopsTheWait()
{
    TestMachine::mapPort(1, QStringLiteral("virtual"));
    LinkTest test(m_line.get(), Wait);
    QSignalSpy finished(&test, &LinkTest::finished);
    test.start();
    test.cancel();
    QVERIFY(!test.isWaiting());
    m_timeline->advance(10 * Wait);
    QCOMPARE(finished.count(), 0);
    // Cancelling ends only the wait; the port stays open, and closing it is left to the caller.
    QVERIFY(m_line->PortOpen());
}

QTEST_GUILESS_MAIN(tst_LinkTest)
#include "tst_LinkTest.moc"
