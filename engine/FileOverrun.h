#pragma once

#include "schedule/BellSoundStore.h"
#include "schedule/BellTable.h"

#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>

#include <optional>

class Connection;

// Whether a bell's school file would still play when the next bell of its table falls due. A bell
// is in progress until its file ends, and a bell due meanwhile is passed, so a long file (the
// anthem) chosen for a bell close to the next one would silence that bell. The sound starts at the
// bell's second: a file alone plays at once, a file after the rings once they are over (as long as
// RingSequencer takes for the ring parameters). The next bell is the first later one by time of
// day; placeholders and rows that are no time are no bells, and nothing counts past the end of the
// table's day.
class FileOverrun
{
public:
    // The bell that would be passed, and why.
    struct Passed
    {
        QVariant sequence; // sw1
        QTime time;
        QString message;
        // The file played, how long it lasts as it would play, and the rings before it (0 for a
        // file alone).
        QString file;
        qint64 fileMilliseconds = 0;
        qint64 ringsMilliseconds = 0;
        // When the sound would end.
        QTime soundEnds;
    };

    // The bell of `rows` (a table's rows in any order, placeholders too) that the bell with
    // `sequence` would pass with `choice`, whose file lasts `fileMilliseconds` (-1 when unknown: a
    // file that cannot be read is not played, the bell rings instead) after rings lasting
    // `ringsMilliseconds`. Nothing when the sound ends before the next bell, when there is no next
    // bell, and when the bell plays no file.
    static std::optional<Passed> nextBellPassed(const QList<BellTable::Row>& rows, const QVariant& sequence,
                                                const BellSoundStore::Choice& choice, qint64 fileMilliseconds,
                                                qint64 ringsMilliseconds);
    // The same for `table` as it is stored, with the rings of the ring parameters in use
    // (Settings::RingCount, RingLength, RingGap). Raises AppError when the table cannot be read.
    static std::optional<Passed> nextBellPassed(const Connection& connection, const BellTable& table,
                                                const QVariant& sequence, const BellSoundStore::Choice& choice,
                                                qint64 fileMilliseconds);

    // The question before such a choice is stored (Arabic), whose answer Yes stores it anyway.
    static QString question(const Passed& passed);
};
