/*
 * Keeps the special timetables, their bells and the calendar's entries in three tables of the
 * timetable file, and tells which plan holds on a given date. Reads first ask hasTable, so a file
 * without these tables reads as empty and is not altered. Writes go through change(), which
 * creates the tables, runs the given steps in one transaction and undoes it all when they return a
 * refusal or a write fails. Checks run inside those steps, so they judge the same state that the
 * write then changes.
 */
#include "schedule/CalendarStore.h"

#include "schedule/AppError.h"
#include "schedule/BellSoundStore.h"
#include "schedule/Connection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <functional>

namespace {
const QString TimetablesTable = QStringLiteral("special_timetables");
const QString BellsTable = QStringLiteral("special_bells");
const QString EntriesTable = QStringLiteral("calendar_entries");
const QString DayOffKind = QStringLiteral("off");
const QString SpecialKind = QStringLiteral("special");
// entryOf reads these by position, so the two must change together.
const QString EntryColumns = QStringLiteral("id, first_day, last_day, kind, timetable, note");

// A write the engine refused, inside a change.
struct WriteFailed
{
    QString text;
};

QString isoDay(const QDate& date)
{
    // Year, month, day with leading zeros: such texts sort as their dates do, and the SQL
    // comparisons of first_day and last_day rest on that.
    return date.toString(Qt::ISODate);
}

bool exec(QSqlQuery& query, const QString& text, const QVariantList& values = {})
{
    if (!query.prepare(text))
        return false;
    // Values are bound by position, so their order must be that of the question marks in the text.
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}

// A read ends with the engine's error, as every read of the timetable file does.
QSqlQuery read(const QSqlDatabase& db, const QString& text, const QVariantList& values = {})
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!exec(query, text, values))
        Connection::raiseEngineError(query.lastError());
    return query;
}

QSqlQuery write(const QSqlDatabase& db, const QString& text, const QVariantList& values = {})
{
    QSqlQuery query(db);
    // Thrown rather than returned, so the steps of a change need not test each write. change() is
    // what catches it, so write() belongs inside a change.
    if (!exec(query, text, values))
        throw WriteFailed { query.lastError().text() };
    return query;
}

CalendarStore::Entry entryOf(const QSqlQuery& row)
{
    CalendarStore::Entry entry;
    entry.id = row.value(0).toLongLong();
    entry.first = QDate::fromString(row.value(1).toString(), Qt::ISODate);
    entry.last = QDate::fromString(row.value(2).toString(), Qt::ISODate);
    // Any stored word other than "special" reads as a day off.
    entry.kind = row.value(3).toString() == SpecialKind ? CalendarStore::Kind::Special : CalendarStore::Kind::DayOff;
    // A day off has NULL here, which reads as 0, the value for no timetable.
    entry.timetable = row.value(4).toLongLong();
    entry.note = row.value(5).toString();
    return entry;
}

QString notWritten(const QString& engineText)
{
    return QStringLiteral("لم يتم الحفظ في ملف الجدول، ولم يتغير فيه شيء:\n%1").arg(engineText);
}
} // namespace

CalendarStore::CalendarStore(const Connection& connection)
    : m_db(connection.database())
{
}

