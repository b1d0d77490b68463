#pragma once

// The first window of a start path. The start-up module sits below the windows' libraries, so
// the program hands it the way to open them.
class StartWindows
{
public:
    virtual ~StartWindows() = default;
    // The settings window, on the tab of the current day slot.
    virtual void showSettingsWindow() = 0;
    // The timer window.
    virtual void showTimerWindow() = 0;
};
