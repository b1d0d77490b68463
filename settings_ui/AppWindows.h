#pragma once

#include "startup/StartWindows.h"

#include <memory>

class RingNowChannel;

// Opens the program's real windows for the start paths; each is created anew when shown.
class AppWindows : public StartWindows
{
public:
    // Gives every window of the program its icon; needs the application object.
    AppWindows();
    ~AppWindows() override;

    // The channel through which zorvat-ring asks for a bell now.
    void startServices() override;
    void showSettingsWindow() override;
    void showTimerWindow() override;

private:
    std::unique_ptr<RingNowChannel> m_ringNowChannel;
};
