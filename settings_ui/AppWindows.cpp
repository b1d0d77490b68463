#include "settings_ui/AppWindows.h"

#include "engine/BellService.h"
#include "engine/RingNowProtocol.h"
#include "runtime/Form2.h"
#include "settings_ui/Form1.h"
#include "settings_ui/ProgramIcon.h"

#include <QApplication>
#include <QTextStream>

AppWindows::AppWindows()
{
    QApplication::setWindowIcon(ProgramIcon::icon());
}

AppWindows::~AppWindows() = default;

BellService& AppWindows::bellService()
{
    if (!m_bellService)
        m_bellService = std::make_unique<BellService>();
    return *m_bellService;
}

void AppWindows::startServices()
{
    QString problem;
    // The bells do not depend on it: without it only zorvat-ring cannot reach the program.
    if (!bellService().listenForRingNow(&problem))
        QTextStream(stderr) << "zorvat: no ring-now channel at " << RingNowProtocol::socketPath() << ": " << problem
                            << '\n';
}

void AppWindows::showSettingsWindow()
{
    (new Form1)->show();
}

void AppWindows::showTimerWindow()
{
    (new Form2(bellService()))->show();
}
