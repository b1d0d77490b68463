/*
 * Simulates the bell device inside the process, with line levels and pending answers held in
 * members. open() lists the device under its port, so a second open on that port is refused as
 * busy, and close() takes it off. A DTR pulse arms the device, write() counts start characters
 * while it is armed and then raises CTS, and the next raise of DTR drops it. setSupply() reaches
 * an open device through the same list and moves its CD.
 */
#include "runtime/VirtualBellDevice.h"

#include "runtime/LinkTest.h"
#include "schedule/Clock.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace {
// One entry per open port, added by open() and removed by close(). The pointers are not owned; the
// destructor calls close(), so a destroyed device does not stay listed.
QHash<qint16, VirtualBellDevice*>& openDevices()
{
    static QHash<qint16, VirtualBellDevice*> devices;
    return devices;
}

// Supply levels set by hand, kept apart from the devices so that they outlast a close and can be
// set before an open.
QHash<qint16, bool>& supplySwitches()
{
    static QHash<qint16, bool> switches;
    return switches;
}

QString badValue(const QString& word, const QString& value)
{
    return QStringLiteral("قيمة غير صالحة للخيار %1: \"%2\"").arg(word, value);
}
} // namespace

const QString VirtualBellDevice::Name = QStringLiteral("virtual");

bool VirtualBellDevice::isVirtual(const QString& device)
{
    // The colon is required, so "virtual2" is not taken for this device.
    return device == Name || device.startsWith(Name + QLatin1Char(':'));
}

QString VirtualBellDevice::optionText(const QString& device)
{
    // "virtual:answer=none" loses its first 8 characters and gives "answer=none". For plain
    // "virtual" the position is past the end, which gives an empty text and so the defaults.
    return isVirtual(device) ? device.mid(Name.size() + 1) : QString();
}

VirtualBellDevice::Options VirtualBellDevice::defaultOptions()
{
    Options options;
    options.answer = QByteArray(1, LinkTest::AnswerChar);
    return options;
}

bool VirtualBellDevice::parseOptions(const QString& text, Options* options, QString* problem)
{
    // Starts from the defaults, so words left out keep them, and is copied to *options only when
    // every item was understood.
    Options result = defaultOptions();
    const QStringList items = text.split(QLatin1Char(','));
    for (const QString& raw : items) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        // Only the first '=' divides, so a value may contain more of them. It cannot contain a
        // comma, which ends the item.
        const int equals = item.indexOf(QLatin1Char('='));
        const QString word = equals < 0 ? item : item.left(equals).trimmed();
        const QString value = equals < 0 ? QString() : item.mid(equals + 1).trimmed();
        if (equals < 0
            && (word == QLatin1String("answer") || word == QLatin1String("supply") || word == QLatin1String("cts")
                || word == QLatin1String("trace"))) {
            *problem = QStringLiteral("الخيار %1 يحتاج إلى قيمة بعد =").arg(word);
            return false;
        }
        if (word == QLatin1String("answer")) {
            if (value.isEmpty()) {
                *problem = badValue(word, value);
                return false;
            }
            // An empty array makes write() add nothing for a probe. Other text becomes its UTF-8
            // bytes, so one non-ASCII letter gives several.
            result.answer = value == QLatin1String("none") ? QByteArray() : value.toUtf8();
        } else if (word == QLatin1String("supply")) {
            if (value != QLatin1String("on") && value != QLatin1String("off")) {
                *problem = badValue(word, value);
                return false;
            }
            result.supply = value == QLatin1String("on");
        } else if (word == QLatin1String("cts")) {
            const QString prefix = QStringLiteral("after:");
            bool ok = false;
            if (value == QLatin1String("never")) {
                result.ctsAfter = 0;
            } else if (value.startsWith(prefix)) {
                // "after:3" gives 3. "after:+3" gets through toInt() but fails the digit test, and
                // "after:" fails in toInt() itself.
                const QString digits = value.mid(prefix.size());
                const int n = digits.toInt(&ok);
                // Digits only: no sign, no blanks, at least 1.
                ok = ok && n >= 1 && std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c.isDigit(); });
                if (!ok) {
                    *problem = badValue(word, value);
                    return false;
                }
                result.ctsAfter = n;
            } else {
                *problem = badValue(word, value);
                return false;
            }
        } else if (word == QLatin1String("trace")) {
            if (value.isEmpty()) {
                *problem = badValue(word, value);
                return false;
            }
            result.tracePath = value;
        } else {
            *problem = QStringLiteral("خيار غير معروف: \"%1\"").arg(item);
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
    if (!m_options.tracePath.isEmpty()) {
        m_trace.setFileName(m_options.tracePath);
        if (!m_trace.open(QIODevice::WriteOnly | QIODevice::Append)) {
            return { SerialLine::OpenError::Other,
                     QStringLiteral("تعذر فتح ملف التتبع %1 للجهاز الافتراضي على المنفذ %2: %3")
                         .arg(m_options.tracePath, port, m_trace.errorString()) };
        }
    }
    // Listed only after the steps that can refuse, so a failed open() leaves no entry and the port
    // stays free.
    openDevices().insert(m_port, this);
    m_open = true;
    trace(QStringLiteral("open"));
    // A level set by hand wins over the supply option. This follows the "open" event, so CD 1
    // comes after it in the trace.
    setCd(supplySwitches().value(m_port, m_options.supply));
    return {};
}

