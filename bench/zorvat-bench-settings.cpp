// Reading a large settings file: one GetValue of the settings key, as the program makes at every
// start and every reload of the day's bells, over a file of about SIZE bytes (13,000 values to
// the megabyte, as a file grown by a script or a mistake might hold). Prints one line per read:
// "MILLISECONDS RESULT", the result being the value read or the error raised.
// usage: zorvat-bench-settings FOLDER SIZE READS

#include "schedule/AppError.h"
#include "settings/clsRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool sizeOk = false;
    bool readsOk = false;
    const qint64 size = args.value(2).toLongLong(&sizeOk);
    const int reads = args.value(3).toInt(&readsOk);
    if (args.size() != 4 || !sizeOk || !readsOk || !QDir(args.at(1)).exists()) {
        QTextStream(stderr) << "usage: zorvat-bench-settings FOLDER SIZE READS\n";
        return 2;
    }
    qputenv("ZORVAT_MACHINE_DIR", QFile::encodeName(args.at(1)));

    QByteArray content = "[Software\\Zorvat]\n\"Test\"=\"ddd\"\n\"adad\"=\"3\"\n[Software\\Zorvat\\Grown]\n";
    for (int i = 0; content.size() < size; ++i)
        content += "\"value" + QByteArray::number(i) + "\"=\"" + QByteArray(60, 'x') + "\"\n";
    QFile file(QDir(args.at(1)).filePath(QStringLiteral("hklm.reg")));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return 1;
    file.close();

    QTextStream out(stdout);
    const clsRegistry registry;
    for (int i = 0; i < reads; ++i) {
        QElapsedTimer timer;
        timer.start();
        QString result;
        try {
            result = registry
                         .GetValue(clsRegistry::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Zorvat"),
                                   QStringLiteral("adad"))
                         .toText();
        } catch (const AppError& error) {
            result = QStringLiteral("error-%1").arg(error.number());
        }
        out << QString::number(static_cast<double>(timer.nsecsElapsed()) / 1e6, 'f', 2) << ' ' << result << '\n';
    }
    return 0;
}
