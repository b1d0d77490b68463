#pragma once

#include "engine/SerialLine.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>

// What a serial control needs from the thing at the other end of its port: a real serial
// device or one of the built-in bell devices (virtual, sound). One backend object lives for one open of a port.
class SerialBackend
{
public:
    struct OpenResult
    {
        SerialLine::OpenError error = SerialLine::OpenError::None;
        QString text;
        bool ok() const { return error == SerialLine::OpenError::None; }
    };

    virtual ~SerialBackend() = default;

    // Never blocks. On failure the backend stays closed.
    virtual OpenResult open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual void setDtr(bool level) = 0;
    virtual void setRts(bool level) = 0;
    virtual bool cd() const = 0;
    virtual bool cts() const = 0;

    virtual void write(const QByteArray& data) = 0;
    // Everything received and not read yet, taken out of the buffer.
    virtual QByteArray readAll() = 0;

    virtual SerialLine::DeviceKind kind() const { return SerialLine::DeviceKind::Port; }
    // What the device has to tell the user beside its lines (Arabic), e.g. that its sound file
    // could not be used; empty when nothing.
    virtual QString note() const { return QString(); }

    // `linesChanged` runs when carrier detect or CTS changes; `lost` when the device goes away
    // while open (a USB adapter pulled out). Either may run inside a call of the control.
    void setHandlers(std::function<void()> linesChanged, std::function<void()> lost)
    {
        m_linesChanged = std::move(linesChanged);
        m_lost = std::move(lost);
    }

protected:
    void notifyLinesChanged() const
    {
        if (m_linesChanged)
            m_linesChanged();
    }
    void notifyLost() const
    {
        if (m_lost)
            m_lost();
    }

private:
    std::function<void()> m_linesChanged;
    std::function<void()> m_lost;
};
