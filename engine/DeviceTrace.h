#pragma once

#include <QFile>
#include <QString>

// The trace file of a built-in bell device: one line per event, "YYYY-MM-DDTHH:MM:SS.mmm EVENT"
// in local time on the program's clock, appended and flushed at once (benchmarks read it while
// the program runs).
class DeviceTrace
{
public:
    // Nothing is written until open() succeeds. False with the reason in errorString().
    bool open(const QString& path);
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    QString errorString() const { return m_file.errorString(); }

    void event(const QString& text);
    // "TX hh" or "RX hh": one byte in lower-case hex.
    void byte(const char* direction, char value);

private:
    QFile m_file;
};
