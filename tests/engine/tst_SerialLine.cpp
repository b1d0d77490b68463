/*
 * Checks a serial port control that finds the device for a port number, reports how an open went,
 * keeps the levels of its output lines and carries characters both ways. A test maps the port with
 * TestMachine::mapPort, then opens a SerialLine on it; the device is either the virtual bell
 * device, which the test inspects and switches by port number, or the slave of a pseudo-terminal
 * whose master the test holds. Status changes arrive as OnComm from the event loop, so the tests
 * run processEvents before they expect one. Supply switches outlast a close, so cleanup forgets
 * them after each test.
 */
#include "engine/SerialLine.h"
#include "engine/SerialPortBackend.h"
#include "engine/VirtualBellDevice.h"
#include "settings/clsRegistry.h"
#include "tests/support/TestMachine.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <memory>

namespace {
// The master side of a pseudo-terminal, closed with the test.
class PseudoTerminal
{
public:
    // When openpty fails, m_master stays -1 and the name empty, so ok() is false and the tests
    // skip themselves.
    PseudoTerminal()
    {
        // openpty writes the slave's name here without being told the size, so the buffer must
        // have room for the whole path.
        char name[256] = {};
        int slave = -1;
        if (::openpty(&m_master, &slave, name, nullptr, nullptr) != 0)
            return;
        // The program opens the slave by its name; this copy is not needed.
        ::close(slave);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_slaveName = QString::fromLocal8Bit(name);
    }
    ~PseudoTerminal()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    bool ok() const { return m_master >= 0 && !m_slaveName.isEmpty(); }
    const QString& slaveName() const { return m_slaveName; }
    // A failed QCOMPARE returns from this method only: the test is marked as failed, but its next
    // statements still run.
    void send(const QByteArray& data) const { QCOMPARE(::write(m_master, data.constData(), data.size()), data.size()); }
    // The master does not block, so with nothing to read the result is an empty array, and so it
    // is on a read error. One call takes 256 bytes at most and may return part of what was sent,
    // so callers add up the pieces.
    QByteArray take() const
    {
        char buffer[256];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        return n > 0 ? QByteArray(buffer, static_cast<int>(n)) : QByteArray();
    }

private:
    int m_master = -1;
    QString m_slaveName;
};
} // namespace

class tst_SerialLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init and cleanup around each test function, and for a data-driven one around
    // each row, so a port mapped in one row is meant for that row's machine.
    void init();
    void cleanup();

    void deviceFor_data();
    void deviceFor();
    void portNumberOf_data();
    void portNumberOf();

    void virtualPortOpensAndCloses();
    void levelsLastSetApplyAtOpen();
    void closedPortReadsNothingAndDropsOutput();
    void secondOpenOfAVirtualPortIsBusy();
    void portThatCannotOpen_data();
    void portThatCannotOpen();

    void pseudoTerminalsAreRecognised();
    void pseudoTerminalCarriesCharacters();
    void secondOpenOfARealDeviceIsBusy();

    void onCommComesFromTheEventLoop();
    void onCommIsDroppedOnceThePortIsClosed();

private:
    std::unique_ptr<TestMachine> m_machine;
};

void tst_SerialLine::init()
{
    m_machine = std::make_unique<TestMachine>();
}

void tst_SerialLine::cleanup()
{
    // A supply left off by a test that stopped halfway would otherwise reach the next one;
    // virtualPortOpensAndCloses, for example, expects CD to be on as soon as port 1 opens.
    VirtualBellDevice::forgetSupplySwitches();
    m_machine.reset();
}

// An empty setting stands for a port that is not mapped. The default path then counts from 0, one
// less than the port number.
void tst_SerialLine::deviceFor_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("device");

    QTest::newRow("COM1 without a setting is /dev/ttyS0") << QString() << 1 << "/dev/ttyS0";
    QTest::newRow("COM2 without a setting is /dev/ttyS1") << QString() << 2 << "/dev/ttyS1";
    QTest::newRow("a setting names a USB adapter") << "/dev/ttyUSB0" << 1 << "/dev/ttyUSB0";
    QTest::newRow("a setting selects the virtual device") << "virtual" << 2 << "virtual";
    QTest::newRow("the virtual device keeps its options")
        << "virtual:answer=none,supply=off" << 1 << "virtual:answer=none,supply=off";
    QTest::newRow("blanks around the setting do not count") << "  virtual  " << 1 << "virtual";
    // Counting down from port 0 would give the number -1, so the result is an empty name instead
    // of a path.
    QTest::newRow("port 0 has no device") << QString() << 0 << QString();
}

