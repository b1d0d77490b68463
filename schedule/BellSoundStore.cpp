/*
 * Keeps the sound chosen for single bells in a table of its own, made only when the first sound is
 * chosen, so files without one stay unchanged. A bell without a row rings the plain bell, and
 * choosing that again removes the row. Reading and saving share nameRefusal() and key(), and
 * BellCopy uses stored() and key() to move sounds together with their bells.
 */
#include "schedule/BellSoundStore.h"

#include "schedule/Connection.h"

#include <QSqlError>
#include <QSqlQuery>

// Only stored() uses this constant. The other statements here and in BellCopy spell the name out,
// so a rename must reach them too.
const QString BellSoundStore::TableName = QStringLiteral("bell_sounds");

namespace {
QString notWritten(const QString& engineText)
{
    return QStringLiteral("لم يتم الحفظ في ملف الجدول، ولم يتغير فيه شيء:\n%1").arg(engineText);
}

// On false the reason stays in query, where the caller reads it with lastError().
bool exec(QSqlQuery& query, const QString& text, const QVariantList& values)
{
    if (!query.prepare(text))
        return false;
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}
} // namespace

BellSoundStore::BellSoundStore(const Connection& connection)
    : m_db(connection.database())
{
}

bool BellSoundStore::stored() const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!exec(query, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"), { TableName }))
        Connection::raiseEngineError(query.lastError());
    return query.next();
}

// Reads all choices of the table to pick one, so choices() suits a loop better. A bell without an
// entry gets a default Choice.
BellSoundStore::Choice BellSoundStore::choice(const BellTable& table, const QVariant& sequence) const
{
    return choices(table).value(sequence.toLongLong());
}

QHash<qint64, BellSoundStore::Choice> BellSoundStore::choices(const BellTable& table) const
{
    QHash<qint64, Choice> result;
    // Without this test the query would fail on a file that has never stored a sound.
    if (!stored())
        return result;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!exec(query, QStringLiteral("SELECT sw1, kind, file FROM bell_sounds WHERE slot=? AND timetable=?"),
              key(table)))
        Connection::raiseEngineError(query.lastError());
    while (query.next()) {
        const Choice found { kindOf(query.value(1).toString()), query.value(2).toString() };
        // A row a hand edit left without a usable name rings the bell, as one without a row does.
        if (found.kind != Kind::Bell && nameRefusal(found.file).isEmpty())
            result.insert(query.value(0).toLongLong(), found);
    }
    return result;
}

QString BellSoundStore::setChoice(const BellTable& table, const QVariant& sequence, const Choice& choice)
{
    if (choice.kind != Kind::Bell) {
        const QString refused = nameRefusal(choice.file);
        if (!refused.isEmpty())
            return refused;
    } else if (!stored()) {
        // Nothing to remove, and no reason to change an old file.
        return {};
    }
    // SQLite does not nest transactions, so this must not be called inside another one. The CREATE
    // TABLE below belongs to it and is undone with the rest on failure.
    if (!m_db.transaction())
        return notWritten(m_db.lastError().text());
    QSqlQuery query(m_db);
    const QVariantList rowKey = key(table) + QVariantList { sequence.toLongLong() };
    bool done = exec(query,
                     QStringLiteral("CREATE TABLE IF NOT EXISTS bell_sounds (slot INTEGER NOT NULL, "
                                    "timetable INTEGER NOT NULL, sw1 INTEGER NOT NULL, kind TEXT NOT NULL, "
                                    "file TEXT NOT NULL, PRIMARY KEY (slot, timetable, sw1))"),
                     {});
    // Deleting first serves both cases: a new sound replaces the old row without a key clash, and
    // Kind::Bell leaves no row.
    done
        = done && exec(query, QStringLiteral("DELETE FROM bell_sounds WHERE slot=? AND timetable=? AND sw1=?"), rowKey);
    if (done && choice.kind != Kind::Bell)
        done = exec(query,
                    QStringLiteral("INSERT INTO bell_sounds (slot, timetable, sw1, kind, file) VALUES (?, ?, ?, ?, ?)"),
                    rowKey + QVariantList { kindWord(choice.kind), choice.file });
    if (done && m_db.commit())
        return {};
    // If done is true, only the commit failed and the database has the error; otherwise the query
    // has it. Both are read before the rollback.
    const QString engineText = done ? m_db.lastError().text() : query.lastError().text();
    m_db.rollback();
    return notWritten(engineText);
}

// Applied on reading too, so choices() skips a stored name that breaks a rule. Two dots in a row
// are refused anywhere, even in "a..wav".
QString BellSoundStore::nameRefusal(const QString& name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("اختر ملف الصوت.");
    if (name.size() > NameLength)
        return QStringLiteral("اسم ملف الصوت طويل: اجعله %1 حرفا أو أقل.").arg(NameLength);
    // Only a name in the school's sound folder: a path could reach files the staff may not read.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".")
        || name.contains(QLatin1String("..")))
        return QStringLiteral("اكتب اسم ملف في مجلد أصوات المدرسة فقط، بلا مسار.");
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("اسم ملف الصوت فيه حروف لا تكتب.");
    return {};
}

// The order must match "slot=? AND timetable=?" in the statements. Special timetables share slot 0
// and differ by number: timetable 3 gives { 0, 3 }.
QVariantList BellSoundStore::key(const BellTable& table)
{
    return { table.isDay() ? table.slot() : 0, table.timetable() };
}

QString BellSoundStore::kindWord(Kind kind)
{
    switch (kind) {
    case Kind::File:
        return QStringLiteral("file");
    case Kind::BellThenFile:
        return QStringLiteral("both");
    case Kind::Bell:
        break;
    }
    return QStringLiteral("bell");
}

// Reverses kindWord(), so a new kind needs a word in both. An unknown word counts as Bell, and
// choices() then leaves the row out.
BellSoundStore::Kind BellSoundStore::kindOf(const QString& word)
{
    if (word == QLatin1String("file"))
        return Kind::File;
    if (word == QLatin1String("both"))
        return Kind::BellThenFile;
    return Kind::Bell;
}
