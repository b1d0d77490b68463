/*
 * Plays the device's end of a serial line in software: written bytes and the DTR level come in,
 * and answers, CD and CTS go back. DTR going low arms the device, the next "0" that
 * startCharacter() accepts raises CTS, and DTR going high ends the ring. setDtr(), setRts() and
 * write() do nothing until opened() has run.
 */
#include "engine/BuiltInBellDevice.h"

#include "engine/LinkTest.h"

void BuiltInBellDevice::close()
{
    if (!m_open)
        return;
    // The hook and the trace line come while the device still counts as open. The lines then drop
    // without trace events or notifyLinesChanged().
    closing();
    trace(QStringLiteral("close"));
    m_open = false;
    m_dtr = m_rts = m_cd = m_cts = m_armed = false;
    m_input.clear();
    m_trace.close();
}

bool BuiltInBellDevice::openTrace(const QString& path)
{
    return path.isEmpty() || m_trace.open(path);
}

void BuiltInBellDevice::opened(bool cd)
{
    m_open = true;
    trace(QStringLiteral("open"));
    setCd(cd);
}

void BuiltInBellDevice::setDtr(bool level)
{
    if (!m_open || level == m_dtr)
        return;
    m_dtr = level;
    trace(level ? QStringLiteral("DTR 1") : QStringLiteral("DTR 0"));
    m_armed = !level;
    if (level) {
        // The ring ends before CTS drops, so whoever is told of the change finds it over.
        ringEnded();
        setCts(false);
    } else {
        armed();
    }
}

void BuiltInBellDevice::setRts(bool level)
{
    if (!m_open || level == m_rts)
        return;
    m_rts = level;
    trace(level ? QStringLiteral("RTS 1") : QStringLiteral("RTS 0"));
}

void BuiltInBellDevice::write(const QByteArray& data)
{
    if (!m_open)
        return;
    for (const char byte : data) {
        m_trace.byte("TX", byte);
        if (byte == LinkTest::ProbeChar) {
            const QByteArray answer = probeAnswer();
            for (const char answered : answer) {
                if (m_input.size() >= InputBufferSize)
                    break;
                m_input.append(answered);
                m_trace.byte("RX", answered);
            }
        } else if (byte == '0' && m_armed && startCharacter()) {
            // Further "0" characters start nothing until the next pulse. A refused start stays
            // armed, and the next "0" tries again.
            m_armed = false;
            setCts(true);
        }
    }
}

QByteArray BuiltInBellDevice::readAll()
{
    QByteArray data;
    data.swap(m_input);
    return data;
}

void BuiltInBellDevice::setCd(bool level)
{
    if (level == m_cd)
        return;
    m_cd = level;
    trace(level ? QStringLiteral("CD 1") : QStringLiteral("CD 0"));
    notifyLinesChanged();
}

void BuiltInBellDevice::setCts(bool level)
{
    if (level == m_cts)
        return;
    m_cts = level;
    trace(level ? QStringLiteral("CTS 1") : QStringLiteral("CTS 0"));
    notifyLinesChanged();
}

void BuiltInBellDevice::trace(const QString& event)
{
    m_trace.event(event);
}
