#include "engine/FileOverrun.h"

#include "engine/BellService.h"
#include "engine/BellSound.h"
#include "engine/RingSequencer.h"
#include "schedule/StoredTime.h"
#include "settings/Settings.h"

namespace {
// Sequence numbers as the grid and the file give them: a number, or its text.
bool sameSequence(const QVariant& a, const QVariant& b)
{
    bool aNumber = false;
    bool bNumber = false;
    const qlonglong first = a.toLongLong(&aNumber);
    const qlonglong second = b.toLongLong(&bNumber);
    if (aNumber && bNumber)
        return first == second;
    return !a.isNull() && a == b;
}
} // namespace

std::optional<FileOverrun::Passed> FileOverrun::nextBellPassed(const QList<BellTable::Row>& rows,
                                                               const QVariant& sequence,
                                                               const BellSoundStore::Choice& choice,
                                                               qint64 fileMilliseconds, qint64 ringsMilliseconds)
{
    if (!choice.playsFile() || fileMilliseconds < 0)
        return std::nullopt;
    QTime bellTime;
    for (const BellTable::Row& row : rows) {
        if (sameSequence(row.sequence, sequence)) {
            bellTime = StoredTime::timeOfDay(row.stored);
            break;
        }
    }
    // A placeholder or a row that is no time (an invalid time of day) does not ring, so plays
    // nothing.
    if (!bellTime.isValid())
        return std::nullopt;

    // The first later bell; of two at one time, the first in the table's order.
    const BellTable::Row* next = nullptr;
    QTime nextTime;
    for (const BellTable::Row& row : rows) {
        const QTime time = StoredTime::timeOfDay(row.stored);
        if (time.isValid() && time > bellTime && (!next || time < nextTime)) {
            next = &row;
            nextTime = time;
        }
    }
    if (!next)
        return std::nullopt;

    // Only the first minutes of a longer file are played.
    const qint64 played = qMin<qint64>(fileMilliseconds, qint64(BellSound::MaxSchoolFileSeconds) * 1000);
    const qint64 rings = choice.ringsBell() ? ringsMilliseconds : 0;
    const qint64 ends = bellTime.msecsSinceStartOfDay() + rings + played;
    // A file that ends in the next bell's very second still passes it: the tick that would ring it
    // comes just after the second begins.
    if (ends < nextTime.msecsSinceStartOfDay())
        return std::nullopt;
    Passed passed;
    passed.sequence = next->sequence;
    passed.time = nextTime;
    passed.message = next->message.toString().trimmed();
    passed.file = choice.file;
    passed.fileMilliseconds = played;
    passed.ringsMilliseconds = rings;
    passed.soundEnds = QTime::fromMSecsSinceStartOfDay(int(qMin<qint64>(ends, 24 * 3600 * 1000 - 1)));
    return passed;
}

std::optional<FileOverrun::Passed> FileOverrun::nextBellPassed(const Connection& connection, const BellTable& table,
                                                               const QVariant& sequence,
                                                               const BellSoundStore::Choice& choice,
                                                               qint64 fileMilliseconds)
{
    if (!choice.playsFile())
        return std::nullopt;
    return nextBellPassed(table.rows(connection), sequence, choice, fileMilliseconds,
                          RingSequencer::millisecondsFor(Settings::RingCount, Settings::RingLength, Settings::RingGap));
}

QString FileOverrun::question(const Passed& passed)
{
    const QString when = passed.ringsMilliseconds > 0
        ? QStringLiteral("بعد الرنات (%1)").arg(BellService::durationText(passed.ringsMilliseconds))
        : QStringLiteral("في موعد الجرس بدل الرنات");
    const QString next = passed.message.isEmpty()
        ? QStringLiteral("الجرس التالي في %1").arg(BellTable::timeText(passed.time))
        : QStringLiteral("الجرس التالي في %1 «%2»").arg(BellTable::timeText(passed.time), passed.message);
    return QStringLiteral("مدة الملف «%1» %2، ويبدأ %3 فيبقى يذاع إلى %4 تقريبًا.\n"
                          "%5 يحين والملف ما زال يذاع، فيفوت ولا يقرع.\n\n"
                          "هل تريد حفظ هذا الصوت رغم ذلك؟")
        .arg(passed.file, BellService::durationText(passed.fileMilliseconds), when,
             passed.soundEnds.toString(QStringLiteral("HH:mm:ss")), next);
}
