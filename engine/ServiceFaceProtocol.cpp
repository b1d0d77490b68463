/*
 * Turns bells, ring outcomes and day plans into JSON objects and back, and JSON objects into the
 * lines that cross the socket. Each toJson() and its reader use the same key words, so a key
 * changed in one must change in the other. The readers report no errors: a missing or wrongly
 * typed text, number or flag reads as empty, 0 or false, and an enum number out of range falls
 * back to a fixed value.
 */
#include "engine/ServiceFaceProtocol.h"

#include "settings/MachineFolder.h"

#include <QDir>
#include <QJsonDocument>

const QString ServiceFaceProtocol::Kind = QStringLiteral("kind");
const QString ServiceFaceProtocol::Id = QStringLiteral("id");

QString ServiceFaceProtocol::socketPath()
{
    return QDir(MachineFolder::path()).filePath(QStringLiteral("zorvat-bell-service.socket"));
}

QByteArray ServiceFaceProtocol::line(const QJsonObject& object)
{
    // Compact JSON has no line breaks of its own, and one inside a text is written as an escape,
    // so the newline added here is the only one and marks the end of the object.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QJsonObject ServiceFaceProtocol::parse(const QByteArray& line)
{
    // Broken JSON gives a null document, and object() of that, or of an array, is an empty object.
    return QJsonDocument::fromJson(line).object();
}

QJsonObject ServiceFaceProtocol::toJson(const Bell& bell)
{
    return { { QStringLiteral("date"), bell.date.toString(Qt::ISODate) },
             { QStringLiteral("time"), bell.time },
             { QStringLiteral("message"), bell.message },
             { QStringLiteral("manual"), bell.manual },
             { QStringLiteral("sound"), BellSoundStore::kindWord(bell.sound.kind) },
             { QStringLiteral("file"), bell.sound.file } };
}

Bell ServiceFaceProtocol::bellFrom(const QJsonObject& object)
{
    Bell bell;
    bell.date = QDate::fromString(object.value(QStringLiteral("date")).toString(), Qt::ISODate);
    bell.time = object.value(QStringLiteral("time")).toString();
    bell.message = object.value(QStringLiteral("message")).toString();
    bell.manual = object.value(QStringLiteral("manual")).toBool();
    // The kind of sound travels as a word of BellSoundStore, while the enums of an outcome and a
    // plan travel as numbers.
    bell.sound.kind = BellSoundStore::kindOf(object.value(QStringLiteral("sound")).toString());
    bell.sound.file = object.value(QStringLiteral("file")).toString();
    return bell;
}

QJsonObject ServiceFaceProtocol::toJson(const RingOutcome& outcome)
{
    // The ending goes out as its number, so both programs must be built with the same order of
    // RingOutcome::Ending.
    return { { QStringLiteral("bell"), toJson(outcome.bell) },
             { QStringLiteral("ending"), static_cast<int>(outcome.ending) },
             { QStringLiteral("done"), outcome.ringsDone },
             { QStringLiteral("asked"), outcome.ringsAsked },
             { QStringLiteral("problem"), outcome.problem },
             { QStringLiteral("soundProblem"), outcome.soundProblem } };
}

RingOutcome ServiceFaceProtocol::outcomeFrom(const QJsonObject& object)
{
    RingOutcome outcome;
    outcome.bell = bellFrom(object.value(QStringLiteral("bell")).toObject());
    const int ending = object.value(QStringLiteral("ending")).toInt();
    // The number is checked before the cast: -1, or one past PortNotOpened, becomes Closed. An
    // enumerator added after PortNotOpened needs this bound moved, or it would be read as Closed.
    // A missing ending reads as 0 and passes.
    outcome.ending = ending >= 0 && ending <= static_cast<int>(RingOutcome::Ending::PortNotOpened)
        ? static_cast<RingOutcome::Ending>(ending)
        : RingOutcome::Ending::Closed;
    outcome.ringsDone = object.value(QStringLiteral("done")).toInt();
    outcome.ringsAsked = object.value(QStringLiteral("asked")).toInt();
    outcome.problem = object.value(QStringLiteral("problem")).toString();
    outcome.soundProblem = object.value(QStringLiteral("soundProblem")).toString();
    return outcome;
}

QJsonObject ServiceFaceProtocol::toJson(const DayPlan& plan)
{
    // The timetable number goes as text because many JSON readers hold numbers as doubles, exact
    // only up to 2^53, and it is read back as 64 bits. The plan's own "kind" is the same word as
    // Kind, so in a line the plan has to sit under a key of its own.
    return { { QStringLiteral("kind"), static_cast<int>(plan.kind) },
             { QStringLiteral("slot"), plan.slot },
             { QStringLiteral("timetable"), QString::number(plan.timetable) },
             { QStringLiteral("timetableName"), plan.timetableName },
             { QStringLiteral("note"), plan.note },
             { QStringLiteral("first"), plan.first.toString(Qt::ISODate) },
             { QStringLiteral("last"), plan.last.toString(Qt::ISODate) } };
}

DayPlan ServiceFaceProtocol::planFrom(const QJsonObject& object)
{
    DayPlan plan;
    const int kind = object.value(QStringLiteral("kind")).toInt();
    // SpecialMissing has to stay the last enumerator for this check to let every kind through.
    plan.kind = kind >= 0 && kind <= static_cast<int>(DayPlan::Kind::SpecialMissing) ? static_cast<DayPlan::Kind>(kind)
                                                                                     : DayPlan::Kind::Weekday;
    plan.slot = static_cast<qint16>(object.value(QStringLiteral("slot")).toInt());
    plan.timetable = object.value(QStringLiteral("timetable")).toString().toLongLong();
    plan.timetableName = object.value(QStringLiteral("timetableName")).toString();
    plan.note = object.value(QStringLiteral("note")).toString();
    // An invalid date is written as an empty text, which reads back as an invalid date.
    plan.first = QDate::fromString(object.value(QStringLiteral("first")).toString(), Qt::ISODate);
    plan.last = QDate::fromString(object.value(QStringLiteral("last")).toString(), Qt::ISODate);
    return plan;
}
