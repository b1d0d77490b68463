#pragma once

#include "engine/DeviceTrace.h"
#include "engine/SerialBackend.h"

#include <QByteArray>
#include <QString>

// What the built-in bell devices share: the lines as the device sees them, each change traced;
// the answer to the link test's probe; and the ring start. The first start character "0" after a
// ring-start DTR pulse (DTR raised, then lowered) asks the device to start a ring, and CTS is
// asserted once it has; raising DTR ends the ring and drops CTS. Only changes of a line are
// trace events. Every line counts as low before "open" and after "close".
class BuiltInBellDevice : public SerialBackend
{
public:
    static constexpr int InputBufferSize = 1024;

    bool isOpen() const override { return m_open; }
    // Each device's destructor closes it (the hooks below are its own).
    void close() override;

    void setDtr(bool level) override;
    void setRts(bool level) override;
    bool cd() const override { return m_cd; }
    bool cts() const override { return m_cts; }

    void write(const QByteArray& data) override;
    QByteArray readAll() override;

    bool dtr() const { return m_dtr; }
    bool rts() const { return m_rts; }

protected:
    // During the device's open: the trace file (false: the reason in traceError()).
    bool openTrace(const QString& path);
    QString traceError() const { return m_trace.errorString(); }
    // The end of the device's open: "open" traced, carrier detect set to `cd`.
    void opened(bool cd);

    void setCd(bool level);
    void setCts(bool level);
    void trace(const QString& event);

    // The answer to one probe character (empty: none).
    virtual QByteArray probeAnswer() const = 0;
    // A start character after the pulse; true when the ring has started (CTS follows).
    virtual bool startCharacter() = 0;
    // The pulse has ended: start characters count from here.
    virtual void armed() { }
    // DTR raised: the ring, or a start not confirmed yet, ends; CTS drops next.
    virtual void ringEnded() { }
    // At close, before the lines go low.
    virtual void closing() { }

private:
    DeviceTrace m_trace;
    bool m_open = false;
    bool m_dtr = false;
    bool m_rts = false;
    bool m_cd = false;
    bool m_cts = false;
    // A ring-start pulse has been seen and the ring not started for it yet.
    bool m_armed = false;
    QByteArray m_input;
};
