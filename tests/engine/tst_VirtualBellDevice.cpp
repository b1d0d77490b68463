/*
 * Drives the simulated bell device through its serial lines and checks what it answers, which
 * lines it raises and what it writes to its trace. An option text given to the constructor sets
 * its behaviour and is judged when the port is opened. A ring is a DTR pulse followed by start
 * characters, confirmed by CTS until DTR rises again, while carrier detect shows the supply. The
 * supply can also be switched from outside by port number, and that switch outlives the device
 * object, so it is cleared after each test. The trace files are read back as whole lines or as
 * bare events.
 */
#include "engine/LinkTest.h"
#include "engine/VirtualBellDevice.h"
#include "tests/support/TestClock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Where the test clock starts, so that the stamps in a trace are known beforehand.
const QDateTime Start(QDate(2026, 12, 19), QTime(7, 0));

// Reads the file afresh at each call, so a trace can be looked at while the device is still open.
// A file that cannot be opened gives an empty list, which then fails the comparison in the test.
QStringList lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The events of a trace, without their time stamps.
QStringList events(const QString& path)
{
    QStringList result;
    // Cuts at the first blank only: from "2026-12-19T07:00:00.001 TX 30" it keeps "TX 30", blank
    // included.
    for (const QString& line : lines(path))
        result << line.section(QLatin1Char(' '), 1);
    return result;
}

// Raises and lowers DTR once, which starts the count of start characters from zero. DTR is low
// afterwards.
void pulse(VirtualBellDevice& device)
{
    device.setDtr(true);
    device.setDtr(false);
}
} // namespace

// Each test makes a device of its own, mostly on port 1, and talks to it directly. What the device
// does follows within the same call, so nothing here has to wait.
class tst_VirtualBellDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void options_data();
    void options();
    void badOptions_data();
    void badOptions();

    void answersTheProbe_data();
    void answersTheProbe();
    void confirmsRingStarts_data();
    void confirmsRingStarts();
    void raisingDtrDropsCts();

    void traceOfARing();
    void traceOfTheLinkTestBytes();
    void traceAppendsOverOpens();
    void unwritableTraceIsAnOpenError();

    void supplyOffLeavesCarrierDetectLow();
    void supplySwitchedWhileOpen();
    void lineChangesAreReported();

private:
    // Lasts for the whole run and is shared by the tests, so each trace has a name of its own.
    QTemporaryDir m_dir;
};

// Some tests end with the supply of port 1 switched off. The switch belongs to the port number, so
// the next device on port 1 would open without its supply.
void tst_VirtualBellDevice::cleanup()
{
    VirtualBellDevice::forgetSupplySwitches();
}

// In the ctsAfter column 1 means that the first start character is confirmed, which is the
// default, and 0 stands for never.
void tst_VirtualBellDevice::options_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("supply");
    QTest::addColumn<int>("ctsAfter");
    QTest::addColumn<QString>("trace");

    const QByteArray right(1, LinkTest::AnswerChar);
    QTest::newRow("no options: right answer, supply on, CTS on the first start")
        << "" << right << true << 1 << QString();
    QTest::newRow("answer with another character") << "answer=Q" << QByteArray("Q") << true << 1 << QString();
    QTest::newRow("answer with several characters") << "answer=KQQ" << QByteArray("KQQ") << true << 1 << QString();
    QTest::newRow("answer=none stays silent") << "answer=none" << QByteArray() << true << 1 << QString();
    QTest::newRow("supply=off") << "supply=off" << right << false << 1 << QString();
    QTest::newRow("cts=never") << "cts=never" << right << true << 0 << QString();
    QTest::newRow("cts=after:3") << "cts=after:3" << right << true << 3 << QString();
    QTest::newRow("trace to a file") << "trace=/tmp/bell.trace" << right << true << 1 << "/tmp/bell.trace";
    // Blanks around the items are dropped, and the options do not disturb each other: no answer,
    // no supply and CTS on the twelfth start character all hold at once.
    QTest::newRow("several options with blanks")
        << " answer=none , supply=off,cts=after:12 " << QByteArray() << false << 12 << QString();
    QTest::newRow("the last of a repeated option counts") << "supply=off,supply=on" << right << true << 1 << QString();
}

