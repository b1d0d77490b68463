#pragma once

#include "StartWindows.h"

// Opens the program's real windows for the start paths; each is created anew when shown.
class AppWindows : public StartWindows
{
public:
    void showSettingsWindow() override;
    void showTimerWindow() override;
};
