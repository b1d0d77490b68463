// The floors under the cost of watching: a Qt event loop whose only work is one precise timer
// with an empty handler. Runs until ended.
//   zorvat-bench-emptytick 1ms              a timer of 1 ms, the shortest period Qt offers
//   zorvat-bench-emptytick second           a single-shot timer aimed anew at the start of each
//                                           next wall-clock second
//   zorvat-bench-emptytick second-widgets   the same in a widget application with one hidden
//                                           window, as the timer window's program is
// usage: zorvat-bench-emptytick [1ms|second|second-widgets]

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char* argv[])
{
    const char* mode = argc > 1 ? argv[1] : "1ms";
    const bool widgets = std::strcmp(mode, "second-widgets") == 0;
    const bool seconds = widgets || std::strcmp(mode, "second") == 0;
    if (!seconds && std::strcmp(mode, "1ms") != 0) {
        std::fprintf(stderr, "usage: zorvat-bench-emptytick [1ms|second|second-widgets]\n");
        return 2;
    }
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<QWidget> window;
    if (widgets) {
        app = std::make_unique<QApplication>(argc, argv);
        window = std::make_unique<QWidget>();
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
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
    return app->exec();
}
