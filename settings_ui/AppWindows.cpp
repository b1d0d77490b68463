#include "AppWindows.h"

#include "Form1.h"
#include "Form2.h"
#include "ProgramIcon.h"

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
