#pragma once

#include "engine/ModemLineWatcher.h"
#include "engine/SerialBackend.h"
#include "settings/IntervalTimer.h"

#include <QSerialPort>
#include <QString>

// A real serial device through QSerialPort: 56000 baud (a custom rate), 8N1, no flow control.
// QSerialPort has no signal for the modem lines: while the port is open, a watch thread waits in
// the driver for a change of carrier detect or CTS, and where the driver cannot wait so, the
// lines are polled. A change is reported as a line change.
class SerialPortBackend : public SerialBackend
{
public:
    static constexpr qint32 BaudRate = 56000;
    // A pseudo-terminal has no wire and so no line rate; it gets a standard one.
    static constexpr qint32 PseudoTerminalBaudRate = 57600;
    static constexpr qint64 ReadBufferSize = 1024;
    static constexpr int PollMilliseconds = 100;

    SerialPortBackend(qint16 port, const QString& device);
    ~SerialPortBackend() override;

    OpenResult open() override;
    void close() override;
    bool isOpen() const override;

    void setDtr(bool level) override;
    void setRts(bool level) override;
    bool cd() const override;
    bool cts() const override;

    void write(const QByteArray& data) override;
    QByteArray readAll() override;

    // True for the slave side of a pseudo-terminal (e.g. /dev/pts/3).
    static bool isPseudoTerminal(const QString& device);

private:
    QSerialPort::PinoutSignals readLines() const;
    void checkLines();
    void onError(QSerialPort::SerialPortError error);

    qint16 m_port;
    QString m_device;
    // The device as this process knows it while open (a second open in the process is busy).
    QString m_claim;
    mutable QSerialPort m_serial;
    ModemLineWatcher m_watcher;
    IntervalTimer m_poll;
    // False once the device has shown that it has no modem lines (a pseudo-terminal).
    mutable bool m_hasLines = true;
    bool m_cd = false;
    bool m_cts = false;
};
