#include "settings_ui/AppWindows.h"

#include "engine/BellService.h"
#include "engine/RemoteBellService.h"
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
    if (!m_bellService) {
        m_bellService = std::make_unique<BellService>();
        // A termination signal ends the program once the service has ended its work.
        QObject::connect(m_bellService.get(), &BellService::terminated, qApp, [] { QCoreApplication::exit(0); });
    }
    return *m_bellService;
}

void AppWindows::startServices()
{
    QString problem;
    // The bells do not depend on it: without it only zorvat-ring cannot reach the program.
    if (!bellService().listenForRingNow(&problem))
        QTextStream(stderr) << "zorvat: no ring-now channel at " << RingNowProtocol::socketPath() << ": " << problem
                            << '\n';
    // Shutdown and logoff end a bell in order, with its outcome in the journal; the service's
    // `terminated` then ends the program (connected where the service is made).
    bellService().endOnTerminationSignals();
    // A bell is only as right as the PC's clock.
    bellService().watchClock();
}

bool AppWindows::attachToBellService()
{
    auto remote = std::make_unique<RemoteBellService>();
    if (!remote->attach())
        return false;
    m_remote = std::move(remote);
    return true;
}

BellServiceView& AppWindows::bellView()
{
    if (m_remote)
        return *m_remote;
    return bellService();
}

void AppWindows::showSettingsWindow()
{
    // The first start path has the schedule store open: the bells fallen while the program was
    // not running are looked for once (the system's bell service looks for its own).
    if (!m_remote)
        bellService().reportDowntime();
    (new Form1)->show();
}

void AppWindows::showTimerWindow()
{
    if (!m_remote)
        bellService().reportDowntime();
    (new Form2(bellView()))->show();
}
