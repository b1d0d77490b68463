#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class SerialBackend;

// The serial control of a window: the port of the bell device with its control and status
// lines. Port n is "COMn": its device is the text value COMn under Software\Zorvat\Ports in the
// settings, else /dev/ttyS{n-1}; the value "virtual[:options]" selects the built-in virtual bell
// device, "sound[:options]" the built-in sound bell (the PC's speakers). Line settings: 56000 baud, 8 data bits, no
// parity, 1 stop bit, no handshaking.
//
// The DTR and RTS levels are properties of the control, kept across close and open: an open
// applies the levels last set (both low on a new control).
class SerialLine : public QObject
{
    Q_OBJECT

public:
    enum class OpenError
    {
        None,
        NotFound,
        Busy,
        Denied,
        Other
    };
    Q_ENUM(OpenError)

    // What the port's setting names: a serial device, the virtual bell or the sound bell (whose
    // "supply" is an audio output, not 12 volts).
    enum class DeviceKind
    {
        Port,
        Virtual,
        Sound
    };
    Q_ENUM(DeviceKind)

    explicit SerialLine(QObject* parent = nullptr);
    ~SerialLine() override;

    // Used by the next open; set only while the port is closed.
    void setCommPort(qint16 port);
    qint16 CommPort() const;

    // True opens, false closes. An open that fails leaves the control closed; openError() and
    // openErrorText() (Arabic, naming the port and its device) then say why. Never blocks and
    // never throws. Opening an open port or closing a closed one does nothing.
    void setPortOpen(bool open);
    bool PortOpen() const;
    OpenError openError() const;
    QString openErrorText() const;

    // The kind of device the last open reached for (also when it failed).
    DeviceKind deviceKind() const;
    // The device the settings named at the last open (also when it failed; empty when they could
    // not be read).
    const QString& device() const { return m_device; }
    // What the open device has to tell the user (Arabic; see SerialBackend::note()).
    QString deviceNote() const;

    // At once on an open port; the read gives the level last set.
    void setDTREnable(bool level);
    bool DTREnable() const;
    void setRTSEnable(bool level);
    bool RTSEnable() const;

    // False while the port is closed.
    bool CDHolding() const;
    bool CTSHolding() const;

    // Each byte goes out at once; the caller does not wait for it to be sent. Dropped while the
    // port is closed.
    void setOutput(const QByteArray& data);
    // Every byte received since the last read, taken out of the buffer (empty while closed).
    QByteArray Input();

    // The device of port n as the settings name it: a path, or "virtual[:options]". Empty for a
    // port number below 1. May throw AppError when the settings store is damaged.
    static QString deviceFor(qint16 port);
    // A port number kept as text (PortNumber): its numeric value rounded to a whole number,
    // 0 (no port) when that is not between 1 and 32767.
    static qint16 portNumberOf(const QString& text);
    static QString portName(qint16 port);

Q_SIGNALS:
    // A status line (carrier detect or CTS) of the open port changed. Raised from the event
    // loop, never inside a call of the control, and only while the port is still open.
    void OnComm();

private:
    void linesChanged();
    void lost();
    void fail(OpenError error, const QString& text);

    std::unique_ptr<SerialBackend> m_backend;
    qint16 m_port = 1;
    DeviceKind m_kind = DeviceKind::Port;
    QString m_device;
    bool m_dtr = false;
    bool m_rts = false;
    OpenError m_openError = OpenError::None;
    QString m_openErrorText;
    // Counts the opens, so a notice queued for an earlier open is not delivered to a later one.
    quint64 m_session = 0;
    quint64 m_noticeQueuedFor = 0;
};
