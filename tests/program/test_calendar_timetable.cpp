// Puts calendar data and bells' sounds into a timetable file through the program's own stores,
// for the whole-program tests and the screenshots.
// usage: test_calendar_timetable FILE timetable NAME [HH:MM:SS MESSAGE]...
//        test_calendar_timetable FILE dayoff FIRST LAST NOTE
//        test_calendar_timetable FILE special FIRST LAST TIMETABLE NOTE
//        test_calendar_timetable FILE sound TABLE SW1 KIND SOUND_FILE
// Dates are Gregorian, yyyy-mm-dd, or Hijri, yyyy/mm/dd, as staff type them in the calendar tab:
// in the Hijri reckoning the settings choose. A sound is given to the row SW1 of TABLE, a day
// table (sabt .. qamah) or a special timetable by its name; KIND is bell, file or both, and
// SOUND_FILE a name in the school's sound folder.

#include "schedule/BellSoundStore.h"
#include "schedule/BellTable.h"
#include "schedule/CalendarStore.h"
#include "schedule/Connection.h"
#include "schedule/DaySlots.h"
#include "schedule/HijriCalendar.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <optional>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    const QString command = args.value(2);
    if (args.size() < 4 || (command == QLatin1String("timetable") && args.size() % 2 != 0)
        || (command == QLatin1String("dayoff") && args.size() != 6)
        || (command == QLatin1String("special") && args.size() != 7)
        || (command == QLatin1String("sound") && args.size() != 7)) {
        err << "usage: test_calendar_timetable FILE timetable NAME [HH:MM:SS MESSAGE]...\n"
               "       test_calendar_timetable FILE dayoff FIRST LAST NOTE\n"
               "       test_calendar_timetable FILE special FIRST LAST TIMETABLE NOTE\n"
               "       test_calendar_timetable FILE sound TABLE SW1 KIND SOUND_FILE\n";
        return 2;
    }
    Connection connection;
    connection.Open(Connection::connectionTextFor(args.at(1), QStringLiteral(";")));
    CalendarStore store(connection);
    QString refusal;
    if (command == QLatin1String("timetable")) {
        qint64 id = 0;
        refusal = store.addTimetable(args.at(3), &id);
        QSqlQuery query(connection.database());
        for (int i = 4; refusal.isEmpty() && i + 1 < args.size(); i += 2) {
            query.prepare(QStringLiteral("UPDATE special_bells SET ta3=?, sw2=? WHERE timetable=? AND sw1=?"));
            query.addBindValue(args.at(i));
            query.addBindValue(args.at(i + 1));
            query.addBindValue(id);
            query.addBindValue((i - 4) / 2 + 1);
            if (!query.exec())
                refusal = query.lastError().text();
        }
    } else if (command == QLatin1String("sound")) {
        std::optional<BellTable> table;
        for (qint16 slot = 0; slot < DaySlots::DayCount; ++slot) {
            if (DaySlots::tableName(slot) == args.at(3))
                table = BellTable::day(slot);
        }
        for (const CalendarStore::Timetable& timetable : store.timetables()) {
            if (timetable.name == args.at(3))
                table = BellTable::special(timetable.id);
        }
        const BellSoundStore::Kind kind = BellSoundStore::kindOf(args.at(5));
        if (!table)
            refusal = QStringLiteral("no day table or special timetable is named ") + args.at(3);
        else if (BellSoundStore::kindWord(kind) != args.at(5))
            refusal = QStringLiteral("a sound is bell, file or both, not ") + args.at(5);
        else
            refusal = BellSoundStore(connection).setChoice(*table, args.at(4).toLongLong(), { kind, args.at(6) });
    } else {
        HijriCalendar::choose(Settings::hijriCalendar());
        const auto dateOf = [](const QString& text) {
            return text.contains(QLatin1Char('/')) ? CalendarDate::parse(text, CalendarDate::Reckoning::Hijri).date
                                                   : QDate::fromString(text, Qt::ISODate);
        };
        CalendarStore::Entry entry;
        entry.first = dateOf(args.at(3));
        entry.last = dateOf(args.at(4));
        entry.note = args.last();
        if (command == QLatin1String("special")) {
            entry.kind = CalendarStore::Kind::Special;
            for (const CalendarStore::Timetable& timetable : store.timetables()) {
                if (timetable.name == args.at(5))
                    entry.timetable = timetable.id;
            }
        }
        refusal = store.saveEntry(&entry, CalendarDate::Reckoning::Gregorian);
    }
    if (!refusal.isEmpty()) {
        err << "test_calendar_timetable: " << refusal << '\n';
        return 1;
    }
    return 0;
}
