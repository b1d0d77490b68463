#pragma once

#include "schedule/BellTable.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

class Connection;

// Which sound each bell of a table has: the bell as always (the default), one of the school's
// sound files, or both (the rings first, then the file). Kept in a table of its own,
// bell_sounds, keyed by the bell's table (a weekday's slot, or a special timetable) and its
// sequence number sw1, so the day tables keep their old shape. The table is made by the first
// change that stores a sound; a file without it reads as every bell ringing as always and is
// left untouched by every read. Only a file's name is stored: the files live in the school's
// sound folder, and a name that would reach outside it is refused.
class BellSoundStore
{
public:
    enum class Kind
    {
        Bell,
        File,
        BellThenFile
    };

    struct Choice
    {
        Kind kind = Kind::Bell;
        // A name in the school's sound folder; empty for Kind::Bell.
        QString file;

        bool ringsBell() const { return kind != Kind::File; }
        bool playsFile() const { return kind != Kind::Bell; }
        bool operator==(const Choice& other) const { return kind == other.kind && file == other.file; }
        bool operator!=(const Choice& other) const { return !(*this == other); }
    };

    static const QString TableName;
    static constexpr int NameLength = 120;

    explicit BellSoundStore(const Connection& connection);

    // False for a file that has never stored a sound.
    bool stored() const;
    // The choice of the row with `sequence` (sw1) in `table`.
    Choice choice(const BellTable& table, const QVariant& sequence) const;
    // Every stored choice of a table, by sequence number; rows not listed ring the bell.
    QHash<qint64, Choice> choices(const BellTable& table) const;

    // Stores the row's choice in one transaction (Kind::Bell removes it). Empty when done, else
    // why nothing was written.
    QString setChoice(const BellTable& table, const QVariant& sequence, const Choice& choice);

    // Why `name` cannot name a file of the school's sound folder (empty, a path, "..", too long);
    // empty when it can.
    static QString nameRefusal(const QString& name);

    // The key of a table's rows in bell_sounds: its slot and its timetable. A special timetable's
    // rows have slot 0, a day's have timetable 0 (special timetables are numbered from 1).
    static QVariantList key(const BellTable& table);

    // The stored words of a kind ("bell", "file", "both"), and back (anything else is the bell).
    static QString kindWord(Kind kind);
    static Kind kindOf(const QString& word);

private:
    QSqlDatabase m_db;
};
