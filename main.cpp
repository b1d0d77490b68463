/*
 * Creates the Qt application before the windows, then returns Module1::Run's result as the exit
 * status.
 */
#include "settings_ui/AppWindows.h"
#include "startup/Module1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    AppWindows windows;
    return Module1::Run(windows);
}
