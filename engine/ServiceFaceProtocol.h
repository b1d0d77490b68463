#pragma once

#include "engine/Bell.h"
#include "engine/RingOutcome.h"
#include "schedule/DayPlan.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// What the system's bell service and the desktop program that shows it say to each other: one
// JSON object per line, UTF-8, over a socket in the machine-wide folder. The service sends the
// state it is in when a program connects, then every event as it happens; the program sends
// commands (run, stop, ring, close) and the service answers each with its id.
class ServiceFaceProtocol
{
public:
    // The socket, in the machine-wide folder.
    static QString socketPath();
    // A line longer than this is not read to its end, and the connection is dropped.
    static constexpr qint64 LongestLine = 64 * 1024;

    // The key naming what a line is; an event's or a command's word.
    static const QString Kind;
    // The id a command carries, which its answer repeats.
    static const QString Id;

    static QByteArray line(const QJsonObject& object);
    // The object of a whole line; empty when it is not one.
    static QJsonObject parse(const QByteArray& line);

    static QJsonObject toJson(const Bell& bell);
    static Bell bellFrom(const QJsonObject& object);
    static QJsonObject toJson(const RingOutcome& outcome);
    static RingOutcome outcomeFrom(const QJsonObject& object);
    static QJsonObject toJson(const DayPlan& plan);
    static DayPlan planFrom(const QJsonObject& object);
};
