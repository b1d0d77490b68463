#pragma once

// The first window of a start path. The start-up module sits below the windows' libraries, so
// the program hands it the way to open them.
class StartWindows
{
public:
    virtual ~StartWindows() = default;
    // This process is the one running program (it holds the single-instance lock): what serves
    // the whole machine starts here, before the first window.
    virtual void startServices() { }
    // Another process holds the ringer lock: true when it is the system's bell service, which
    // this program then shows and controls instead of ringing itself.
    virtual bool attachToBellService() { return false; }
    // The settings window, on the tab of the current day slot.
    virtual void showSettingsWindow() = 0;
    // The timer window.
    virtual void showTimerWindow() = 0;
};
