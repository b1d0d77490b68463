#include "engine/SerialPortBackend.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {
// Devices open in this process. The lock file of QSerialPort covers other processes, but the
// superuser is not kept out by it, nor by the exclusive-mode flag of the terminal.
QSet<QString>& claimedDevices()
{
    static QSet<QString> devices;
    return devices;
}

QString claimName(const QString& device)
{
    const QString canonical = QFileInfo(device).canonicalFilePath();
    return canonical.isEmpty() ? device : canonical;
}
} // namespace

SerialPortBackend::SerialPortBackend(qint16 port, const QString& device)
    : m_port(port)
    , m_device(device)
{
    m_poll.setObjectName(QStringLiteral("SerialLinePoll"));
    QObject::connect(&m_poll, &IntervalTimer::timeout, &m_poll, [this] { checkLines(); });
    QObject::connect(&m_watcher, &ModemLineWatcher::linesMayHaveChanged, &m_watcher, [this] { checkLines(); });
    QObject::connect(&m_watcher, &ModemLineWatcher::cannotWait, &m_watcher, [this] {
        m_watcher.stop();
        if (m_serial.isOpen() && m_hasLines)
            m_poll.setInterval(PollMilliseconds);
    });
    QObject::connect(&m_serial, &QSerialPort::errorOccurred, &m_serial,
                     [this](QSerialPort::SerialPortError error) { onError(error); });
}

SerialPortBackend::~SerialPortBackend()
{
    close();
}

SerialBackend::OpenResult SerialPortBackend::open()
{
    const QString port = SerialLine::portName(m_port);
    if (!QFileInfo::exists(m_device)) {
        return { SerialLine::OpenError::NotFound,
                 QStringLiteral("المنفذ %1 غير موجود على هذا الجهاز (%2)").arg(port, m_device) };
    }
    const QString claim = claimName(m_device);
    if (claimedDevices().contains(claim)) {
        return { SerialLine::OpenError::Busy,
                 QStringLiteral("المنفذ %1 مستعمل حاليا ولا يمكن فتحه (%2)").arg(port, m_device) };
    }

    m_serial.setPortName(m_device);
    // 56000 is not a POSIX rate; QSerialPort sets it as a custom rate, which a pseudo-terminal
    // (no wire, no rate) may refuse on some kernels. It carries the characters all the same.
    m_serial.setBaudRate(isPseudoTerminal(m_device) ? PseudoTerminalBaudRate : BaudRate);
    m_serial.setDataBits(QSerialPort::Data8);
    m_serial.setParity(QSerialPort::NoParity);
    m_serial.setStopBits(QSerialPort::OneStop);
    m_serial.setFlowControl(QSerialPort::NoFlowControl);
    m_serial.setReadBufferSize(ReadBufferSize);
    if (!m_serial.open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError error = m_serial.error();
        const QString reason = m_serial.errorString();
        m_serial.clearError();
        switch (error) {
        case QSerialPort::DeviceNotFoundError:
            return { SerialLine::OpenError::NotFound,
                     QStringLiteral("المنفذ %1 غير موجود على هذا الجهاز (%2)").arg(port, m_device) };
        case QSerialPort::PermissionError:
            // Taken by another program when we could open it ourselves; otherwise no right.
            if (::access(QFile::encodeName(m_device).constData(), R_OK | W_OK) == 0) {
                return { SerialLine::OpenError::Busy,
                         QStringLiteral("المنفذ %1 مستعمل من قبل برنامج آخر (%2)").arg(port, m_device) };
            }
            return { SerialLine::OpenError::Denied,
                     QStringLiteral("لا توجد صلاحية لفتح المنفذ %1 (%2)، أضف المستخدم إلى مجموعة dialout")
                         .arg(port, m_device) };
        default:
            return { SerialLine::OpenError::Other,
                     QStringLiteral("تعذر فتح المنفذ %1 (%2): %3").arg(port, m_device, reason) };
        }
    }
    m_claim = claim;
    claimedDevices().insert(m_claim);
    m_hasLines = true;
    const QSerialPort::PinoutSignals lines = readLines();
    m_cd = lines.testFlag(QSerialPort::DataCarrierDetectSignal);
    m_cts = lines.testFlag(QSerialPort::ClearToSendSignal);
    if (m_hasLines)
        m_watcher.start(m_serial.handle());
    return {};
}

