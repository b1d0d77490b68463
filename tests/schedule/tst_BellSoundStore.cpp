/*
 * Checks that a bell's chosen sound is stored per table and row, that it follows the bells through
 * copies, clears and removals, and that the file gains no sound table before it is needed.
 * SoundFixture makes a file with two Saturday bells and opens it through the static ScheduleStore
 * connection, which BellSoundStore, BellCopy and CalendarStore all work on. A default Choice means
 * the ordinary bell and is represented by having no stored row. Tests write through set() or
 * BellCopy and usually reopen the connection before reading back.
 */
#include "schedule/BellSoundStore.h"

#include "schedule/BellCopy.h"
#include "schedule/CalendarStore.h"
#include "schedule/ScheduleStore.h"
#include "tests/support/TestMachine.h"

#include <QCryptographicHash>
#include <QTest>

namespace {
// Day slots, Friday 0 .. Saturday 6.
constexpr qint16 Saturday = 6;
constexpr qint16 Sunday = 5;

using Kind = BellSoundStore::Kind;
using Choice = BellSoundStore::Choice;

// A timetable file of the test's own, made as a new school's is, opened as a start path opens it.
class SoundFixture
{
public:
    SoundFixture()
    {
        machine.createDatabase();
        machine.execSql(QStringLiteral("UPDATE sabt SET ta3='07:00:00', sw2='الطابور' WHERE sw1=1"));
        machine.execSql(QStringLiteral("UPDATE sabt SET ta3='07:30:00', sw2='الحصة الأولى' WHERE sw1=2"));
        open();
    }

    void open()
    {
        ScheduleStore::CreateDayRecordsets();
        ScheduleStore::ConnectionSuffix = QStringLiteral(";");
        ScheduleStore::OpenScheduleConnection();
    }

    // Built anew on each call from the current connection, so a call after open() reads through
    // the reopened one.
    BellSoundStore store() const { return BellSoundStore(*ScheduleStore::ScheduleConnection); }

    qint64 addTimetable(const QString& name) const
    {
        qint64 id = 0;
        const QString refusal = CalendarStore(*ScheduleStore::ScheduleConnection).addTimetable(name, &id);
        if (!refusal.isEmpty())
            qFatal("cannot add the timetable: %s", qPrintable(refusal));
        return id;
    }

    // For preparing data that must be accepted: a refusal ends the run. Tests that expect a
    // refusal call setChoice() themselves. Passing a default Choice removes a stored sound.
    void set(const BellTable& table, int sequence, const Choice& choice)
    {
        const QString refusal = store().setChoice(table, sequence, choice);
        if (!refusal.isEmpty())
            qFatal("cannot store the sound: %s", qPrintable(refusal));
    }

    QByteArray fileDigest() const
    {
        return QCryptographicHash::hash(machine.readFile(machine.databaseFile()), QCryptographicHash::Sha256);
    }

    TestMachine machine;
};
} // namespace

// Which sound each bell has, in a table of its own beside the day tables.
class tst_BellSoundStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aChoiceIsStoredAndReadBack_data();
    void aChoiceIsStoredAndReadBack();
    void anOldFileIsUntouchedUntilTheFirstSound();
    void aNameOutsideTheFolderIsRefused_data();
    void aNameOutsideTheFolderIsRefused();
    void aCopyTakesTheSoundsAndAClearDropsThem();
    void aRemovedTimetableLeavesNoSounds();
};

void tst_BellSoundStore::aChoiceIsStoredAndReadBack_data()
{
    QTest::addColumn<bool>("special");
    // The kind travels as a plain int, which QTest can hold without a metatype declaration, and is
    // cast back when the Choice is built.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file");

    QTest::newRow("day, file only") << false << int(Kind::File) << QStringLiteral("النشيد الوطني.ogg");
    QTest::newRow("day, rings then file") << false << int(Kind::BellThenFile) << QStringLiteral("period 1.wav");
    QTest::newRow("special timetable, file") << true << int(Kind::File) << QStringLiteral("quran.mp3");
    QTest::newRow("special timetable, both") << true << int(Kind::BellThenFile) << QStringLiteral("end.flac");
}

