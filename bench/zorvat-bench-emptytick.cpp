// The floor under the cost of watching: a Qt event loop whose only work is a precise timer of
// 1 ms with an empty handler, the same timer the timer window's tick uses. Runs until ended.
// usage: zorvat-bench-emptytick

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    quint64 ticks = 0;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start();
    return app.exec();
}
