#pragma once

#include "startup/StartWindows.h"

#include <memory>

class BellService;
class BellServiceView;
class RemoteBellService;

// The program's own side of the start paths: the bell service, made once and kept for the whole
// run (or the system's bell service, shown), and the real windows, each created anew when shown.
class AppWindows : public StartWindows
{
public:
    // Gives every window of the program its icon; needs the application object.
    AppWindows();
    ~AppWindows() override;

    // The bell service, with the channel through which zorvat-ring asks for a bell now.
    void startServices() override;
    bool attachToBellService() override;
    void showSettingsWindow() override;
    void showTimerWindow() override;

    // The one bell service of the program (made at the first need).
    BellService& bellService();
    // What the windows show: the system's bell service once attached, else this program's.
    BellServiceView& bellView();

private:
    std::unique_ptr<BellService> m_bellService;
    std::unique_ptr<RemoteBellService> m_remote;
};