void tst_BellSoundStore::aChoiceIsStoredAndReadBack()
{
    QFETCH(bool, special);
    QFETCH(int, kind);
    QFETCH(QString, file);
    SoundFixture fixture;
    // A special table can be named only after its timetable is added, because the store hands out
    // the number.
    const BellTable table
        = special ? BellTable::special(fixture.addTimetable(QStringLiteral("اختبارات"))) : BellTable::day(Saturday);
    const Choice choice { Kind(kind), file };

    fixture.set(table, 2, choice);

    // Read back through a fresh connection; the other rows and the other tables ring as always.
    fixture.open();
    QCOMPARE(fixture.store().choice(table, 2), choice);
    QCOMPARE(fixture.store().choice(table, 1), Choice());
    // Only rows with a sound of their own are listed, so one choice gives one entry, not one for
    // each row of the timetable.
    QCOMPARE(fixture.store().choices(table).size(), 1);
    // The other table has a row 2 as well, so this fails if sounds are keyed by row number without
    // the table.
    const BellTable other = special ? BellTable::day(Saturday) : BellTable::day(Sunday);
    QVERIFY(fixture.store().choices(other).isEmpty());

    // Back to the bell: the row is gone.
    fixture.set(table, 2, Choice());
    fixture.open();
    QVERIFY(fixture.store().choices(table).isEmpty());
}

void tst_BellSoundStore::anOldFileIsUntouchedUntilTheFirstSound()
{
    SoundFixture fixture;
    // Taken once the fixture is open, so whatever opening does to the file is not counted against
    // the store.
    const QByteArray before = fixture.fileDigest();

    // Reads, and a choice of the bell as always, store nothing.
    QVERIFY(!fixture.store().stored());
    QCOMPARE(fixture.store().choice(BellTable::day(Saturday), 1), Choice());
    // Storing the default has nothing to delete here and must not create the table just to find
    // that out.
    fixture.set(BellTable::day(Saturday), 1, Choice());
    QCOMPARE(fixture.fileDigest(), before);

    // A copy writes its bells but makes no table of sounds.
    QVERIFY(BellCopy(*ScheduleStore::ScheduleConnection)
                .copy(BellTable::day(Saturday), { BellTable::day(Sunday) })
                .isEmpty());
    // The copy has changed the file, so the digest no longer helps and stored() is asked instead.
    QVERIFY(!fixture.store().stored());

    // The first sound makes its table.
    fixture.set(BellTable::day(Saturday), 1, { Kind::File, QStringLiteral("anthem.wav") });
    // After reopening, the answer has to come from the file and not from something remembered by
    // the connection that wrote.
    fixture.open();
    QVERIFY(fixture.store().stored());
}

void tst_BellSoundStore::aNameOutsideTheFolderIsRefused_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("a path up") << QStringLiteral("../secret.wav");
    QTest::newRow("a folder inside") << QStringLiteral("old/anthem.wav");
    QTest::newRow("an absolute path") << QStringLiteral("/etc/shadow");
    // A backslash is an ordinary name character on Linux but separates folders on Windows, so it
    // is refused as well as the slash.
    QTest::newRow("a backslash") << QStringLiteral("..\\anthem.wav");
    // Has no separator in it, so a check for slashes alone would let it through.
    QTest::newRow("the parent") << QStringLiteral("..");
    // Two spaces are not an empty string, so testing for emptiness without trimming would miss
    // this.
    QTest::newRow("no name") << QStringLiteral("  ");
    QTest::newRow("a control character") << QStringLiteral("anthem\n.wav");
    // One character over the limit, built from the constant so that the row follows a change to
    // it.
    QTest::newRow("too long") << QString(BellSoundStore::NameLength + 1, QLatin1Char('a'));
}

