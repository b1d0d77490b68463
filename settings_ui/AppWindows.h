#pragma once

#include "startup/StartWindows.h"

// Opens the program's real windows for the start paths; each is created anew when shown.
class AppWindows : public StartWindows
{
public:
    // Gives every window of the program its icon; needs the application object.
    AppWindows();

    void showSettingsWindow() override;
    void showTimerWindow() override;
};