void tst_SerialLine::deviceFor()
{
    QFETCH(QString, setting);
    QFETCH(int, port);
    QFETCH(QString, device);
    // The default path is under test when there is no setting, so nothing is mapped then.
    if (!setting.isEmpty())
        TestMachine::mapPort(static_cast<qint16>(port), setting);
    QCOMPARE(SerialLine::deviceFor(static_cast<qint16>(port)), device);
}

// The text may begin with blanks and end in other characters, as ' 3x' does. Whatever gives no
// usable port number gives 0, for which deviceFor has no device.
void tst_SerialLine::portNumberOf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");

    QTest::newRow("1 is COM1") << "1" << 1;
    QTest::newRow("2 is COM2") << "2" << 2;
    QTest::newRow("leading number of a text") << " 3x" << 3;
    QTest::newRow("a half rounds to even") << "2.5" << 2;
    QTest::newRow("the empty text is no port") << "" << 0;
    QTest::newRow("a word is no port") << "COM1" << 0;
    QTest::newRow("a negative number is no port") << "-1" << 0;
    // Port numbers are passed on as qint16, which ends at 32767. Cut to 16 bits, 70000 would
    // become 4464, a different port, so it has to be refused as a whole.
    QTest::newRow("a number too large is no port") << "70000" << 0;
}

void tst_SerialLine::portNumberOf()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    QCOMPARE(SerialLine::portNumberOf(text), port);
}

void tst_SerialLine::virtualPortOpensAndCloses()
{
    TestMachine::mapPort(1, QStringLiteral("virtual"));
    SerialLine line;
    line.setCommPort(1);
    line.setPortOpen(true);
    QVERIFY(line.PortOpen());
    QCOMPARE(line.openError(), SerialLine::OpenError::None);
    QVERIFY(line.openErrorText().isEmpty());
    // CD is on as soon as the virtual device opens with its supply on, while CTS stays off because
    // no ring has started.
    QVERIFY(line.CDHolding());
    QVERIFY(!line.CTSHolding());
    QVERIFY(VirtualBellDevice::openOn(1));

    line.setPortOpen(false);
    QVERIFY(!line.PortOpen());
    // A closed port reads CD as off, even though the supply of the device is still on.
    QVERIFY(!line.CDHolding());
    QVERIFY(!VirtualBellDevice::openOn(1));

    line.setPortOpen(true);
    QVERIFY(line.PortOpen());
}

void tst_SerialLine::levelsLastSetApplyAtOpen()
{
    TestMachine::mapPort(2, QStringLiteral("virtual"));
    SerialLine line;
    line.setCommPort(2);
    // DTR is set while the port is closed, so there is no device to receive it yet; the control
    // keeps the level and applies it at the open. RTS was not touched and comes up off.
    line.setDTREnable(true);
    line.setPortOpen(true);
    QVERIFY(VirtualBellDevice::openOn(2)->dtr());
    QVERIFY(!VirtualBellDevice::openOn(2)->rts());

    // With the port open, a new level reaches the device at once.
    line.setRTSEnable(true);
    line.setDTREnable(false);
    QVERIFY(VirtualBellDevice::openOn(2)->rts());
    QVERIFY(!VirtualBellDevice::openOn(2)->dtr());

    // The levels are the control's: they hold over a close and come back with the next open.
    line.setPortOpen(false);
    QVERIFY(line.RTSEnable());
    QVERIFY(!line.DTREnable());
    line.setPortOpen(true);
    QVERIFY(VirtualBellDevice::openOn(2)->rts());
    QVERIFY(!VirtualBellDevice::openOn(2)->dtr());
}

void tst_SerialLine::closedPortReadsNothingAndDropsOutput()
{
    TestMachine::mapPort(1, QStringLiteral("virtual"));
    SerialLine line;
    // Every operation has to be harmless on a port that was never opened: the character is
    // dropped, reads give nothing, and closing again changes nothing.
    line.setOutput(QByteArray(1, 'Z'));
    QVERIFY(line.Input().isEmpty());
    QVERIFY(!line.CDHolding());
    QVERIFY(!line.CTSHolding());
    line.setPortOpen(false);
    QVERIFY(!line.PortOpen());
}

void tst_SerialLine::secondOpenOfAVirtualPortIsBusy()
{
    TestMachine::mapPort(1, QStringLiteral("virtual"));
    // Neither line is given a port number, so both use the control's default of 1, the port mapped
    // above and named in the error text.
    SerialLine first;
    SerialLine second;
    first.setPortOpen(true);
    QVERIFY(first.PortOpen());

    second.setPortOpen(true);
    QVERIFY(!second.PortOpen());
    QCOMPARE(second.openError(), SerialLine::OpenError::Busy);
    QVERIFY(second.openErrorText().contains(QStringLiteral("COM1")));

    first.setPortOpen(false);
    second.setPortOpen(true);
    QVERIFY(second.PortOpen());
    // A successful open clears the Busy left by the failed one.
    QCOMPARE(second.openError(), SerialLine::OpenError::None);
}

