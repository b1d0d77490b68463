#pragma once

#include <QByteArray>
#include <QString>

// What the program and `zorvat-ring` share about the ring-now channel: where its socket is, who
// may use it, and its words. One line each way, UTF-8: the request "RING <message>", the answer
// "OK", "REFUSED <why>" or "DENIED <why>".
class RingNowProtocol
{
public:
    // The machine's staff group, as the installer makes it.
    static const QString StaffGroup;
    static constexpr int MessageLength = 100;
    // A request line longer than this is not read to its end.
    static constexpr qint64 LongestRequest = 4096;

    static const QByteArray RingWord;
    static const QByteArray RungWord;
    static const QByteArray RefusedWord;
    static const QByteArray DeniedWord;

    // The socket, in the machine-wide folder.
    static QString socketPath();
    // `word`, then `text` after a space when there is one, then the end of the line.
    static QByteArray line(const QByteArray& word, const QString& text = {});
    // The message as one line of ordinary text, as long as it was.
    static QString cleaned(const QString& message);
    // Why a message over MessageLength is refused, in Arabic.
    static QString messageTooLong();
};
