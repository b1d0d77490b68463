#pragma once

#include <QList>
#include <QSqlError>
#include <QString>

// What is wrong with the timetable file, in Arabic, and what the school can do about it: the
// detail line of the start-up errors of the timetable, beside the engine's number and text.
class TimetableFileMessages
{
public:
    // The file at `path` that the engine could not open (or read its first page of): missing,
    // a folder, not readable by this account, locked by another program, not a database or
    // damaged.
    static QString openProblem(const QString& path, const QSqlError& error);
    // The day tables of these slots are not in the file (all of them, for an empty file).
    static QString missingTables(const QString& path, const QList<qint16>& days);
    // The file opens but pages inside it are damaged (overwritten, or lost by a failing disk):
    // what it reads is not what was saved.
    static QString damaged(const QString& path);
    // The day table of this slot is there but lacks its columns.
    static QString unusableTable(const QString& path, qint16 slot);
    // Why this account may read the file but not change it; an empty text when it may.
    static QString readOnlyReason(const QString& path);
};
