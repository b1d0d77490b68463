/*
 * Replaces or blanks whole bell tables, each time inside one transaction run by change(). copy()
 * and clear() hand it their steps as a function; a step stops the work by returning a refusal or
 * by throwing, and then everything is rolled back. The question texts only read, so the caller
 * asks first and calls copy() or clear() after the answer. Day tables have a table each, while
 * special timetables share special_bells, which is why the writes branch on isDay().
 */
#include "schedule/BellCopy.h"

#include "schedule/AppError.h"
#include "schedule/BellSoundStore.h"
#include "schedule/Connection.h"
#include "schedule/DaySlots.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {
// A write the engine refused, inside a change.
struct WriteFailed
{
    // The engine's error text, which change() puts into its refusal.
    QString text;
};

// Values bind to the question marks in order. Throwing stops a run of writes at the first failure
// without each call having to be checked.
void write(const QSqlDatabase& db, const QString& text, const QVariantList& values = {})
{
    QSqlQuery query(db);
    bool done = query.prepare(text);
    for (const QVariant& value : values)
        query.addBindValue(value);
    done = done && query.exec();
    if (!done)
        throw WriteFailed { query.lastError().text() };
}

QString notWritten(const QString& engineText)
{
    return QStringLiteral("لم يتم الحفظ في ملف الجدول، ولم يتغير فيه شيء:\n%1").arg(engineText);
}

// How many bells, in words that read right after a number or stand for none.
QString bellCount(int count)
{
    if (count == 0)
        return QStringLiteral("لا أجراس فيه");
    if (count == 1)
        return QStringLiteral("جرس واحد");
    if (count == 2)
        return QStringLiteral("جرسان");
    // 3 to 10 take the plural and 11 upward the singular form: 10 gives "10 أجراس" and 11 gives
    // "11 جرسا".
    if (count <= 10)
        return QStringLiteral("%1 أجراس").arg(count);
    return QStringLiteral("%1 جرسا").arg(count);
}
} // namespace

// Keeps a reference, so the connection must outlive this object. m_db is a handle to the same
// database connection, not a second one.
BellCopy::BellCopy(const Connection& connection)
    : m_connection(connection)
    , m_db(connection.database())
{
}

QString BellCopy::refusal(const BellTable& source, const QList<BellTable>& targets) const
{
    // Must stay first: the later refusals read the source's title and bells.
    if (!source.exists(m_connection))
        return QStringLiteral("الجدول الخاص المنسوخ منه لم يعد موجودا.");
    if (targets.isEmpty())
        return QStringLiteral("اختر يوما واحدا على الأقل أو جدولا خاصا لتنسخ اليه.");
    for (const BellTable& target : targets) {
        if (target == source)
            return QStringLiteral("لا يمكن النسخ من %1 اليه نفسه.").arg(source.title(m_connection));
        if (!target.exists(m_connection))
            return QStringLiteral("أحد الجداول الخاصة المختارة لم يعد موجودا.");
    }
    // Copying an empty source would only wipe the targets, so the text points to clearing instead.
    if (source.bells(m_connection).isEmpty())
        return QStringLiteral("لا أجراس في %1 لتنسخ. لمسح أيام أخرى استعمل «مسح اليوم» في كل منها.")
            .arg(source.title(m_connection));
    return {};
}

QString BellCopy::bellsLine(const BellTable& table) const
{
    QStringList bells;
    for (const BellTable::Row& row : table.bells(m_connection)) {
        const QString message = row.message.toString().trimmed();
        // A bell without a message is shown by its time alone.
        bells.append(message.isEmpty() ? BellTable::timeText(row.stored)
                                       : QStringLiteral("%1 %2").arg(BellTable::timeText(row.stored), message));
    }
    return bells.join(QStringLiteral("، "));
}

QString BellCopy::question(const BellTable& source, const QList<BellTable>& targets) const
{
    QStringList lines;
    lines.append(QStringLiteral("ستنسخ أجراس %1 (%2):")
                     .arg(source.title(m_connection), bellCount(source.bells(m_connection).size())));
    lines.append(bellsLine(source));
    lines.append(QString());
    lines.append(QStringLiteral("وتحل محل كل ما في هذه الجداول:"));
    for (const BellTable& target : targets) {
        const int count = target.bells(m_connection).size();
        QString line = QStringLiteral("- %1: %2").arg(target.title(m_connection), bellCount(count));
        // A target without bells has nothing to lose, so its line ends after the count.
        if (count > 0)
            line += QStringLiteral(" تحذف: ") + bellsLine(target);
        lines.append(line);
    }
    lines.append(QString());
    lines.append(QStringLiteral("هل تريد النسخ؟"));
    return lines.join(QLatin1Char('\n'));
}

