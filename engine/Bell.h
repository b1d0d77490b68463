#pragma once

#include <QDate>
#include <QMetaType>
#include <QString>

// One bell: the day it belongs to, its time as "hhmmss" and its message. A bell rung by hand
// carries the second it was asked for.
struct Bell
{
    QDate date;
    QString time;
    QString message;
    bool manual = false;

    bool isValid() const { return !time.isEmpty(); }
};

Q_DECLARE_METATYPE(Bell)