bool CalendarStore::hasTable(const QString& table) const
{
    return read(m_db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"), { table }).next();
}

QList<CalendarStore::Timetable> CalendarStore::timetables() const
{
    QList<Timetable> result;
    // Without this test the SELECT would fail on a file that has had no calendar change yet.
    if (!hasTable(TimetablesTable))
        return result;
    QSqlQuery rows = read(m_db, QStringLiteral("SELECT id, name FROM special_timetables ORDER BY id"));
    while (rows.next())
        result.append({ rows.value(0).toLongLong(), rows.value(1).toString() });
    return result;
}

std::optional<CalendarStore::Timetable> CalendarStore::timetable(qint64 id) const
{
    if (!hasTable(TimetablesTable))
        return std::nullopt;
    QSqlQuery row = read(m_db, QStringLiteral("SELECT id, name FROM special_timetables WHERE id=?"), { id });
    if (!row.next())
        return std::nullopt;
    return Timetable { row.value(0).toLongLong(), row.value(1).toString() };
}

QList<CalendarStore::Entry> CalendarStore::entries() const
{
    QList<Entry> result;
    if (!hasTable(EntriesTable))
        return result;
    QSqlQuery rows
        = read(m_db, QStringLiteral("SELECT %1 FROM calendar_entries ORDER BY first_day, id").arg(EntryColumns));
    while (rows.next())
        result.append(entryOf(rows));
    return result;
}

std::optional<CalendarStore::Entry> CalendarStore::entryOn(const QDate& date) const
{
    if (!hasTable(EntriesTable))
        return std::nullopt;
    // Entries never overlap when made here; in a file changed by other means the one that
    // starts last, being the more particular, wins.
    QSqlQuery row = read(m_db,
                         QStringLiteral("SELECT %1 FROM calendar_entries WHERE first_day<=? AND last_day>=? "
                                        "ORDER BY first_day DESC, id DESC LIMIT 1")
                             .arg(EntryColumns),
                         { isoDay(date), isoDay(date) });
    if (!row.next())
        return std::nullopt;
    return entryOf(row);
}

DayPlan CalendarStore::planFor(const QDate& date, qint16 slot) const
{
    DayPlan plan;
    // The weekday's slot is kept even when an entry decides the day, and with no entry the plan
    // goes back with nothing but the slot set.
    plan.slot = slot;
    const std::optional<Entry> entry = entryOn(date);
    if (!entry)
        return plan;
    plan.note = entry->note;
    plan.first = entry->first;
    plan.last = entry->last;
    if (entry->kind == Kind::DayOff) {
        plan.kind = DayPlan::Kind::DayOff;
        return plan;
    }
    const std::optional<Timetable> special = timetable(entry->timetable);
    // An entry whose timetable is gone gets a kind of its own, so the caller can tell it from a
    // day off and from an ordinary day. Note and dates are filled in by then for all three kinds.
    plan.kind = special ? DayPlan::Kind::Special : DayPlan::Kind::SpecialMissing;
    if (special) {
        plan.timetable = special->id;
        plan.timetableName = special->name;
    }
    return plan;
}

// Runs the steps between BEGIN and COMMIT; an empty text from them means commit, anything else is
// the refusal to show and rolls back. The steps must not call a method that itself uses change(),
// because SQLite does not nest transactions.
QString CalendarStore::change(const std::function<QString()>& steps)
{
    if (!m_db.transaction())
        return notWritten(m_db.lastError().text());
    QString refusal;
    try {
        // Made inside the transaction, so a refused first change takes the new tables away again.
        // The steps can therefore query all three tables without asking hasTable.
        write(m_db,
              QStringLiteral("CREATE TABLE IF NOT EXISTS special_timetables "
                             "(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE)"));
        write(m_db,
              QStringLiteral("CREATE TABLE IF NOT EXISTS special_bells "
                             "(timetable INTEGER NOT NULL, sw1 INTEGER, ta3 TEXT, sw2 TEXT)"));
        write(m_db,
              QStringLiteral("CREATE TABLE IF NOT EXISTS calendar_entries (id INTEGER PRIMARY KEY, "
                             "first_day TEXT NOT NULL, last_day TEXT NOT NULL, kind TEXT NOT NULL, "
                             "timetable INTEGER, note TEXT NOT NULL DEFAULT '')"));
        refusal = steps();
    } catch (const WriteFailed& failure) {
        refusal = notWritten(failure.text);
    } catch (const AppError& error) {
        // Turned into a refusal like a failed write, so that the rollback below is still reached.
        refusal = notWritten(error.description());
    }
    if (refusal.isEmpty() && m_db.commit())
        return {};
    // Reached with no refusal when the commit itself failed; the engine's text is taken before the
    // rollback can replace it.
    if (refusal.isEmpty())
        refusal = notWritten(m_db.lastError().text());
    m_db.rollback();
    return refusal;
}

// Expects a name already trimmed and must run inside change(), since it queries special_timetables
// directly. `id` is the timetable that may keep the name; 0 for a new one excludes no row, as
// SQLite numbers these rows from 1.
QString CalendarStore::checkName(const QString& name, qint64 id) const
{
    if (name.isEmpty())
        return QStringLiteral("اكتب اسم الجدول الخاص.");
    if (name.size() > NameLength)
        return QStringLiteral("اسم الجدول طويل: اكتبه في %1 حرفا أو أقل.").arg(NameLength);
    if (read(m_db, QStringLiteral("SELECT 1 FROM special_timetables WHERE name=? AND id<>?"), { name, id }).next())
        return QStringLiteral("يوجد جدول خاص بالاسم «%1»: اختر اسما آخر.").arg(name);
    return {};
}

QString CalendarStore::addTimetable(const QString& name, qint64* id)
{
    const QString trimmed = name.trimmed();
    qint64 newId = 0;
    const QString refusal = change([&] {
        const QString problem = checkName(trimmed, 0);
        if (!problem.isEmpty())
            return problem;
        newId = write(m_db, QStringLiteral("INSERT INTO special_timetables (name) VALUES (?)"), { trimmed })
                    .lastInsertId()
                    .toLongLong();
        // A new timetable starts with its full set of rows, sw1 running from 1 to TimetableRows,
        // each holding the marker 1 in place of a time. Queries with ta3<>1 pass over them until a
        // time is stored.
        for (int row = 1; row <= TimetableRows; ++row)
            write(m_db, QStringLiteral("INSERT INTO special_bells (timetable, sw1, ta3, sw2) VALUES (?, ?, 1, NULL)"),
                  { newId, row });
        return QString();
    });
    // The id is handed out after the commit has succeeded; a caller that does not need it may pass
    // null.
    if (refusal.isEmpty() && id)
        *id = newId;
    return refusal;
}

QString CalendarStore::renameTimetable(qint64 id, const QString& name)
{
    const QString trimmed = name.trimmed();
    return change([&] {
        // An UPDATE that matches no row is no error to the engine, so a timetable already gone has
        // to be looked for first.
        if (!timetable(id))
            return QStringLiteral("الجدول الخاص لم يعد موجودا.");
        // Its own id is passed, so saving a timetable under the name it already has is not taken
        // for a duplicate.
        const QString problem = checkName(trimmed, id);
        if (!problem.isEmpty())
            return problem;
        write(m_db, QStringLiteral("UPDATE special_timetables SET name=? WHERE id=?"), { trimmed, id });
        return QString();
    });
}

QString CalendarStore::removeTimetable(qint64 id, CalendarDate::Reckoning reckoning)
{
    return change([&] {
        const std::optional<Timetable> doomed = timetable(id);
        if (!doomed)
            return QStringLiteral("الجدول الخاص لم يعد موجودا.");
        // An entry refers to its timetable by number alone and the table declares no foreign key,
        // so this search is what keeps a removal from leaving entries that point nowhere.
        QSqlQuery users = read(m_db,
                               QStringLiteral("SELECT %1 FROM calendar_entries WHERE kind=? AND timetable=? "
                                              "ORDER BY first_day")
                                   .arg(EntryColumns),
                               { SpecialKind, id });
        QStringList days;
        while (users.next())
            days.append(QStringLiteral("- ") + daysText(entryOf(users), reckoning));
        if (!days.isEmpty())
            return QStringLiteral("لا يمكن حذف الجدول الخاص «%1» لأن هذه الأيام تستعمله:\n%2\n"
                                  "غير هذه الأيام او احذفها أولا.")
                .arg(doomed->name, days.join(QLatin1Char('\n')));
        write(m_db, QStringLiteral("DELETE FROM special_bells WHERE timetable=?"), { id });
        // Its sounds go with it: a timetable added later may be given the same number.
        if (hasTable(BellSoundStore::TableName))
            write(m_db, QStringLiteral("DELETE FROM bell_sounds WHERE slot=0 AND timetable=?"), { id });
        write(m_db, QStringLiteral("DELETE FROM special_timetables WHERE id=?"), { id });
        return QString();
    });
}

// Puts the entry in order as well as checking it: a missing last day is filled in, the note
// trimmed and a day off's timetable cleared. Callers pass a copy, so a refusal leaves their own
// entry alone. The dates come first because the overlap search needs both of them valid.
QString CalendarStore::checkEntry(Entry* entry, CalendarDate::Reckoning reckoning) const
{
    if (!entry->first.isValid())
        return QStringLiteral("اكتب تاريخ اليوم الأول.");
    if (!entry->last.isValid())
        entry->last = entry->first;
    if (entry->last < entry->first)
        return QStringLiteral("اليوم الأخير %1 قبل اليوم الأول %2: اكتب التاريخين من جديد.")
            .arg(CalendarDate::labelled(entry->last, reckoning), CalendarDate::labelled(entry->first, reckoning));
    // daysTo leaves out the first day: from the 1st to the 3rd it gives 2 for three days. With >=
    // the longest range accepted is therefore exactly LongestRangeDays days, both ends counted.
    if (entry->first.daysTo(entry->last) >= LongestRangeDays)
        return QStringLiteral("الفترة من %1 الى %2 أطول من %3 يوما: تأكد من السنة في التاريخين.")
            .arg(CalendarDate::labelled(entry->first, reckoning), CalendarDate::labelled(entry->last, reckoning))
            .arg(LongestRangeDays);
    entry->note = entry->note.trimmed();
    if (entry->note.size() > NoteLength)
        return QStringLiteral("الملاحظة طويلة: اكتبها في %1 حرفا أو أقل.").arg(NoteLength);
    if (entry->kind == Kind::Special) {
        if (entry->timetable == 0)
            return QStringLiteral("اختر الجدول الخاص الذي يقرع في هذه الأيام.");
        if (!timetable(entry->timetable))
            return QStringLiteral("الجدول الخاص المختار لم يعد موجودا.");
    } else {
        entry->timetable = 0;
    }
    // An entry being edited may have been removed meanwhile; the UPDATE would then match nothing
    // and still report success.
    if (entry->id != 0
        && !read(m_db, QStringLiteral("SELECT 1 FROM calendar_entries WHERE id=?"), { entry->id }).next())
        return QStringLiteral("هذا اليوم لم يعد مسجلا.");
    // The bounds are bound crosswise: a stored range overlaps when it starts by the new last day
    // and ends on or after the new first day. For a new 10th to 12th, a stored 12th to 15th is
    // found and a 13th to 15th is not. The entry's own id is left out, so an edit does not collide
    // with itself.
    QSqlQuery other = read(m_db,
                           QStringLiteral("SELECT %1 FROM calendar_entries WHERE first_day<=? AND last_day>=? "
                                          "AND id<>? ORDER BY first_day LIMIT 1")
                               .arg(EntryColumns),
                           { isoDay(entry->last), isoDay(entry->first), entry->id });
    if (other.next()) {
        const Entry taken = entryOf(other);
        return QStringLiteral("هذه الأيام تتداخل مع أيام مسجلة من قبل: %1%2.\nلكل يوم مدخل واحد فقط: غير "
                              "التاريخين أو غير المدخل المسجل.")
            .arg(daysText(taken, reckoning),
                 taken.note.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(taken.note));
    }
    return {};
}

QString CalendarStore::saveEntry(Entry* entry, CalendarDate::Reckoning reckoning)
{
    // Worked on as a copy: the caller's entry gets its new id and tidied values once the commit
    // has succeeded, and stays as it was after a refusal.
    Entry checked = *entry;
    const QString refusal = change([&] {
        const QString problem = checkEntry(&checked, reckoning);
        if (!problem.isEmpty())
            return problem;
        // In the order of the first five placeholders of both statements below. The note column is
        // NOT NULL, so coalesce stores an empty text when the note is bound as NULL.
        const QVariantList values { isoDay(checked.first), isoDay(checked.last),
                                    checked.kind == Kind::Special ? SpecialKind : DayOffKind,
                                    checked.kind == Kind::Special ? QVariant(checked.timetable) : QVariant(),
                                    checked.note };
        if (checked.id == 0) {
            checked.id = write(m_db,
                               QStringLiteral("INSERT INTO calendar_entries (first_day, last_day, kind, timetable, "
                                              "note) VALUES (?, ?, ?, ?, coalesce(?, ''))"),
                               values)
                             .lastInsertId()
                             .toLongLong();
        } else {
            // The id is added at the end because WHERE holds the last placeholder.
            write(m_db,
                  QStringLiteral("UPDATE calendar_entries SET first_day=?, last_day=?, kind=?, timetable=?, "
                                 "note=coalesce(?, '') "
                                 "WHERE id=?"),
                  values + QVariantList { checked.id });
        }
        return QString();
    });
    if (refusal.isEmpty())
        *entry = checked;
    return refusal;
}

QString CalendarStore::addEntries(QList<Entry>* entries, CalendarDate::Reckoning reckoning)
{
    QList<Entry> checked = *entries;
    const QString refusal = change([&] {
        // Rows inserted earlier in this loop are visible to checkEntry within the same
        // transaction, so two entries of the list that overlap each other are refused, and the
        // whole list with them.
        for (Entry& entry : checked) {
            // Cleared so that checkEntry treats it as new, whatever id the caller's list carried.
            entry.id = 0;
            const QString problem = checkEntry(&entry, reckoning);
            // The entry's days go in front of the problem, since the caller handed over a list and
            // must learn which one stopped it.
            if (!problem.isEmpty())
                return QStringLiteral("%1: %2").arg(daysText(entry, reckoning), problem);
            entry.id = write(m_db,
                             QStringLiteral("INSERT INTO calendar_entries (first_day, last_day, kind, timetable, "
                                            "note) VALUES (?, ?, ?, ?, coalesce(?, ''))"),
                             { isoDay(entry.first), isoDay(entry.last),
                               entry.kind == Kind::Special ? SpecialKind : DayOffKind,
                               entry.kind == Kind::Special ? QVariant(entry.timetable) : QVariant(), entry.note })
                           .lastInsertId()
                           .toLongLong();
        }
        return QString();
    });
    if (refusal.isEmpty())
        *entries = checked;
    return refusal;
}

QString CalendarStore::removeEntry(qint64 id)
{
    return change([&] {
        // Deleting an id that is not there is no error to the engine; the count of rows tells it
        // apart from a real removal.
        if (write(m_db, QStringLiteral("DELETE FROM calendar_entries WHERE id=?"), { id }).numRowsAffected() != 1)
            return QStringLiteral("هذا اليوم لم يعد مسجلا.");
        return QString();
    });
}

QString CalendarStore::daysText(const Entry& entry, CalendarDate::Reckoning reckoning)
{
    // A missing last day reads as a single day, just as checkEntry fills it in.
    if (entry.last == entry.first || !entry.last.isValid())
        return CalendarDate::labelled(entry.first, reckoning);
    return QStringLiteral("من %1 الى %2")
        .arg(CalendarDate::labelled(entry.first, reckoning), CalendarDate::labelled(entry.last, reckoning));
}

// The four queries take the timetable's id as their one bound value. ta3<>1 drops the placeholder
// rows, and rows whose ta3 is NULL as well, since a comparison with NULL is not true in SQL.
// Without ORDER BY the order of the rows is left to the engine.
QString CalendarStore::TimetableGridQuery()
{
    return QStringLiteral("SELECT sw1, ta3, sw2 FROM special_bells WHERE timetable=? AND ta3<>1");
}

// Keeps the placeholders, for callers that need the timetable's empty rows too.
QString CalendarStore::TimetableAllRowsQuery()
{
    return QStringLiteral("SELECT sw1, ta3, sw2 FROM special_bells WHERE timetable=?");
}

// ta3 is a TEXT column, so the order is that of the text: "07:30" comes before "10:15", while
// "7:30" would come after it.
QString CalendarStore::TimetableOrderedQuery()
{
    return QStringLiteral("SELECT sw1, ta3, sw2 FROM special_bells WHERE timetable=? AND ta3<>1 ORDER BY ta3");
}

// Has no sw1, so time and message stand at positions 0 and 1 here, not 1 and 2 as in the other
// three.
QString CalendarStore::TimetableRunListQuery()
{
    return QStringLiteral("SELECT ta3, sw2 FROM special_bells WHERE timetable=? AND ta3<>1 ORDER BY ta3");
}
