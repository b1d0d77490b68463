// The floors under the cost of watching: a Qt event loop whose only work is one precise timer
// with an empty handler. Runs until ended.
//   zorvat-bench-emptytick 1ms      a timer of 1 ms, the shortest period Qt offers
//   zorvat-bench-emptytick second   a single-shot timer aimed anew at the start of each next
//                                   wall-clock second, as the timer window's tick is
// usage: zorvat-bench-emptytick [1ms|second]

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const bool seconds = argc > 1 && std::strcmp(argv[1], "second") == 0;
    if (argc > 1 && !seconds && std::strcmp(argv[1], "1ms") != 0) {
        std::fprintf(stderr, "usage: zorvat-bench-emptytick [1ms|second]\n");
        return 2;
    }
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    quint64 ticks = 0;
    if (seconds) {
        tick.setSingleShot(true);
        const auto aim = [&tick] { tick.start(int(1000 - QDateTime::currentMSecsSinceEpoch() % 1000)); };
        QObject::connect(&tick, &QTimer::timeout, [&ticks, &aim] {
            ++ticks;
            aim();
        });
        aim();
    } else {
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start();
    }
    return app.exec();
}
