#pragma once

#include "engine/BuiltInBellDevice.h"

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
class VirtualBellDevice : public BuiltInBellDevice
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

    // Whether a port setting names the virtual device, and the options it gives.
    static bool isVirtual(const QString& device);
    static QString optionText(const QString& device);
    // False with an Arabic reason when a word or value is not understood.
    static bool parseOptions(const QString& text, Options* options, QString* problem);
    static Options defaultOptions();

    VirtualBellDevice(qint16 port, const QString& optionText);
    ~VirtualBellDevice() override;

    OpenResult open() override;
    SerialLine::DeviceKind kind() const override { return SerialLine::DeviceKind::Virtual; }

    const Options& options() const { return m_options; }

    // The device open on port n in this process, or nullptr.
    static VirtualBellDevice* openOn(qint16 port);
    // Switches the supply of port n's device on or off by hand, as if its adapter were plugged
    // in or pulled out: carrier detect follows at once on an open port, and the switch holds
    // for later opens of the port (over the supply option) until forgetSupplySwitches().
    static void setSupply(qint16 port, bool on);
    static void forgetSupplySwitches();

protected:
    QByteArray probeAnswer() const override { return m_options.answer; }
    bool startCharacter() override;
    void armed() override { m_startCharacters = 0; }
    void closing() override;

private:
    qint16 m_port;
    QString m_optionText;
    Options m_options;
    int m_startCharacters = 0;
};
