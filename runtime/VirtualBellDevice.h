#pragma once

#include "runtime/DeviceTrace.h"
#include "runtime/SerialBackend.h"

#include <QByteArray>
#include <QString>

// The built-in stand-in for the bell device, selected by the port setting "virtual[:options]".
// It answers the link test's probe, asserts carrier detect while its supply is on, and asserts
// CTS on the first start character "0" after a ring-start DTR pulse (DTR raised, then lowered),
// dropping it when DTR is raised. Options, comma-separated:
//   answer=C        answer the probe with C (several characters: all of them, in order)
//   answer=none     stay silent
//   supply=off|on   carrier detect not asserted / asserted (on by default)
//   cts=never       never assert CTS
//   cts=after:N     assert CTS on the Nth start character after the pulse (N >= 1)
//   trace=PATH      append one line per event to PATH: "YYYY-MM-DDTHH:MM:SS.mmm EVENT" in local
//                   time; events open, close, DTR 1/0, RTS 1/0, CTS 1/0, CD 1/0, TX hh (a byte
//                   written by the program), RX hh (a byte answered), hh in lower-case hex.
// Only changes of a line are events. Every line counts as low before "open" and after "close".
class VirtualBellDevice : public SerialBackend
{
public:
    struct Options
    {
        QByteArray answer; // empty: the device stays silent
        bool supply = true;
        int ctsAfter = 1; // 0: never
        QString tracePath;
    };

    static const QString Name;
    static constexpr int InputBufferSize = 1024;

    // Whether a port setting names the virtual device, and the options it gives.
    static bool isVirtual(const QString& device);
    static QString optionText(const QString& device);
    // False with an Arabic reason when a word or value is not understood.
    static bool parseOptions(const QString& text, Options* options, QString* problem);
    static Options defaultOptions();

    VirtualBellDevice(qint16 port, const QString& optionText);
    ~VirtualBellDevice() override;

    OpenResult open() override;
    void close() override;
    bool isOpen() const override { return m_open; }

    void setDtr(bool level) override;
    void setRts(bool level) override;
    bool cd() const override { return m_cd; }
    bool cts() const override { return m_cts; }

    void write(const QByteArray& data) override;
    QByteArray readAll() override;

    SerialLine::DeviceKind kind() const override { return SerialLine::DeviceKind::Virtual; }

    const Options& options() const { return m_options; }
    bool dtr() const { return m_dtr; }
    bool rts() const { return m_rts; }

    // The device open on port n in this process, or nullptr.
    static VirtualBellDevice* openOn(qint16 port);
    // Switches the supply of port n's device on or off by hand, as if its adapter were plugged
    // in or pulled out: carrier detect follows at once on an open port, and the switch holds
    // for later opens of the port (over the supply option) until forgetSupplySwitches().
    static void setSupply(qint16 port, bool on);
    static void forgetSupplySwitches();

private:
    void setCd(bool level);
    void setCts(bool level);
    void trace(const QString& event);

    qint16 m_port;
    QString m_optionText;
    Options m_options;
    DeviceTrace m_trace;
    bool m_open = false;
    bool m_dtr = false;
    bool m_rts = false;
    bool m_cd = false;
    bool m_cts = false;
    // A ring-start pulse has been seen and CTS not asserted for it yet.
    bool m_armed = false;
    int m_startCharacters = 0;
    QByteArray m_input;
};
