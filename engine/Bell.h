#pragma once

#include "schedule/BellSoundStore.h"

#include <QDate>
#include <QMetaType>
#include <QString>

// One bell: the day it belongs to, its time as "hhmmss", its message and its sound (the bell as
// always, unless its row was given a school file). A bell rung by hand carries the second it was
// asked for, and rings the bell.
struct Bell
{
    Bell() = default;
    Bell(const QDate& day, const QString& hhmmss, const QString& text, bool byHand = false)
        : date(day)
        , time(hhmmss)
        , message(text)
        , manual(byHand)
    {
    }

    QDate date;
    QString time;
    QString message;
    bool manual = false;
    BellSoundStore::Choice sound;

    bool isValid() const { return !time.isEmpty(); }
};

Q_DECLARE_METATYPE(Bell)