// Parses without making a device. A failure prints the problem text, which names the part of the
// options that was refused.
void tst_VirtualBellDevice::options()
{
    QFETCH(QString, text);
    VirtualBellDevice::Options options;
    QString problem;
    QVERIFY2(VirtualBellDevice::parseOptions(text, &options, &problem), qPrintable(problem));
    QTEST(options.answer, "answer");
    QTEST(options.supply, "supply");
    QTEST(options.ctsAfter, "ctsAfter");
    QTEST(options.tracePath, "trace");
}

// The second column is the part of the text that the message must repeat: the option's name if its
// value is missing or the option is unknown, otherwise the refused value.
void tst_VirtualBellDevice::badOptions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mentioned");

    QTest::newRow("an unknown word") << "loud"
                                     << "loud";
    QTest::newRow("an unknown option with a value") << "volume=3"
                                                    << "volume";
    QTest::newRow("answer without a value") << "answer"
                                            << "answer";
    QTest::newRow("answer with an empty value") << "answer="
                                                << "answer";
    QTest::newRow("supply neither on nor off") << "supply=maybe"
                                               << "maybe";
    QTest::newRow("cts with an unknown value") << "cts=sometimes"
                                               << "sometimes";
    // Counting begins at 1. A zero would come out the same as cts=never, which parses to 0, so it
    // is refused instead.
    QTest::newRow("cts after zero start characters") << "cts=after:0"
                                                     << "after:0";
    QTest::newRow("cts after a negative count") << "cts=after:-2"
                                                << "after:-2";
    QTest::newRow("cts after a word") << "cts=after:x"
                                      << "after:x";
    QTest::newRow("cts after nothing") << "cts=after:"
                                       << "after:";
    QTest::newRow("trace without a path") << "trace="
                                          << "trace";
    QTest::newRow("a bad option after good ones") << "answer=Q,supply=of"
                                                  << "of";
}

// Tries each bad text twice: straight through the parser, and through open(), which must pass on
// the same complaint.
void tst_VirtualBellDevice::badOptions()
{
    QFETCH(QString, text);
    QFETCH(QString, mentioned);
    VirtualBellDevice::Options options;
    QString problem;
    QVERIFY(!VirtualBellDevice::parseOptions(text, &options, &problem));
    QVERIFY2(problem.contains(mentioned), qPrintable(problem));

    VirtualBellDevice device(1, text);
    const SerialBackend::OpenResult result = device.open();
    QCOMPARE(result.error, SerialLine::OpenError::Other);
    QVERIFY(result.text.contains(mentioned));
    QVERIFY(!device.isOpen());
    // A failed open must not leave the device listed for its port, or others would find one that
    // is not open.
    QVERIFY(!VirtualBellDevice::openOn(1));
}

// The rows set the answer apart from the rest of the device: it needs neither a pulse nor the
// supply, and only the probe character brings it.
void tst_VirtualBellDevice::answersTheProbe_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("answered");

    const QByteArray probe(1, LinkTest::ProbeChar);
    const QByteArray right(1, LinkTest::AnswerChar);
    QTest::newRow("the probe gets the right answer") << "" << probe << right;
    QTest::newRow("answer=Q answers Q") << "answer=Q" << probe << QByteArray("Q");
    QTest::newRow("answer=none answers nothing") << "answer=none" << probe << QByteArray();
    QTest::newRow("several answer characters come in order") << "answer=KQQ" << probe << QByteArray("KQQ");
    // Both probes arrive in a single write, so the device has to look at every character and not
    // only at the first.
    QTest::newRow("each probe is answered") << "" << probe + probe << right + right;
    QTest::newRow("other characters get no answer") << "" << QByteArray("0A") << QByteArray();
    QTest::newRow("the answer does not need the supply") << "supply=off" << probe << right;
}

void tst_VirtualBellDevice::answersTheProbe()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    VirtualBellDevice device(1, text);
    QVERIFY(device.open().ok());
    device.write(written);
    QTEST(device.readAll(), "answered");
    // A second read finds nothing, so the answer is not repeated and nothing was added to it.
    QVERIFY(device.readAll().isEmpty());
}