void VirtualBellDevice::close()
{
    if (!m_open)
        return;
    trace(QStringLiteral("close"));
    m_open = false;
    // Back to the low lines of a new device, with no CD or CTS event and no notification.
    m_dtr = m_rts = m_cd = m_cts = m_armed = false;
    m_startCharacters = 0;
    m_input.clear();
    if (m_trace.isOpen())
        m_trace.close();
    if (openDevices().value(m_port) == this)
        openDevices().remove(m_port);
}

void VirtualBellDevice::setDtr(bool level)
{
    if (!m_open || level == m_dtr)
        return;
    m_dtr = level;
    trace(level ? QStringLiteral("DTR 1") : QStringLiteral("DTR 0"));
    if (level) {
        // Raising DTR ends a ring, or a ring start not confirmed yet.
        m_armed = false;
        setCts(false);
    } else {
        // The end of the ring-start pulse: start characters count from here.
        m_armed = true;
        m_startCharacters = 0;
    }
}

void VirtualBellDevice::setRts(bool level)
{
    if (!m_open || level == m_rts)
        return;
    m_rts = level;
    trace(level ? QStringLiteral("RTS 1") : QStringLiteral("RTS 0"));
}

void VirtualBellDevice::write(const QByteArray& data)
{
    if (!m_open)
        return;
    for (const char byte : data) {
        traceByte("TX", byte);
        if (byte == LinkTest::ProbeChar) {
            for (const char answer : std::as_const(m_options.answer)) {
                // A full buffer drops the rest of the answer, and the dropped characters are not
                // traced as RX.
                if (m_input.size() >= InputBufferSize)
                    break;
                m_input.append(answer);
                traceByte("RX", answer);
            }
        } else if (byte == '0' && m_armed && m_options.ctsAfter > 0) {
            // With cts=after:3 the first two characters only count and the third raises CTS; later
            // ones are ignored until the next pulse.
            if (++m_startCharacters >= m_options.ctsAfter) {
                m_armed = false;
                setCts(true);
            }
        }
    }
}

QByteArray VirtualBellDevice::readAll()
{
    QByteArray data;
    data.swap(m_input);
    return data;
}

VirtualBellDevice* VirtualBellDevice::openOn(qint16 port)
{
    // The pointer is good only until that device is closed or destroyed.
    return openDevices().value(port, nullptr);
}

void VirtualBellDevice::setSupply(qint16 port, bool on)
{
    // Stored even when no device is open, so that the next open() on the port finds it.
    supplySwitches().insert(port, on);
    if (VirtualBellDevice* device = openOn(port))
        device->setCd(on);
}

void VirtualBellDevice::forgetSupplySwitches()
{
    // A device already open keeps its present CD level; the supply option counts again from the
    // next open.
    supplySwitches().clear();
}

void VirtualBellDevice::setCd(bool level)
{
    if (level == m_cd)
        return;
    m_cd = level;
    trace(level ? QStringLiteral("CD 1") : QStringLiteral("CD 0"));
    notifyLinesChanged();
}

void VirtualBellDevice::setCts(bool level)
{
    if (level == m_cts)
        return;
    m_cts = level;
    trace(level ? QStringLiteral("CTS 1") : QStringLiteral("CTS 0"));
    notifyLinesChanged();
}

void VirtualBellDevice::trace(const QString& event)
{
    if (!m_trace.isOpen())
        return;
    const QString stamp = Clock::currentDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    m_trace.write((stamp + QLatin1Char(' ') + event + QLatin1Char('\n')).toUtf8());
    // Benchmarks read the trace while the program runs.
    m_trace.flush();
}

void VirtualBellDevice::traceByte(const char* direction, char byte)
{
    // The cast keeps a byte of 80 hex or more from turning negative where char is signed. Two
    // digits with a leading zero: '0' is traced as "TX 30", a line feed as "TX 0a".
    trace(QStringLiteral("%1 %2").arg(QLatin1String(direction)).arg(static_cast<uchar>(byte), 2, 16, QLatin1Char('0')));
}