void tst_BellSoundStore::aNameOutsideTheFolderIsRefused()
{
    QFETCH(QString, name);
    SoundFixture fixture;
    const QByteArray before = fixture.fileDigest();

    QVERIFY(!BellSoundStore::nameRefusal(name).isEmpty());
    const QString refusal = fixture.store().setChoice(BellTable::day(Saturday), 1, { Kind::File, name });
    // setChoice() passes on the wording of nameRefusal(), so a caller that checks a name
    // beforehand shows the same text as the write.
    QCOMPARE(refusal, BellSoundStore::nameRefusal(name));

    QCOMPARE(fixture.fileDigest(), before);
    // A refused first sound must not leave an empty table behind.
    QVERIFY(!fixture.store().stored());
}

void tst_BellSoundStore::aCopyTakesTheSoundsAndAClearDropsThem()
{
    SoundFixture fixture;
    const qint64 exams = fixture.addTimetable(QStringLiteral("اختبارات"));
    const Choice anthem { Kind::BellThenFile, QStringLiteral("anthem.ogg") };
    const Choice first { Kind::File, QStringLiteral("first.wav") };
    fixture.set(BellTable::day(Saturday), 1, anthem);
    fixture.set(BellTable::day(Saturday), 2, first);
    // Sunday's own sound goes with its bells.
    fixture.set(BellTable::day(Sunday), 7, { Kind::File, QStringLiteral("old.wav") });

    // Sunday holds a sound for row 7 and Saturday holds sounds for rows 1 and 2. The copy has to
    // replace, not merge: a merge would leave Sunday with three entries, 1, 2 and 7, and the
    // comparison with Saturday's two would fail.
    BellCopy copier(*ScheduleStore::ScheduleConnection);
    const QString refusal
        = copier.copy(BellTable::day(Saturday), { BellTable::day(Sunday), BellTable::special(exams) });
    QVERIFY2(refusal.isEmpty(), qPrintable(refusal));

    fixture.open();
    const QHash<qint64, Choice> saturday = fixture.store().choices(BellTable::day(Saturday));
    QCOMPARE(saturday.size(), 2);
    QCOMPARE(saturday.value(1), anthem);
    QCOMPARE(fixture.store().choices(BellTable::day(Sunday)), saturday);
    QCOMPARE(fixture.store().choices(BellTable::special(exams)), saturday);

    // The earlier copier was built on the connection from before open(), so a new one is made on
    // the current connection.
    QVERIFY(BellCopy(*ScheduleStore::ScheduleConnection).clear(BellTable::day(Sunday)).isEmpty());
    fixture.open();
    QVERIFY(fixture.store().choices(BellTable::day(Sunday)).isEmpty());
    // The clear is limited to Sunday; the equal sounds on the day they were copied from stay.
    QCOMPARE(fixture.store().choices(BellTable::day(Saturday)), saturday);
}

void tst_BellSoundStore::aRemovedTimetableLeavesNoSounds()
{
    SoundFixture fixture;
    const qint64 exams = fixture.addTimetable(QStringLiteral("اختبارات"));
    fixture.set(BellTable::special(exams), 1, { Kind::File, QStringLiteral("exam.wav") });
    CalendarStore calendar(*ScheduleStore::ScheduleConnection);
    // No calendar entry uses the timetable, so the removal is not refused.
    QVERIFY(calendar.removeTimetable(exams, CalendarDate::Reckoning::Gregorian).isEmpty());

    // A timetable added now may be given the same number; it starts with no sounds.
    const qint64 next = fixture.addTimetable(QStringLiteral("حفل"));
    QVERIFY(fixture.store().choices(BellTable::special(next)).isEmpty());
}

QTEST_GUILESS_MAIN(tst_BellSoundStore)
#include "tst_BellSoundStore.moc"
