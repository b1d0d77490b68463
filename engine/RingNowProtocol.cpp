/*
 * Builds what both ends of the channel must agree on: the socket path, the framing of a line, and
 * the message cleaning that keeps a request to one line.
 */
#include "engine/RingNowProtocol.h"

#include "settings/MachineFolder.h"

#include <QDir>

const QString RingNowProtocol::StaffGroup = QStringLiteral("zorvat");
const QByteArray RingNowProtocol::RingWord = QByteArrayLiteral("RING");
const QByteArray RingNowProtocol::RungWord = QByteArrayLiteral("OK");
const QByteArray RingNowProtocol::RefusedWord = QByteArrayLiteral("REFUSED");
const QByteArray RingNowProtocol::DeniedWord = QByteArrayLiteral("DENIED");

QString RingNowProtocol::socketPath()
{
    return QDir(MachineFolder::path()).filePath(QStringLiteral("zorvat-ring.socket"));
}

QByteArray RingNowProtocol::line(const QByteArray& word, const QString& text)
{
    return text.isEmpty() ? word + '\n' : word + ' ' + text.toUtf8() + '\n';
}

QString RingNowProtocol::cleaned(const QString& message)
{
    QString text;
    // Line breaks and other control characters become spaces, which simplified() then trims and
    // collapses: "a", newline, tab, "b" ends as "a b".
    for (const QChar c : message)
        text.append(c.isPrint() ? c : QLatin1Char(' '));
    return text.simplified();
}

QString RingNowProtocol::messageTooLong()
{
    return QStringLiteral("الرسالة طويلة: اكتبها في %1 حرفا أو أقل.").arg(MessageLength);
}