void SerialPortBackend::close()
{
    // The watch thread lets go of the device before it closes.
    m_watcher.stop();
    m_poll.setInterval(0);
    if (m_serial.isOpen())
        m_serial.close();
    m_serial.clearError();
    if (!m_claim.isEmpty()) {
        claimedDevices().remove(m_claim);
        m_claim.clear();
    }
}

bool SerialPortBackend::isOpen() const
{
    return m_serial.isOpen();
}

void SerialPortBackend::setDtr(bool level)
{
    if (!m_serial.isOpen())
        return;
    // A pseudo-terminal has no modem lines; the refusal is of no consequence.
    m_serial.setDataTerminalReady(level);
    m_serial.clearError();
}

void SerialPortBackend::setRts(bool level)
{
    if (!m_serial.isOpen())
        return;
    m_serial.setRequestToSend(level);
    m_serial.clearError();
}

bool SerialPortBackend::cd() const
{
    return readLines().testFlag(QSerialPort::DataCarrierDetectSignal);
}

bool SerialPortBackend::cts() const
{
    return readLines().testFlag(QSerialPort::ClearToSendSignal);
}

void SerialPortBackend::write(const QByteArray& data)
{
    if (!m_serial.isOpen())
        return;
    m_serial.write(data);
    // Hands the bytes to the driver now, as far as it takes them without waiting.
    m_serial.flush();
}

QByteArray SerialPortBackend::readAll()
{
    if (!m_serial.isOpen())
        return QByteArray();
    // Takes in what the driver holds by now, without waiting for more.
    m_serial.waitForReadyRead(0);
    if (m_serial.error() == QSerialPort::TimeoutError)
        m_serial.clearError();
    return m_serial.readAll();
}

bool SerialPortBackend::isPseudoTerminal(const QString& device)
{
    struct stat info;
    if (::stat(QFile::encodeName(device).constData(), &info) != 0 || !S_ISCHR(info.st_mode))
        return false;
    const unsigned int kind = major(info.st_rdev);
    // Unix 98 pseudo-terminal slaves, and the old BSD-style ones.
    return (kind >= 136 && kind <= 143) || kind == 3;
}

QSerialPort::PinoutSignals SerialPortBackend::readLines() const
{
    if (!m_serial.isOpen() || !m_hasLines)
        return QSerialPort::NoSignal;
    m_serial.clearError();
    const QSerialPort::PinoutSignals lines = m_serial.pinoutSignals();
    const QSerialPort::SerialPortError error = m_serial.error();
    if (error == QSerialPort::NoError)
        return lines;
    if (error != QSerialPort::ResourceError) {
        // The device cannot report its lines (a pseudo-terminal): they read as not asserted.
        m_hasLines = false;
        m_serial.clearError();
    }
    return QSerialPort::NoSignal;
}

void SerialPortBackend::checkLines()
{
    const QSerialPort::PinoutSignals lines = readLines();
    if (!m_hasLines) {
        m_watcher.stop();
        m_poll.setInterval(0);
    }
    const bool cdNow = lines.testFlag(QSerialPort::DataCarrierDetectSignal);
    const bool ctsNow = lines.testFlag(QSerialPort::ClearToSendSignal);
    if (cdNow == m_cd && ctsNow == m_cts)
        return;
    m_cd = cdNow;
    m_cts = ctsNow;
    notifyLinesChanged();
}

void SerialPortBackend::onError(QSerialPort::SerialPortError error)
{
    if (error != QSerialPort::ResourceError || !m_serial.isOpen())
        return;
    // The device went away (an adapter pulled out). Closed from the event loop, not inside the
    // QSerialPort call that found it.
    QMetaObject::invokeMethod(
        &m_serial,
        [this] {
            if (!m_serial.isOpen())
                return;
            close();
            notifyLost();
        },
        Qt::QueuedConnection);
}
