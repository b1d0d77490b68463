#pragma once

#include <QDate>
#include <QMetaType>
#include <QString>

// One scheduled bell: the day it belongs to, its time as "hhmmss" and its message.
struct Bell
{
    QDate date;
    QString time;
    QString message;

    bool isValid() const { return !time.isEmpty(); }
};

Q_DECLARE_METATYPE(Bell)
