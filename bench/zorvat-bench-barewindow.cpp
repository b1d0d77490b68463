// The floor under start-up and memory: a Qt widget application with one plain window of the
// timer window's size and nothing else, shown until ended. Its start to the first paint and its
// resident size are what any widget program pays on this machine, so the program's figures are
// read beside them.
// usage: zorvat-bench-barewindow

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(400, 310);
    window.show();
    return app.exec();
}