// The steps are characters played from left to right, and the last column has one digit for each 0
// among them.
void tst_VirtualBellDevice::confirmsRingStarts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("steps"); // P: DTR pulse, H: DTR raised, 0: a start character
    QTest::addColumn<QString>("cts"); // CTS after each start character

    QTest::newRow("CTS on the first start character after the pulse") << ""
                                                                      << "P00"
                                                                      << "11";
    QTest::newRow("start characters before any pulse are ignored") << ""
                                                                   << "00P0"
                                                                   << "001";
    QTest::newRow("DTR raised without being lowered is no pulse") << ""
                                                                  << "H00"
                                                                  << "00";
    QTest::newRow("cts=after:3 confirms the third start character") << "cts=after:3"
                                                                    << "P0000"
                                                                    << "0011";
    // The first start character after the pulse is the first of two (0), the second confirms (1).
    // H drops CTS, and after the next pulse the count begins again, giving 0 and 1 once more.
    QTest::newRow("cts=after:2 counts again after each pulse") << "cts=after:2"
                                                               << "P00HP00"
                                                               << "0101";
    QTest::newRow("cts=never never confirms") << "cts=never"
                                              << "P000P0"
                                              << "0000";
    QTest::newRow("the next ring needs its own pulse") << ""
                                                       << "P0H0P0"
                                                       << "101";
    // The first start character counts one, then the second pulse sets the count back. The next
    // one is again the first (0) and only the last is the second (1). Without the reset the result
    // would be 011.
    QTest::newRow("a pulse during an unconfirmed start starts the count over") << "cts=after:2"
                                                                               << "P0P00"
                                                                               << "001";
}

// Notes CTS right after each start character. The steps P and H add nothing to the result, so its
// length is the number of start characters.
void tst_VirtualBellDevice::confirmsRingStarts()
{
    QFETCH(QString, text);
    QFETCH(QString, steps);
    VirtualBellDevice device(1, text);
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
        }
    }
    QTEST(cts, "cts");
}

// Only DTR ends a ring: lowering RTS in the middle of it leaves CTS up, raising DTR takes it down
// at once.
void tst_VirtualBellDevice::raisingDtrDropsCts()
{
    VirtualBellDevice device(1, QString());
    QVERIFY(device.open().ok());
    pulse(device);
    device.write(QByteArray("0"));
    QVERIFY(device.cts());
    device.setRts(false);
    QVERIFY(device.cts());
    device.setDtr(true);
    QVERIFY(!device.cts());
}

void tst_VirtualBellDevice::traceOfARing()
{
    // Has to exist before the device is opened, as the open itself is already written with a time.
    TestClock clock(Start);
    const QString path = m_dir.filePath(QStringLiteral("ring.trace"));
    VirtualBellDevice device(1, QStringLiteral("trace=") + path);
    QVERIFY(device.open().ok());
    device.setRts(true);
    device.setDtr(true);
    device.setDtr(false);
    clock.advanceMilliseconds(1);
    device.write(QByteArray("0"));
    clock.advanceMilliseconds(1050);
    device.setDtr(true);
    clock.advanceMilliseconds(50);
    device.close();

    // Follows one ring from open to close. CTS comes up with the start character at 1 ms and goes
    // down with DTR 1050 ms later, at 01.051. The close adds no line for CTS, which is low by
    // then.
    const QStringList expected {
        QStringLiteral("2026-12-19T07:00:00.000 open"),  QStringLiteral("2026-12-19T07:00:00.000 CD 1"),
        QStringLiteral("2026-12-19T07:00:00.000 RTS 1"), QStringLiteral("2026-12-19T07:00:00.000 DTR 1"),
        QStringLiteral("2026-12-19T07:00:00.000 DTR 0"), QStringLiteral("2026-12-19T07:00:00.001 TX 30"),
        QStringLiteral("2026-12-19T07:00:00.001 CTS 1"), QStringLiteral("2026-12-19T07:00:01.051 DTR 1"),
        QStringLiteral("2026-12-19T07:00:01.051 CTS 0"), QStringLiteral("2026-12-19T07:00:01.101 close"),
    };
    QCOMPARE(lines(path), expected);
}

void tst_VirtualBellDevice::traceOfTheLinkTestBytes()
{
    TestClock clock(Start);
    const QString path = m_dir.filePath(QStringLiteral("bytes.trace"));
    // The answer is sent as UTF-8, so its second letter makes two bytes, c3 and 9f. Together with
    // K (4b) that gives three RX lines for one probe.
    VirtualBellDevice device(2, QStringLiteral("answer=Kß,trace=") + path);
    QVERIFY(device.open().ok());
    device.write(QByteArray(1, LinkTest::ProbeChar));
    // Bytes in lower-case hex, two digits each.
    const QString probe = QStringLiteral("TX %1").arg(static_cast<uchar>(LinkTest::ProbeChar), 2, 16, QLatin1Char('0'));
    // The RX lines are there although nothing has called readAll(): an answer is traced when the
    // device gives it, not when it is fetched.
    QCOMPARE(events(path), QStringList({ "open", "CD 1", probe, "RX 4b", "RX c3", "RX 9f" }));
}

