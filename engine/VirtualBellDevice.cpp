/*
 * Reads the comma-separated options of a virtual port setting and plays the bell device on that
 * port. open() parses the options, refuses a port that is already held, opens the trace, and then
 * enters the object in a table by port that the whole process shares; closing() takes it out
 * again. A second table keeps the supply switches set by hand apart from the objects, so a switch
 * can be set before a port is opened and outlasts its closing.
 */
#include "engine/VirtualBellDevice.h"

#include "engine/DeviceOptions.h"
#include "engine/LinkTest.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace {
QHash<qint16, VirtualBellDevice*>& openDevices()
{
    // Built at the first call, so it does not depend on the order in which static objects are set
    // up. The pointers are borrowed: an object enters in open() and leaves in closing().
    static QHash<qint16, VirtualBellDevice*> devices;
    return devices;
}

QHash<qint16, bool>& supplySwitches()
{
    // A port has an entry only after setSupply(); without one, open() falls back to the supply
    // option.
    static QHash<qint16, bool> switches;
    return switches;
}
} // namespace

const QString VirtualBellDevice::Name = QStringLiteral("virtual");

bool VirtualBellDevice::isVirtual(const QString& device)
{
    return DeviceOptions::names(device, Name);
}

QString VirtualBellDevice::optionText(const QString& device)
{
    return DeviceOptions::optionText(device, Name);
}

VirtualBellDevice::Options VirtualBellDevice::defaultOptions()
{
    Options options;
    options.answer = QByteArray(1, LinkTest::AnswerChar);
    return options;
}

bool VirtualBellDevice::parseOptions(const QString& text, Options* options, QString* problem)
{
    QList<DeviceOptions::Item> items;
    if (!DeviceOptions::split(
            text,
            { QStringLiteral("answer"), QStringLiteral("supply"), QStringLiteral("cts"), QStringLiteral("trace") },
            &items, problem))
        return false;
    // Filled apart and copied out at the end, so a refused text leaves the caller's options as
    // they were.
    Options result = defaultOptions();
    for (const DeviceOptions::Item& item : std::as_const(items)) {
        const QString& value = item.value;
        if (item.word == QLatin1String("answer")) {
            if (value.isEmpty()) {
                *problem = DeviceOptions::badValue(item);
                return false;
            }
            // An empty answer means silence, so silence has to be spelled "none" and an empty
            // value is refused above.
            result.answer = value == QLatin1String("none") ? QByteArray() : value.toUtf8();
        } else if (item.word == QLatin1String("supply")) {
            if (value != QLatin1String("on") && value != QLatin1String("off")) {
                *problem = DeviceOptions::badValue(item);
                return false;
            }
            result.supply = value == QLatin1String("on");
        } else if (item.word == QLatin1String("cts")) {
            const QString prefix = QStringLiteral("after:");
            if (value == QLatin1String("never")) {
                result.ctsAfter = 0;
                continue;
            }
            // Without the prefix the digits stay empty and toInt() fails, so both "3" and "after:"
            // are refused.
            const QString digits = value.startsWith(prefix) ? value.mid(prefix.size()) : QString();
            bool ok = false;
            // toInt() takes "+3" as 3, which is why the characters are tested as well.
            const int n = digits.toInt(&ok);
            // Digits only: no sign, no blanks, at least 1.
            if (!ok || n < 1 || !std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c.isDigit(); })) {
                *problem = DeviceOptions::badValue(item);
                return false;
            }
            result.ctsAfter = n;
        } else if (item.word == QLatin1String("trace")) {
            if (value.isEmpty()) {
                *problem = DeviceOptions::badValue(item);
                return false;
            }
            result.tracePath = value;
        } else {
            *problem = DeviceOptions::unknownWord(item);
            return false;
        }
    }
    *options = result;
    return true;
}

VirtualBellDevice::VirtualBellDevice(qint16 port, const QString& optionText)
    : m_port(port)
    , m_optionText(optionText)
    , m_options(defaultOptions())
{
}

VirtualBellDevice::~VirtualBellDevice()
{
    // Closed here because a virtual call made from the base class's destructor would no longer
    // reach closing() of this class.
    close();
}

SerialBackend::OpenResult VirtualBellDevice::open()
{
    const QString port = SerialLine::portName(m_port);
    QString problem;
    if (!parseOptions(m_optionText, &m_options, &problem)) {
        return { SerialLine::OpenError::Other,
                 QStringLiteral("إعداد الجهاز الافتراضي على المنفذ %1 غير صحيح: %2").arg(port, problem) };
    }
    if (openDevices().contains(m_port)) {
        return { SerialLine::OpenError::Busy,
                 QStringLiteral("المنفذ %1 مستعمل حاليا ولا يمكن فتحه (%2)").arg(port, Name) };
    }
    if (!openTrace(m_options.tracePath)) {
        return { SerialLine::OpenError::Other,
                 QStringLiteral("تعذر فتح ملف التتبع %1 للجهاز الافتراضي على المنفذ %2: %3")
                     .arg(m_options.tracePath, port, traceError()) };
    }
    // Entered after the checks that can refuse, so a refused open leaves no entry behind.
    openDevices().insert(m_port, this);
    // The option is only the default: with supply=off and an earlier setSupply(port, true), the
    // port opens with the supply on.
    opened(supplySwitches().value(m_port, m_options.supply));
    return {};
}

bool VirtualBellDevice::startCharacter()
{
    // True from the Nth character on: with after:3 the calls give false, false, true, true, until
    // armed() or closing() sets the count back.
    return m_options.ctsAfter > 0 && ++m_startCharacters >= m_options.ctsAfter;
}

void VirtualBellDevice::closing()
{
    m_startCharacters = 0;
    // Only the holder's entry may go: an object refused because the port was busy must not remove
    // the other one's.
    if (openDevices().value(m_port) == this)
        openDevices().remove(m_port);
}

VirtualBellDevice* VirtualBellDevice::openOn(qint16 port)
{
    return openDevices().value(port, nullptr);
}

void VirtualBellDevice::setSupply(qint16 port, bool on)
{
    // Kept even when no device is open on the port, for the next open() to read.
    supplySwitches().insert(port, on);
    if (VirtualBellDevice* device = openOn(port))
        device->setCd(on);
}

void VirtualBellDevice::forgetSupplySwitches()
{
    supplySwitches().clear();
}