// The column mentioned is a piece the error text must contain: the device path, the port, or the
// option that was refused.
void tst_SerialLine::portThatCannotOpen_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("port");
    QTest::addColumn<SerialLine::OpenError>("error");
    QTest::addColumn<QString>("mentioned");

    // Port 100 without a setting leads to /dev/ttyS99. The test skips this row on a machine that
    // has such a device.
    QTest::newRow("a missing default device") << QString() << 100 << SerialLine::OpenError::NotFound << "/dev/ttyS99";
    QTest::newRow("a missing device named in the settings")
        << "/nonexistent/ttyUSB7" << 1 << SerialLine::OpenError::NotFound << "/nonexistent/ttyUSB7";
    QTest::newRow("port 0") << QString() << 0 << SerialLine::OpenError::NotFound << "0";
    // FILE is replaced in the test by the path of an ordinary file, which is known only at run
    // time.
    QTest::newRow("a file that is no terminal") << "FILE" << 1 << SerialLine::OpenError::Other << "COM1";
    QTest::newRow("an unknown option of the virtual device")
        << "virtual:loud" << 2 << SerialLine::OpenError::Other << "loud";
    QTest::newRow("a bad count of the virtual device")
        << "virtual:cts=after:0" << 2 << SerialLine::OpenError::Other << "after:0";
}

