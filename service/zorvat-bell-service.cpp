// The bell service as the system runs it at boot, with no window and no desktop session.
#include "service/BellServiceDaemon.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    BellServiceDaemon daemon;
    QObject::connect(&daemon, &BellServiceDaemon::finished, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    const int status = daemon.start();
    return status == BellServiceDaemon::Watching ? QCoreApplication::exec() : status;
}
