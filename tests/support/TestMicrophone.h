#pragma once

#include <QProcess>
#include <QString>

#include <functional>

// A microphone on the test's sound server (tests/support/sound_server.sh), for as long as the
// object lives: one that hears nothing (a null source), or one that hears a steady noise (a
// source over the monitor of the server's null sink, on which the noise plays; the monitor itself
// is no microphone to Qt).
class TestMicrophone
{
public:
    enum class Hears
    {
        Nothing,
        Noise
    };

    static const QString SilentDescription;
    static const QString NoiseDescription;

    explicit TestMicrophone(Hears hears);
    ~TestMicrophone();
    TestMicrophone(const TestMicrophone&) = delete;
    TestMicrophone& operator=(const TestMicrophone&) = delete;

    // False when the server refused it.
    bool isPresent() const { return !m_module.isEmpty(); }
    // Whether the program, asked for its microphone through `microphone`, names this one within
    // `milliseconds`: the media framework hears of a new device from the server a moment later.
    bool seenBy(const std::function<QString()>& microphone, int milliseconds) const;
    Hears hears() const { return m_hears; }
    const QString& description() const { return m_description; }

private:
    Hears m_hears;
    QString m_module;
    QString m_description;
    QProcess m_noise;
};
