#pragma once

#include <QString>

// A microphone on the test's sound server (tests/support/sound_server.sh), for as long as the
// object lives: one that hears nothing (a null source), or one that hears what is played on the
// server's null sink (a source over its monitor; the monitor itself is no microphone to Qt).
class TestMicrophone
{
public:
    enum class Hears
    {
        Nothing,
        TheSink
    };

    static const QString SilentDescription;
    static const QString HearingDescription;

    explicit TestMicrophone(Hears hears);
    ~TestMicrophone();
    TestMicrophone(const TestMicrophone&) = delete;
    TestMicrophone& operator=(const TestMicrophone&) = delete;

    // False when the server refused it.
    bool isPresent() const { return !m_module.isEmpty(); }
    const QString& description() const { return m_description; }

private:
    QString m_module;
    QString m_description;
};