void tst_SerialLine::portThatCannotOpen()
{
    QFETCH(QString, setting);
    QFETCH(int, port);
    QFETCH(SerialLine::OpenError, error);
    QFETCH(QString, mentioned);
    if (port == 100 && QFile::exists(QStringLiteral("/dev/ttyS99")))
        QSKIP("this machine has a /dev/ttyS99");
    // The directory is removed when this object goes, so it is declared outside the if and lasts
    // until the open. Otherwise the file would be gone and the error NotFound instead of Other.
    QTemporaryDir dir;
    if (setting == QLatin1String("FILE")) {
        setting = dir.filePath(QStringLiteral("not-a-terminal"));
        QFile file(setting);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (!setting.isEmpty())
        TestMachine::mapPort(static_cast<qint16>(port), setting);

    SerialLine line;
    line.setCommPort(static_cast<qint16>(port));
    line.setPortOpen(true);
    QVERIFY(!line.PortOpen());
    QCOMPARE(line.openError(), error);
    QVERIFY2(line.openErrorText().contains(mentioned), qPrintable(line.openErrorText()));

    // The closed control goes on answering every operation.
    line.setRTSEnable(true);
    line.setDTREnable(true);
    line.setOutput(QByteArray("0"));
    QVERIFY(line.Input().isEmpty());
    QVERIFY(!line.CDHolding());
}

void tst_SerialLine::pseudoTerminalsAreRecognised()
{
    // They get a standard rate: some kernels refuse the custom rate on a pseudo-terminal.
    PseudoTerminal terminal;
    if (!terminal.ok())
        QSKIP("no pseudo-terminal available");
    QVERIFY(SerialPortBackend::isPseudoTerminal(terminal.slaveName()));
    // /dev/null is a character device but no terminal, and a path that does not exist has to give
    // false as well.
    QVERIFY(!SerialPortBackend::isPseudoTerminal(QStringLiteral("/dev/null")));
    QVERIFY(!SerialPortBackend::isPseudoTerminal(QStringLiteral("/nonexistent/ttyUSB0")));
}

void tst_SerialLine::pseudoTerminalCarriesCharacters()
{
    PseudoTerminal terminal;
    if (!terminal.ok())
        QSKIP("no pseudo-terminal available");
    TestMachine::mapPort(3, terminal.slaveName());

    SerialLine line;
    line.setCommPort(3);
    line.setPortOpen(true);
    QVERIFY2(line.PortOpen(), qPrintable(line.openErrorText()));
    // A pseudo-terminal has no modem lines; setting them is no failure.
    line.setRTSEnable(true);
    line.setDTREnable(true);
    line.setDTREnable(false);
    QVERIFY(!line.CDHolding());
    QVERIFY(!line.CTSHolding());

    line.setOutput(QByteArray("Z0"));
    QByteArray sent;
    // The characters may arrive late or in pieces, and the macro evaluates its expression
    // repeatedly. Adding to sent keeps what earlier tries have read, and a try that finds nothing
    // adds nothing.
    QTRY_COMPARE((sent += terminal.take()), QByteArray("Z0"));

    // A control character and a byte above 127 must come through unchanged. No line end follows,
    // so a terminal left in line mode would hold the three bytes back. The length is given because
    // the data is counted, not read as text.
    terminal.send(QByteArray("K\x01\xff", 3));
    QByteArray received;
    QTRY_COMPARE((received += line.Input()), QByteArray("K\x01\xff", 3));
    QVERIFY(line.Input().isEmpty());

    line.setPortOpen(false);
    QVERIFY(!line.PortOpen());
    // The master has stayed open, so the same slave path can be opened a second time.
    line.setPortOpen(true);
    QVERIFY2(line.PortOpen(), qPrintable(line.openErrorText()));
}

void tst_SerialLine::secondOpenOfARealDeviceIsBusy()
{
    PseudoTerminal terminal;
    if (!terminal.ok())
        QSKIP("no pseudo-terminal available");
    // Two port numbers lead to one device, so Busy has to come from the device and not from a
    // comparison of port numbers. The error text names COM2, the port that was asked for.
    TestMachine::mapPort(1, terminal.slaveName());
    TestMachine::mapPort(2, terminal.slaveName());

    SerialLine first;
    first.setCommPort(1);
    first.setPortOpen(true);
    QVERIFY2(first.PortOpen(), qPrintable(first.openErrorText()));

    SerialLine second;
    second.setCommPort(2);
    second.setPortOpen(true);
    QVERIFY(!second.PortOpen());
    QCOMPARE(second.openError(), SerialLine::OpenError::Busy);
    QVERIFY(second.openErrorText().contains(QStringLiteral("COM2")));

    first.setPortOpen(false);
    second.setPortOpen(true);
    QVERIFY2(second.PortOpen(), qPrintable(second.openErrorText()));
}

void tst_SerialLine::onCommComesFromTheEventLoop()
{
    TestMachine::mapPort(1, QStringLiteral("virtual"));
    SerialLine line;
    QSignalSpy onComm(&line, &SerialLine::OnComm);
    line.setPortOpen(true);
    QCoreApplication::processEvents();
    // Opening the port is not reported as a change, even once the event loop has run.
    QCOMPARE(onComm.count(), 0);

    VirtualBellDevice::setSupply(1, false);
    // The notice waits for the event loop, but the line itself already reads the new level.
    QCOMPARE(onComm.count(), 0);
    QVERIFY(!line.CDHolding());
    QCoreApplication::processEvents();
    QCOMPARE(onComm.count(), 1);

    // A ring start changes CTS, which is a status line too.
    line.setDTREnable(true);
    line.setDTREnable(false);
    line.setOutput(QByteArray("0"));
    QVERIFY(line.CTSHolding());
    QCoreApplication::processEvents();
    QCOMPARE(onComm.count(), 2);

    // The supply switch holds over a reopen, as an unplugged adapter would.
    line.setPortOpen(false);
    line.setPortOpen(true);
    // The reopened port finds the supply still off. The reopen adds no notice of its own: the
    // count goes from 2 to 3 for the switch below alone.
    QVERIFY(!line.CDHolding());
    VirtualBellDevice::setSupply(1, true);
    QVERIFY(line.CDHolding());
    QCoreApplication::processEvents();
    QCOMPARE(onComm.count(), 3);
}

void tst_SerialLine::onCommIsDroppedOnceThePortIsClosed()
{
    TestMachine::mapPort(1, QStringLiteral("virtual"));
    SerialLine line;
    QSignalSpy onComm(&line, &SerialLine::OnComm);
    line.setPortOpen(true);
    VirtualBellDevice::setSupply(1, false);
    // The notice is already on its way when the port closes, and the event loop runs only
    // afterwards, so it must be dropped.
    line.setPortOpen(false);
    QCoreApplication::processEvents();
    QCOMPARE(onComm.count(), 0);

    line.setPortOpen(true);
    VirtualBellDevice::setSupply(1, true);
    line.setPortOpen(false);
    // The port is open again when the event loop runs, so asking only whether it is open would let
    // the old notice through. A notice belongs to the opening during which its change took place.
    line.setPortOpen(true);
    QCoreApplication::processEvents();
    QCOMPARE(onComm.count(), 0);
}

// The QCoreApplication made here provides the event loop that processEvents and the retrying
// comparisons rely on.
QTEST_GUILESS_MAIN(tst_SerialLine)
#include "tst_SerialLine.moc"
