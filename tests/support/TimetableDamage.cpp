/*
 * Damages chosen bytes of an SQLite file by writing to it directly, past the database engine.
 * rootPage() finds the page where a table starts, and overwrite() changes part of that page, then
 * raises the file's change counter.
 */
#include "tests/support/TimetableDamage.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtEndian>

namespace {
// Every timetable the program makes has the engine's default page size.
constexpr int PageSize = 4096;
// SQLite keeps its big-endian change counter here; a new value tells open connections that their
// cached pages are out of date.
constexpr int ChangeCounterOffset = 24;
} // namespace

bool TimetableDamage::overwrite(const QString& path, int page, int offset, int length, Fill fill)
{
    QFile file(path);
    if (page < 1 || page > pageCount(path) || !file.open(QIODevice::ReadWrite))
        return false;
    // A negative offset counts back from the page end: -100 starts at 3996, leaving room for 100
    // bytes.
    const int start = offset > 0 ? offset : PageSize + offset;
    if (start < 0 || start + length > PageSize)
        return false;
    QByteArray bytes(length, '\0');
    if (fill == Fill::Noise) {
        // The pattern is the same on every run: 11, 48, 85 and so on.
        for (int i = 0; i < length; ++i)
            bytes[i] = static_cast<char>((i * 37 + 11) % 251);
    }
    // Pages count from 1, so page 3 at offset 100 is byte 8292.
    if (!file.seek(qint64(page - 1) * PageSize + start) || file.write(bytes) != length)
        return false;
    uchar counter[4];
    if (!file.seek(ChangeCounterOffset) || file.read(reinterpret_cast<char*>(counter), 4) != 4)
        return false;
    qToBigEndian(qFromBigEndian<quint32>(counter) + 1, counter);
    return file.seek(ChangeCounterOffset) && file.write(reinterpret_cast<const char*>(counter), 4) == 4;
}

int TimetableDamage::pageCount(const QString& path)
{
    // A missing file has size 0 and so no pages, which makes overwrite() refuse it.
    return static_cast<int>(QFile(path).size() / PageSize);
}

int TimetableDamage::rootPage(const QString& path, const QString& table)
{
    const QString name = QStringLiteral("timetable-damage");
    // Stays 0 when the file or table cannot be found; overwrite() rejects that page number.
    int page = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?"));
            query.addBindValue(table);
            if (query.exec() && query.next())
                page = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return page;
}
