/*
 * Carries out the window's serial control by passing its calls to a backend object made for one
 * open. setPortOpen() finds the device of the port, picks the backend class from the device text
 * and keeps the backend only if it opens; the line and data calls reach it only while PortOpen()
 * is true. News from the backend comes back through linesChanged() and lost(), which leave the
 * work to the event loop. m_session changes with each successful open and each close of a backend,
 * so queued work can tell whether its own backend is still the current one.
 */
#include "engine/SerialLine.h"

#include "engine/SerialBackend.h"
#include "engine/SerialPortBackend.h"
#include "engine/SoundBellDevice.h"
#include "engine/VirtualBellDevice.h"
#include "schedule/AppError.h"
#include "settings/NumericText.h"
#include "settings/Settings.h"

#include <cmath>

SerialLine::SerialLine(QObject* parent)
    : QObject(parent)
{
}

SerialLine::~SerialLine()
{
    // Notices still queued need no care here: they were posted to this object, and Qt drops them
    // with it.
    if (m_backend)
        m_backend->close();
}

void SerialLine::setCommPort(qint16 port)
{
    m_port = port;
}

qint16 SerialLine::CommPort() const
{
    return m_port;
}

void SerialLine::setPortOpen(bool open)
{
    if (!open) {
        if (m_backend) {
            // A notice queued before the close carries the old number and is dropped: queued under
            // 3, it finds 4 here.
            ++m_session;
            m_backend->close();
            m_backend.reset();
        }
        return;
    }
    if (PortOpen())
        return;
    // A backend whose device went away while open is only a husk now.
    m_backend.reset();
    m_openError = OpenError::None;
    m_openErrorText.clear();
    // Stays Port when the open fails before a backend is made, at the settings or at the port
    // number.
    m_kind = DeviceKind::Port;

    QString device;
    m_device.clear();
    try {
        device = deviceFor(m_port);
        m_device = device;
    } catch (const AppError& error) {
        fail(OpenError::Other,
             QStringLiteral("تعذر قراءة إعداد المنفذ %1 من الإعدادات: %2").arg(portName(m_port), error.description()));
        return;
    }
    // Only a port below 1 gets here, since deviceFor() falls back to a /dev/ttyS path when the
    // setting is empty.
    if (device.isEmpty()) {
        fail(OpenError::NotFound, QStringLiteral("رقم المنفذ غير صالح (%1)، اختر منفذا من الخيارات").arg(m_port));
        return;
    }

    // Held locally until the open succeeds, so a failed one is destroyed on return and m_backend
    // stays null.
    std::unique_ptr<SerialBackend> backend;
    if (VirtualBellDevice::isVirtual(device))
        backend = std::make_unique<VirtualBellDevice>(m_port, VirtualBellDevice::optionText(device));
    else if (SoundBellDevice::isSound(device))
        backend = std::make_unique<SoundBellDevice>(m_port, SoundBellDevice::optionText(device));
    else
        backend = std::make_unique<SerialPortBackend>(m_port, device);
    m_kind = backend->kind();
    const SerialBackend::OpenResult result = backend->open();
    if (!result.ok()) {
        fail(result.error, result.text);
        return;
    }
    m_backend = std::move(backend);
    ++m_session;
    // Set after the open, so a line change inside open() raises no notice, and before the levels,
    // so a change the device makes in answer to DTR or RTS does.
    m_backend->setHandlers([this] { linesChanged(); }, [this] { lost(); });
    // Linux raises both lines when a port opens; the control's own levels apply instead.
    m_backend->setDtr(m_dtr);
    m_backend->setRts(m_rts);
}

bool SerialLine::PortOpen() const
{
    return m_backend && m_backend->isOpen();
}

SerialLine::OpenError SerialLine::openError() const
{
    return m_openError;
}

QString SerialLine::openErrorText() const
{
    return m_openErrorText;
}

SerialLine::DeviceKind SerialLine::deviceKind() const
{
    return m_kind;
}

QString SerialLine::deviceNote() const
{
    return PortOpen() ? m_backend->note() : QString();
}

void SerialLine::setDTREnable(bool level)
{
    m_dtr = level;
    if (PortOpen())
        m_backend->setDtr(level);
}

bool SerialLine::DTREnable() const
{
    return m_dtr;
}

void SerialLine::setRTSEnable(bool level)
{
    m_rts = level;
    if (PortOpen())
        m_backend->setRts(level);
}

bool SerialLine::RTSEnable() const
{
    return m_rts;
}

bool SerialLine::CDHolding() const
{
    return PortOpen() && m_backend->cd();
}

bool SerialLine::CTSHolding() const
{
    return PortOpen() && m_backend->cts();
}

void SerialLine::setOutput(const QByteArray& data)
{
    if (PortOpen() && !data.isEmpty())
        m_backend->write(data);
}

QByteArray SerialLine::Input()
{
    return PortOpen() ? m_backend->readAll() : QByteArray();
}

QString SerialLine::deviceFor(qint16 port)
{
    if (port < 1)
        return QString();
    const QString configured = Settings::portDevice(portName(port));
    if (!configured.isEmpty())
        return configured;
    // COM1 is /dev/ttyS0 and COM3 is /dev/ttyS2.
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

qint16 SerialLine::portNumberOf(const QString& text)
{
    const double number = std::nearbyint(NumericText::value(text));
    // Written as a negation so that NaN, which fails both comparisons, also gives 0. The upper
    // bound is the largest qint16, so the cast below cannot overflow.
    if (!(number >= 1 && number <= 32767))
        return 0;
    return static_cast<qint16>(number);
}

QString SerialLine::portName(qint16 port)
{
    return QStringLiteral("COM%1").arg(port);
}

void SerialLine::fail(OpenError error, const QString& text)
{
    m_openError = error;
    m_openErrorText = text;
}

void SerialLine::linesChanged()
{
    // Like the control's event, the notice comes from the event loop: a handler that reopens
    // the port must not run inside the call that changed a line. One notice covers a burst.
    if (m_noticeQueuedFor == m_session)
        return;
    // 0 means that nothing is queued. It is no session's number here, because the first open
    // raises m_session to 1 before it sets the handlers.
    m_noticeQueuedFor = m_session;
    const quint64 session = m_session;
    QMetaObject::invokeMethod(
        this,
        [this, session] {
            // Cleared before the signal, so a line change caused by a slot of OnComm can queue a
            // notice of its own. A number left by a later session is not touched.
            if (m_noticeQueuedFor == session)
                m_noticeQueuedFor = 0;
            // A close or a new open since then makes the notice stale.
            if (session == m_session)
                Q_EMIT OnComm();
        },
        Qt::QueuedConnection);
}

void SerialLine::lost()
{
    // Carrier detect now reads false: the watch must hear of it, though the port is closed.
    linesChanged();
    const quint64 session = m_session;
    // Queued because the backend is still running the call that led here and must not be destroyed
    // under it. By the time this runs the port may have been opened again, so only a closed
    // backend of the same session is dropped.
    QMetaObject::invokeMethod(
        this,
        [this, session] {
            if (session == m_session && m_backend && !m_backend->isOpen())
                m_backend.reset();
        },
        Qt::QueuedConnection);
}
