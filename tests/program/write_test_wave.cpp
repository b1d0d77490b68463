// Writes a school's sound file for the whole-program tests: SECONDS of a tone (tests/support/TestWave).
// usage: write_test_wave PATH SECONDS

#include "tests/support/TestWave.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    bool ok = false;
    const double seconds = args.value(2).toDouble(&ok);
    if (args.size() != 3 || !ok || seconds <= 0) {
        err << "usage: write_test_wave PATH SECONDS\n";
        return 2;
    }
    if (!writeTestWave(args.at(1), seconds)) {
        err << "write_test_wave: cannot write " << args.at(1) << '\n';
        return 1;
    }
    return 0;
}