// Commits when steps returns an empty text and rolls back when it returns a refusal. WriteFailed
// and AppError become refusals too, so callers of copy() and clear() get a text for them and not
// an exception.
QString BellCopy::change(const std::function<QString()>& steps)
{
    if (!m_db.transaction())
        return notWritten(m_db.lastError().text());
    QString refused;
    try {
        refused = steps();
    } catch (const WriteFailed& failure) {
        refused = notWritten(failure.text);
    } catch (const AppError& error) {
        refused = notWritten(error.description());
    }
    if (refused.isEmpty() && m_db.commit())
        return {};
    // Still empty here means that the commit failed. Its error is read before the rollback, which
    // could replace it.
    if (refused.isEmpty())
        refused = notWritten(m_db.lastError().text());
    m_db.rollback();
    return refused;
}

void BellCopy::replaceRows(const BellTable& source, const BellTable& target, const QList<BellTable::Row>& rows)
{
    // Rows are deleted and inserted, not updated, so a target of 8 rows given a source of 5 ends
    // with 5.
    if (target.isDay()) {
        const QString table = DaySlots::tableName(target.slot());
        // A table name cannot be bound as a value, so it is put into the statement text.
        write(m_db, QStringLiteral("DELETE FROM %1").arg(table));
        for (const BellTable::Row& row : rows)
            write(m_db, QStringLiteral("INSERT INTO %1 (sw1, ta3, sw2) VALUES (?, ?, ?)").arg(table),
                  { row.sequence, row.stored, row.message });
    } else {
        write(m_db, QStringLiteral("DELETE FROM special_bells WHERE timetable=?"), { target.timetable() });
        for (const BellTable::Row& row : rows)
            write(m_db, QStringLiteral("INSERT INTO special_bells (timetable, sw1, ta3, sw2) VALUES (?, ?, ?, ?)"),
                  { target.timetable(), row.sequence, row.stored, row.message });
    }
    // The sounds go with the bells; a file that has never stored a sound has none to copy.
    if (!BellSoundStore(m_connection).stored())
        return;
    // Old sounds must go first: a leftover row with the same sw1 would clash with the primary key,
    // and the others would attach to the new bells.
    write(m_db, QStringLiteral("DELETE FROM bell_sounds WHERE slot=? AND timetable=?"), BellSoundStore::key(target));
    // The first two values are the target's key, written into each new row; the last two pick the
    // source's rows.
    write(m_db,
          QStringLiteral("INSERT INTO bell_sounds (slot, timetable, sw1, kind, file) "
                         "SELECT ?, ?, sw1, kind, file FROM bell_sounds WHERE slot=? AND timetable=?"),
          BellSoundStore::key(target) + BellSoundStore::key(source));
}

QString BellCopy::copy(const BellTable& source, const QList<BellTable>& targets)
{
    return change([&] {
        // Checked again inside the transaction: another window or program may have changed the
        // file since the question.
        const QString problem = refusal(source, targets);
        if (!problem.isEmpty())
            return problem;
        // Read once before the first write, so each target gets the same rows. refusal() has
        // already ruled out the source as a target.
        const QList<BellTable::Row> rows = source.rows(m_connection);
        for (const BellTable& target : targets)
            replaceRows(source, target, rows);
        return QString();
    });
}

QString BellCopy::clearQuestion(const BellTable& table) const
{
    const int count = table.bells(m_connection).size();
    if (count == 0)
        return {};
    return QStringLiteral("هل تريد مسح كل أجراس %1 (%2)؟\n%3\n\nتبقى صفوفه فارغة لتكتب فيها أجراسا جديدة.")
        .arg(table.title(m_connection), bellCount(count), bellsLine(table));
}

QString BellCopy::clear(const BellTable& table)
{
    return change([&] {
        if (!table.exists(m_connection))
            return QStringLiteral("الجدول الخاص لم يعد موجودا.");
        // A day's table is updated whole, but special_bells holds other timetables as well and
        // needs the WHERE.
        if (table.isDay())
            write(m_db, QStringLiteral("UPDATE %1 SET ta3=1, sw2=NULL").arg(DaySlots::tableName(table.slot())));
        else
            write(m_db, QStringLiteral("UPDATE special_bells SET ta3=1, sw2=NULL WHERE timetable=?"),
                  { table.timetable() });
        // A placeholder rings nothing, so it keeps no sound for the bell typed into it later.
        if (BellSoundStore(m_connection).stored())
            write(m_db, QStringLiteral("DELETE FROM bell_sounds WHERE slot=? AND timetable=?"),
                  BellSoundStore::key(table));
        // The empty text tells change() to commit.
        return QString();
    });
}
