#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// The schedule's connection to its database file. The connection text names the file as
// "Data Source=<path>;". The file is opened read-write and never created: a missing file is an
// engine error, like any other failure to open, and raises AppError with the engine's number
// and text, and in Arabic what is wrong with the file and what to do.
class Connection
{
public:
    enum CursorLocation
    {
        adUseServer = 2,
        adUseClient = 3
    };
    enum ObjectState
    {
        adStateClosed = 0,
        adStateOpen = 1
    };

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setCursorLocation(int location) { m_cursorLocation = location; }
    int cursorLocation() const { return m_cursorLocation; }
    void setConnectionString(const QString& text) { m_connectionString = text; }
    const QString& connectionString() const { return m_connectionString; }

    // An empty connection text uses the one set before.
    void Open(const QString& connectionString = {}, const QString& userId = {}, const QString& password = {},
              long options = -1);
    void Close();
    long State() const;
    // How long a statement waits for another program's write lock before it fails as locked
    // (5 s unless set); for the open connection and the next Open.
    void setBusyTimeout(int milliseconds);

    // Runs the engine's quick check of every page of the open file; raises AppError (11, the
    // engine's "malformed" code) with the damage explained when a page is damaged, since rows
    // read from such a file are whatever the damage left.
    void checkIntegrity() const;

    // The engine connection behind it, for record sets and grids.
    QSqlDatabase database() const;
    const QString& name() const { return m_name; }

    // Ends the operation with the engine's error text, as every engine error of the schedule does;
    // `detail` says in Arabic what the user can do. Without one, a read that found the file
    // damaged says so, naming the file opened last.
    [[noreturn]] static void raiseEngineError(const QSqlError& error, const QString& detail = {});

    static QString connectionTextFor(const QString& filePath, const QString& suffix);
    // The file named by a connection text, or an empty text when it names none.
    static QString filePathOf(const QString& connectionText, const QString& suffix = QStringLiteral(";"));

private:
    QString m_name;
    QString m_connectionString;
    int m_cursorLocation = adUseServer;
    int m_busyTimeout = 5000;
};
