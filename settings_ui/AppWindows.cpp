#include "settings_ui/AppWindows.h"

#include "runtime/Form2.h"
#include "runtime/RingNowChannel.h"
#include "runtime/RingNowProtocol.h"
#include "settings_ui/Form1.h"
#include "settings_ui/ProgramIcon.h"

#include <QApplication>
#include <QTextStream>

AppWindows::AppWindows()
{
    QApplication::setWindowIcon(ProgramIcon::icon());
}

AppWindows::~AppWindows() = default;

void AppWindows::startServices()
{
    m_ringNowChannel = std::make_unique<RingNowChannel>();
    QString problem;
    // The bells do not depend on it: without it only zorvat-ring cannot reach the program.
    if (!m_ringNowChannel->listen(&problem))
        QTextStream(stderr) << "zorvat: no ring-now channel at " << RingNowProtocol::socketPath() << ": " << problem
                            << '\n';
}

void AppWindows::showSettingsWindow()
{
    (new Form1)->show();
}

void AppWindows::showTimerWindow()
{
    (new Form2)->show();
}
