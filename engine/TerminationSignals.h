#pragma once

#include <QObject>

class QSocketNotifier;

// The signals that ask the program to end (SIGTERM at shutdown, SIGHUP at logoff, SIGINT from
// a terminal), turned into a Qt signal of the event loop: the handler only writes the signal's
// number into a pipe that a socket notifier reads, so the program ends its work in order
// instead of at once. One object at a time; the default handlers come back with its end.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Whether the handlers are in place (false when the pipe could not be made).
    bool isWatching() const { return m_notifier != nullptr; }
    // "SIGTERM", "SIGINT", "SIGHUP", or the number.
    static QString name(int signal);

Q_SIGNALS:
    void received(int signal);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};