void tst_VirtualBellDevice::traceAppendsOverOpens()
{
    TestClock clock(Start);
    const QString path = m_dir.filePath(QStringLiteral("append.trace"));
    {
        // The inner block closes the file, which puts the line on disk before the device opens the
        // same path.
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier line\n");
    }
    // With the supply off no CD line comes between the opens and closes, which keeps the expected
    // list short.
    VirtualBellDevice device(1, QStringLiteral("supply=off,trace=") + path);
    QVERIFY(device.open().ok());
    device.close();
    QVERIFY(device.open().ok());
    // Each line is on disk as soon as it happens.
    QCOMPARE(events(path), QStringList({ "line", "open", "close", "open" }));
    // Shows that the earlier content is still there in full. In the list above it appears as
    // "line", since events() cuts off the first word as if it were a time stamp.
    QCOMPARE(lines(path).first(), QStringLiteral("earlier line"));
}

// The folder does not exist, so the trace file cannot be created. A device asked to trace must
// then refuse to open and name the path, rather than run without its trace.
void tst_VirtualBellDevice::unwritableTraceIsAnOpenError()
{
    const QString path = m_dir.filePath(QStringLiteral("no-such-folder/bell.trace"));
    VirtualBellDevice device(1, QStringLiteral("trace=") + path);
    const SerialBackend::OpenResult result = device.open();
    QCOMPARE(result.error, SerialLine::OpenError::Other);
    QVERIFY(result.text.contains(path));
    QVERIFY(!device.isOpen());
    QVERIFY(!VirtualBellDevice::openOn(1));
}

// Carrier detect is low before the open and stays so. The trace tells of changes only, so there is
// no CD 0 line.
void tst_VirtualBellDevice::supplyOffLeavesCarrierDetectLow()
{
    const QString path = m_dir.filePath(QStringLiteral("supply.trace"));
    VirtualBellDevice device(1, QStringLiteral("supply=off,trace=") + path);
    QVERIFY(device.open().ok());
    QVERIFY(!device.cd());
    QCOMPARE(events(path), QStringList({ "open" }));
}

// Switches the supply by port number while the device is open. CD and the trace follow at once,
// with no event loop in between.
void tst_VirtualBellDevice::supplySwitchedWhileOpen()
{
    const QString path = m_dir.filePath(QStringLiteral("switch.trace"));
    VirtualBellDevice device(1, QStringLiteral("trace=") + path);
    QVERIFY(device.open().ok());
    // The port number leads to this very object, which is how the static setSupply() can reach an
    // open device.
    QCOMPARE(VirtualBellDevice::openOn(1), &device);
    VirtualBellDevice::setSupply(1, false);
    QVERIFY(!device.cd());
    VirtualBellDevice::setSupply(1, true);
    QVERIFY(device.cd());
    QCOMPARE(events(path), QStringList({ "open", "CD 1", "CD 0", "CD 1" }));

    // The switch outlasts the open, and outweighs the option.
    VirtualBellDevice::setSupply(1, false);
    device.close();
    // This device has no supply option, so by default it would open with CD high. The switch set
    // for port 1 before the close keeps it low.
    QVERIFY(device.open().ok());
    QVERIFY(!device.cd());
}

void tst_VirtualBellDevice::lineChangesAreReported()
{
    VirtualBellDevice device(1, QString());
    QVERIFY(device.open().ok());
    int changes = 0;
    // Set after the open, so the rise of CD that belongs to the open is not counted.
    device.setHandlers([&changes] { ++changes; }, nullptr);
    device.setRts(true);
    pulse(device);
    // RTS and DTR are set by the program itself, so changing them is not reported. The handler is
    // for the lines that the device drives.
    QCOMPARE(changes, 0);
    device.write(QByteArray("0"));
    // The start character raises CTS (1), raising DTR drops it (2), and switching the supply off
    // drops CD (3). Comparing the exact count also catches a change that is reported twice.
    QCOMPARE(changes, 1);
    device.setDtr(true);
    QCOMPARE(changes, 2);
    VirtualBellDevice::setSupply(1, false);
    QCOMPARE(changes, 3);
}

// Needs no display, only a core application. The moc output is included after it because the test
// class is declared in this source file.
QTEST_GUILESS_MAIN(tst_VirtualBellDevice)
#include "tst_VirtualBellDevice.moc"
