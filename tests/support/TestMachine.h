#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A machine of a test's own: the settings folder, the autostart folder and the program folder
// with its timetable are temporary folders, so no test touches the real ones.
class TestMachine
{
public:
    TestMachine();
    ~TestMachine();

    QString machineDir() const { return m_root.filePath(QStringLiteral("machine")); }
    QString autostartDir() const { return m_root.filePath(QStringLiteral("autostart")); }
    QString programDir() const { return m_root.filePath(QStringLiteral("program")); }
    QString settingsFile() const { return machineDir() + QStringLiteral("/hklm.reg"); }
    QString databaseFile() const { return programDir() + QStringLiteral("/zvt20.mdb"); }

    // A new timetable file in the program folder (seven tables of placeholder rows).
    void createDatabase() const;
    // Runs SQL on the timetable file, e.g. to put bells into a day.
    void execSql(const QString& statement) const;
    void writeSettingsFile(const QByteArray& content) const;
    QByteArray readFile(const QString& path) const;

    // Names the device of port n ("COMn") in the settings, e.g. "virtual:trace=/tmp/t".
    static void mapPort(qint16 port, const QString& device);
    // The events of a virtual device's trace file, without their times.
    static QStringList traceEvents(const QString& path);

private:
    QTemporaryDir m_root;
};
