#include "settings_ui/AppWindows.h"

#include "runtime/Form2.h"
#include "settings_ui/Form1.h"
#include "settings_ui/ProgramIcon.h"

#include <QApplication>

AppWindows::AppWindows()
{
    QApplication::setWindowIcon(ProgramIcon::icon());
}

void AppWindows::showSettingsWindow()
{
    (new Form1)->show();
}

void AppWindows::showTimerWindow()
{
    (new Form2)->show();
}
