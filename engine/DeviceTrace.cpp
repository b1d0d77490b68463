/*
 * Appends time-stamped lines to a trace file, flushing after each; while no file is open, event()
 * and byte() write nothing.
 */
#include "engine/DeviceTrace.h"

#include "schedule/Clock.h"

bool DeviceTrace::open(const QString& path)
{
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

void DeviceTrace::close()
{
    if (m_file.isOpen())
        m_file.close();
}

void DeviceTrace::event(const QString& text)
{
    if (!m_file.isOpen())
        return;
    const QString stamp = Clock::currentDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    m_file.write((stamp + QLatin1Char(' ') + text + QLatin1Char('\n')).toUtf8());
    m_file.flush();
}

void DeviceTrace::byte(const char* direction, char value)
{
    // The cast keeps bytes from 0x80 up from counting as negative; 'Z' is written as 5a.
    event(
        QStringLiteral("%1 %2").arg(QLatin1String(direction)).arg(static_cast<uchar>(value), 2, 16, QLatin1Char('0')));
}
