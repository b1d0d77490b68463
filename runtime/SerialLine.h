#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class SerialBackend;

// The serial control of a window: the port of the bell device with its control and status
// lines. Port n is "COMn": its device is the text value COMn under Software\Zorvat\Ports in the
// settings, else /dev/ttyS{n-1}; the value "virtual[:options]" selects the built-in virtual bell
// device. Line settings: 56000 baud, 8 data bits, no parity, 1 stop bit, no handshaking.
class SerialLine : public QObject
{
    Q_OBJECT

public:
    enum class OpenError { None, NotFound, Busy, Denied, Other };

    explicit SerialLine(QObject* parent = nullptr);
    ~SerialLine() override;

    // Used by the next open; set only while the port is closed.
    void setCommPort(qint16 port);
    qint16 CommPort() const;

    // True opens, false closes. An open that fails leaves the control closed; openError() and
    // openErrorText() then say why. Never blocks and never throws.
    void setPortOpen(bool open);
    bool PortOpen() const;
    OpenError openError() const;
    QString openErrorText() const;

    // At once on an open port; the read gives the level last set.
    void setDTREnable(bool level);
    bool DTREnable() const;
    void setRTSEnable(bool level);
    bool RTSEnable() const;

    bool CDHolding() const;
    bool CTSHolding() const;

    // Each byte goes out at once; the caller does not wait for it to be sent.
    void setOutput(const QByteArray& data);
    // Every byte received since the last read, taken out of the buffer.
    QByteArray Input();

    // The device of port n as the settings name it: a path, or "virtual[:options]".
    static QString deviceFor(qint16 port);

Q_SIGNALS:
    // A status line (carrier detect or CTS) of the open port changed.
    void OnComm();

private:
    std::unique_ptr<SerialBackend> m_backend;
    qint16 m_port = 1;
    bool m_dtr = false;
    bool m_rts = false;
    OpenError m_openError = OpenError::None;
    QString m_openErrorText;
};
