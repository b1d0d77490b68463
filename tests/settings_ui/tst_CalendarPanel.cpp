/*
 * Drives the calendar tab of the settings window as a user would: days off, exam days, special
 * timetables with their sounds, previews, and import and export. Tests fill the timetable file
 * first, then openCalendar() writes the settings, starts the window and, if asked, enters edit
 * mode. Controls are reached by object name through the small helpers, and dates are typed as text
 * in the reckoning chosen. Results come from the list, from the recorded message boxes, and from
 * the file itself, read back or compared by digest where nothing may have changed.
 */
#include "SettingsWindowFixture.h"
#include "engine/SchoolSounds.h"
#include "schedule/BellSoundStore.h"
#include "schedule/CalendarStore.h"
#include "schedule/Connection.h"
#include "schedule/DaySlots.h"
#include "schedule/ScheduleStore.h"
#include "settings_ui/BellCopyDialog.h"
#include "settings_ui/BellSoundDialog.h"
#include "settings_ui/CalendarPanel.h"
#include "settings_ui/DataGrid.h"
#include "settings_ui/Form1.h"
#include "settings_ui/Form4.h"
#include "settings_ui/MonthView.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"
#include "tests/support/ReadOnlyFile.h"
#include "tests/support/TestCalendar.h"
#include "tests/support/TestWave.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {
// The 10th of Rajab 1448 in the tabular reckoning, a Sunday; tests type it as 1448/07/10. Umm
// al-Qura gives that date to the day before.
const QDate ExamsFirst(2026, 12, 20);
using Kind = BellSoundStore::Kind;
using Sounds = QHash<qint64, BellSoundStore::Choice>;

template<typename T> T* find(Form1* form, const char* name)
{
    // The whole tree under the window is searched, so controls of a dialog that is a child of the
    // window are found too. A missing name ends the test program, which is why callers use the
    // result without a check.
    T* control = form->findChild<T*>(QLatin1String(name));
    if (!control)
        qFatal("no control %s", name);
    return control;
}

void click(Form1* form, const char* name)
{
    // QPushButton ignores click() while it is disabled, so a test that expects an effect must
    // first bring the window into the mode that enables the button.
    find<QPushButton>(form, name)->click();
}

void type(Form1* form, const char* name, const QString& text)
{
    // Replaces the whole text, so what an earlier entry left in the box does not get mixed in.
    find<QLineEdit>(form, name)->setText(text);
}

QStringList listed(Form1* form)
{
    // A row becomes one text, its cells joined by a bar: first day, last day, kind, note. An entry
    // of a single day has an empty second cell, as in "1448/08/19||عطلة|يوم مفتوح".
    auto* list = find<QTableWidget>(form, "EntryList");
    QStringList rows;
    for (int row = 0; row < list->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < list->columnCount(); ++column)
            cells.append(list->item(row, column)->text());
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

// The tabular Hijri reckoning, in which most dates below are written; Umm al-Qura, the default,
// has tests of its own.
const QByteArray TabularReckoning = "\"HijriReckoning\"=\"islamic-civil\"\n";

// The settings window on the calendar tab, in edit mode when asked.
Form1* openCalendar(SettingsWindowFixture& fixture, bool editing, const QByteArray& settings = TabularReckoning)
{
    // The settings have to be written before start(), as the window takes its reckoning and
    // weekend from them. An empty `settings` leaves the defaults in force.
    fixture.writeSettings("False", settings);
    Form1* form = fixture.start();
    form->SSTab1()->setCurrentIndex(Form1::CalendarTab);
    if (editing)
        click(form, "Com44");
    return form;
}

// The month view's cell of a day of the month shown.
QTableWidgetItem* cellOf(MonthView* month, const QDate& date)
{
    // A date outside the weeks on show ends the test program, so tests first select a date in the
    // month they want unless it is already shown.
    for (int row = 0; row < MonthView::Weeks; ++row) {
        for (int column = 0; column < 7; ++column) {
            if (month->dateAt(row, column) == date)
                return month->grid()->item(row, column);
        }
    }
    qFatal("%s is not in the month shown", qPrintable(date.toString(Qt::ISODate)));
}

// The sounds of a table's bells, read back from the timetable file with a connection of the
// test's own.
Sounds storedSounds(const SettingsWindowFixture& fixture, const BellTable& table)
{
    // A second connection sees what was committed to the file, so a sound still held in the window
    // or in an open transaction would not pass for a stored one.
    Connection connection;
    connection.Open(Connection::connectionTextFor(fixture.machine.databaseFile(), QStringLiteral(";")));
    return BellSoundStore(connection).choices(table);
}

// Chooses `kind` with `file` for the current row of the special timetable's grid, through its
// rows' menu, and saves it; false when no dialog opened.
bool chooseSpecialSound(Form1* form, Kind kind, const QString& file)
{
    find<QAction>(form, "ActionBellSoundSpecial")->trigger();
    // Saved, it closes and is deleted.
    QPointer<BellSoundDialog> dialog = form->findChild<BellSoundDialog*>(QStringLiteral("BellSoundDialog"));
    if (!dialog || !dialog->isVisible())
        return false;
    auto* kinds = dialog->findChild<QComboBox*>(QStringLiteral("ComboKind"));
    // Chosen before the file, because the file box is disabled while the kind is the plain bell.
    kinds->setCurrentIndex(kinds->findData(int(kind)));
    dialog->findChild<QComboBox*>(QStringLiteral("ComboFile"))->setCurrentText(file);
    dialog->findChild<QPushButton*>(QStringLiteral("CommandSave"))->click();
    // Carries out the deletion now. A closed dialog still waiting for it would keep its name, and
    // the next search for BellSoundDialog could return the old one.
    SettingsWindowFixture::flushDeletes();
    return dialog.isNull() || !dialog->isVisible();
}

QString lastMessage()
{
    // Gives an empty text when no box was shown, so a check of the message fails normally instead
    // of reading from an empty list.
    return MessageBox::shown().isEmpty() ? QString() : MessageBox::shown().last().text;
}

QByteArray digest(const SettingsWindowFixture& fixture)
{
    // Two equal digests mean that the file's bytes are the same, which also rules out tables or
    // settings added quietly and not just changed rows.
    return QCryptographicHash::hash(fixture.machine.readFile(fixture.machine.databaseFile()),
                                    QCryptographicHash::Sha256);
}

// What the day view showed for a preview, looked at from inside its own event loop.
struct Seen
{
    // Both this and the rows stay empty when no day view was open at the time of looking.
    QString caption;
    QStringList rows;
    // The caption bar's colour.
    QColor bar;
};

Seen previewOf(const std::function<void()>& ask)
{
    Seen seen;
    // Set before ask(), because ask() does not return while the modal day view is open. The timer
    // fires in the view's own event loop, copies what it shows and presses its button, and that
    // lets ask() finish. Without it the test would hang there.
    QTimer::singleShot(0, [&seen] {
        auto* view = qobject_cast<Form4*>(QApplication::activeModalWidget());
        if (!view)
            return;
        seen.caption = view->Datvv()->caption();
        seen.bar = view->Datvv()->findChild<QLabel*>(QStringLiteral("caption"))->palette().color(QPalette::Highlight);
        const QAbstractItemModel* model = view->Datvv()->view()->model();
        // Columns 1 and 2 are the time and the message, so a row reads "07:00:00 الطابور".
        for (int row = 0; row < model->rowCount(); ++row)
            seen.rows.append(model->index(row, 1).data().toString() + QLatin1Char(' ')
                             + model->index(row, 2).data().toString());
        view->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    });
    ask();
    return seen;
}
} // namespace

// The settings window's calendar tab: where it sits, its edit mode, a school entering its
// holidays and exam days, bad input refused with its reason, and the previews.
class tst_CalendarPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theTabComesAfterTheDayTabsAndTheOptions();
    void anOldFileShowsAnEmptyCalendarAndIsNotChanged();
    void outsideEditModeNothingCanBeChanged();
    void editModeKeepsTheUserOnTheTab();
    void aSchoolEntersItsExamDaysAndHolidays();
    void badEntriesSayWhyAndSaveNothing_data();
    void badEntriesSayWhyAndSaveNothing();
    void anEntryIsChangedAndRemoved();
    void aTimetableStillUsedIsNotDeleted();
    void datesShowInTheChosenReckoning();
    void aDayOfTheMonthViewShowsItsEntry();
    void whatRingsOnADate_data();
    void whatRingsOnADate();
    void runWritesTheCellStillBeingEdited();
    void ummAlQuraIsTheDefault();
    void theMonthViewKeepsTheSchoolsWeek_data();
    void theMonthViewKeepsTheSchoolsWeek();
    void aHolidayCalendarIsImportedInEditModeOnly();
    void aReadOnlyTimetableRefusesEditMode();
    void theBellSoundItemWaitsForEditModeOnATimetable();
    void aSoundChosenForATimetablesRowIsStoredForIt_data();
    void aSoundChosenForATimetablesRowIsStoredForIt();
    void aCopyAndADeletionTakeTheTimetablesSounds();
};

void tst_CalendarPanel::theTabComesAfterTheDayTabsAndTheOptions()
{
    SettingsWindowFixture fixture;
    fixture.writeSettings();
    Form1* form = fixture.start();
    QTabWidget* tabs = form->SSTab1();
    // Seven days, the options and the calendar.
    QCOMPARE(tabs->count(), 9);
    QCOMPARE(tabs->tabText(DaySlots::OptionsTab), QStringLiteral("خيارات"));
    QCOMPARE(tabs->tabText(Form1::CalendarTab), QStringLiteral("التقويم"));
    QCOMPARE(tabs->widget(Form1::CalendarTab), form->calendar());
    QCOMPARE(form->calendar()->layoutDirection(), Qt::RightToLeft);
}

void tst_CalendarPanel::anOldFileShowsAnEmptyCalendarAndIsNotChanged()
{
    SettingsWindowFixture fixture;
    // Taken before the window opens, so that starting it, entering and leaving edit mode, and
    // opening it again are all covered by the comparison at the end.
    const QByteArray before = digest(fixture);
    Form1* form = openCalendar(fixture, true);
    QVERIFY(listed(form).isEmpty());
    QCOMPARE(find<QComboBox>(form, "TimetableChooser")->count(), 0);
    QCOMPARE(form->calendar()->timetableGrid()->caption(), QStringLiteral("لا يوجد جدول خاص بعد"));
    // Edit mode has to end first, as the window refuses to change tabs during it.
    click(form, "Com44");
    form->SSTab1()->setCurrentIndex(SettingsWindowFixture::SaturdaySlot);
    QVERIFY(fixture.reopen());
    QCOMPARE(digest(fixture), before);
}

void tst_CalendarPanel::outsideEditModeNothingCanBeChanged()
{
    SettingsWindowFixture fixture;
    // There must be a timetable, otherwise the chooser and the preview would have nothing to work
    // on and their being enabled would prove little.
    TestCalendar(fixture.machine.databaseFile()).addTimetable(QStringLiteral("اختبارات"));
    Form1* form = openCalendar(fixture, false);
    QVERIFY(!find<QGroupBox>(form, "EntryFrame")->isEnabled());
    for (const char* name : { "TimetableAdd", "TimetableRename", "TimetableRemove" })
        QVERIFY2(!find<QPushButton>(form, name)->isEnabled(), name);
    QVERIFY(!form->calendar()->timetableGrid()->allowUpdate());
    // The chooser works the other way round from the rest: free outside edit mode and locked
    // within it, so the timetable being edited cannot be switched for another.
    QVERIFY(find<QComboBox>(form, "TimetableChooser")->isEnabled());
    // The previews work in either mode.
    QVERIFY(find<QPushButton>(form, "PreviewDateButton")->isEnabled());
    QVERIFY(find<QPushButton>(form, "TimetablePreview")->isEnabled());
    QVERIFY(find<QLabel>(form, "LabelTimetableHint")->text().startsWith(QStringLiteral("اضغط «تعديل»")));

    click(form, "Com44");
    // Pressed already: the hint says only how to type the times.
    QCOMPARE(find<QLabel>(form, "LabelTimetableHint")->text(),
             QStringLiteral("اكتب الوقت مثل 7:30، أو 1 ليبقى السطر بدون جرس."));
    QCOMPARE(SettingsWindowFixture::caption(find<QPushButton>(form, "Com44")), QStringLiteral("تحديث"));
    QVERIFY(Module1::EditMode);
    QVERIFY(find<QGroupBox>(form, "EntryFrame")->isEnabled());
    QVERIFY(form->calendar()->timetableGrid()->allowUpdate());
    QVERIFY(form->calendar()->timetableGrid()->columnLocked(0));
    // Edit mode shows the placeholder rows too.
    QCOMPARE(form->calendar()->timetableGrid()->view()->model()->rowCount(), CalendarStore::TimetableRows);
    QVERIFY(!find<QComboBox>(form, "TimetableChooser")->isEnabled());
    click(form, "Com44");
    QCOMPARE(SettingsWindowFixture::caption(find<QPushButton>(form, "Com44")), QStringLiteral("تعديل"));
    QVERIFY(!Module1::EditMode);
    // A new timetable has nothing but placeholder rows, and outside edit mode these are hidden, so
    // its grid is empty.
    QCOMPARE(form->calendar()->timetableGrid()->view()->model()->rowCount(), 0);
}

void tst_CalendarPanel::editModeKeepsTheUserOnTheTab()
{
    SettingsWindowFixture fixture;
    Form1* form = openCalendar(fixture, true);
    form->SSTab1()->setCurrentIndex(SettingsWindowFixture::SaturdaySlot);
    // The refused change is undone: the calendar tab is current again and the user is told why.
    QCOMPARE(form->SSTab1()->currentIndex(), Form1::CalendarTab);
    QCOMPARE(lastMessage(), Form1::TabChangeRefused);
    // A day tab in edit mode keeps the user off this tab alike.
    click(form, "Com44");
    form->SSTab1()->setCurrentIndex(SettingsWindowFixture::SaturdaySlot);
    click(form, "Com44");
    form->SSTab1()->setCurrentIndex(Form1::CalendarTab);
    QCOMPARE(form->SSTab1()->currentIndex(), SettingsWindowFixture::SaturdaySlot);
}

void tst_CalendarPanel::aSchoolEntersItsExamDaysAndHolidays()
{
    SettingsWindowFixture fixture;
    Form1* form = openCalendar(fixture, true);

    // An exam timetable, its bells typed as in a day's grid.
    type(form, "TimetableName", QStringLiteral("اختبارات"));
    click(form, "TimetableAdd");
    QCOMPARE(find<QComboBox>(form, "TimetableChooser")->currentText(), QStringLiteral("اختبارات"));
    DataGrid* grid = form->calendar()->timetableGrid();
    QCOMPARE(grid->caption(), QStringLiteral("اختبارات"));
    QCOMPARE(grid->view()->model()->rowCount(), CalendarStore::TimetableRows);
    QCOMPARE(grid->columnCaption(1), QStringLiteral("الوقت"));
    // typeIntoCell() leaves the editor open and Enter commits it, which is when the time is
    // checked and written out in full: 7:30 becomes 07:30:00.
    SettingsWindowFixture::pressEnter(SettingsWindowFixture::typeIntoCell(grid, 0, 1, QStringLiteral("7:30")));
    SettingsWindowFixture::pressEnter(
        SettingsWindowFixture::typeIntoCell(grid, 0, 2, QStringLiteral("بداية الاختبار")));
    // There is no hour 25. The cell is refused with one message, and the row entered before it
    // keeps its time.
    SettingsWindowFixture::pressEnter(SettingsWindowFixture::typeIntoCell(grid, 1, 1, QStringLiteral("25:00")));
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().title, Form1::GridErrorCaption);
    QVERIFY(MessageBox::shown().first().text.contains(QStringLiteral("الوقت \"25:00\" غير صحيح")));
    QCOMPARE(grid->view()->model()->index(0, 1).data().toString(), QStringLiteral("07:30:00"));

    // Three exam days and the Eid holiday, typed in Hijri.
    type(form, "EntryFirst", QStringLiteral("1448/07/10"));
    type(form, "EntryLast", QStringLiteral("1448/07/12"));
    // The timetable itself is not chosen here: the one just added is the only one there is.
    find<QRadioButton>(form, "EntrySpecial")->setChecked(true);
    type(form, "EntryNote", QStringLiteral("اختبارات نهاية الفصل"));
    click(form, "EntryAdd");
    type(form, "EntryFirst", QStringLiteral("1448/10/01"));
    type(form, "EntryLast", QStringLiteral("1448/10/04"));
    find<QRadioButton>(form, "EntryDayOff")->setChecked(true);
    type(form, "EntryNote", QStringLiteral("عيد الفطر"));
    click(form, "EntryAdd");
    // Still the one message about 25:00, so both entries were accepted without a word.
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(listed(form),
             (QStringList { QStringLiteral("1448/07/10|1448/07/12|اختبارات|اختبارات نهاية الفصل"),
                            QStringLiteral("1448/10/01|1448/10/04|عطلة|عيد الفطر") }));
    auto* month = find<MonthView>(form, "MonthView");
    // Selecting a date brings its month into view, and cellOf() needs that.
    month->setSelectedDate(ExamsFirst);
    QCOMPARE(cellOf(month, ExamsFirst)->background().color(), CalendarPanel::SpecialColour);
    month->setSelectedDate(QDate(2027, 3, 13));
    QCOMPARE(cellOf(month, QDate(2027, 3, 13))->background().color(), CalendarPanel::DayOffColour);
    // The holiday covers four days, 10 to 13 March 2027. The 14th must have no colour, which shows
    // that the last day is included and the range goes no further.
    QCOMPARE(cellOf(month, QDate(2027, 3, 14))->background().style(), Qt::NoBrush);
    click(form, "Com44");

    // What the bells will do, read back from the file.
    const CalendarStore store(*ScheduleStore::ScheduleConnection);
    // The second of the three exam days, so the range is read back as a range and not just by its
    // ends.
    QCOMPARE(store.planFor(QDate(2026, 12, 21), 4).timetableName, QStringLiteral("اختبارات"));
    QCOMPARE(store.planFor(QDate(2027, 3, 12), 1).kind, DayPlan::Kind::DayOff);
    QCOMPARE(store.planFor(QDate(2027, 3, 14), 5).kind, DayPlan::Kind::Weekday);
}

void tst_CalendarPanel::badEntriesSayWhyAndSaveNothing_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("special");
    QTest::addColumn<QString>("said");
    // Stored: a day off from 1448/10/01 to 1448/10/04.
    QTest::newRow("a range that ends before it starts")
        << "1448/07/12"
        << "1448/07/10" << false << "اليوم الأخير 1448/07/10 هـ قبل اليوم الأول 1448/07/12 هـ";
    // In the tabular reckoning Safar has 29 days, so its 30th is refused. The same text is
    // accepted under Umm al-Qura in a later test.
    QTest::newRow("a date that does not exist") << "1448/02/30"
                                                << "" << false << "اليوم الأول: التاريخ 1448/02/30 هـ غير موجود";
    QTest::newRow("a last day that does not exist") << "1448/02/20"
                                                    << "1448/02/31" << false << "اليوم الأخير: التاريخ";
    // Starts before the stored days and ends on the second of them. Overlapping in part is enough
    // for a refusal, and the message names the stored range, not the typed one.
    QTest::newRow("an entry over a stored one")
        << "1448/09/29"
        << "1448/10/02" << false << "تتداخل مع أيام مسجلة من قبل: من 1448/10/01 هـ الى 1448/10/04 هـ";
    // The last day may be left empty, which means a single day, but the first may not.
    QTest::newRow("no first day") << ""
                                  << "" << false << "اليوم الأول: التاريخ «» غير مكتوب بالشكل الصحيح";
    QTest::newRow("a special day with no special timetable yet") << "1448/07/10"
                                                                 << "" << true << "اختر الجدول الخاص";
}

void tst_CalendarPanel::badEntriesSayWhyAndSaveNothing()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(bool, special);
    QFETCH(QString, said);
    SettingsWindowFixture fixture;
    // These are 1448/10/01 to 1448/10/04, the days the overlapping row runs into. They are stored
    // before the digest is taken and so belong to the state that must not change.
    TestCalendar(fixture.machine.databaseFile()).addDayOff(QDate(2027, 3, 10), QDate(2027, 3, 13));
    const QByteArray before = digest(fixture);
    Form1* form = openCalendar(fixture, true);
    type(form, "EntryFirst", first);
    type(form, "EntryLast", last);
    find<QRadioButton>(form, special ? "EntrySpecial" : "EntryDayOff")->setChecked(true);
    click(form, "EntryAdd");
    // One message, no more: the first thing found wrong is reported and the entry is given up.
    QCOMPARE(MessageBox::shown().size(), 1);
    QVERIFY2(lastMessage().contains(said), qPrintable(lastMessage()));
    QCOMPARE(MessageBox::shown().last().title, CalendarPanel::MessageTitle);
    QCOMPARE(listed(form).size(), 1);
    QCOMPARE(digest(fixture), before);
}

void tst_CalendarPanel::anEntryIsChangedAndRemoved()
{
    SettingsWindowFixture fixture;
    TestCalendar(fixture.machine.databaseFile())
        .addDayOff(QDate(2027, 3, 10), QDate(2027, 3, 13), QStringLiteral("عيد"));
    Form1* form = openCalendar(fixture, true);
    auto* list = find<QTableWidget>(form, "EntryList");
    // Selecting the row loads the entry into the boxes, from where it is changed or removed.
    list->setCurrentCell(0, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(find<QLineEdit>(form, "EntryFirst")->text(), QStringLiteral("1448/10/01"));
    QCOMPARE(find<QLineEdit>(form, "EntryLast")->text(), QStringLiteral("1448/10/04"));
    QCOMPARE(find<QLineEdit>(form, "EntryNote")->text(), QStringLiteral("عيد"));
    type(form, "EntryLast", QStringLiteral("1448/10/05"));
    type(form, "EntryNote", QStringLiteral("عيد الفطر"));
    // The new range, 1448/10/01 to 1448/10/05, contains the entry's old one. An entry must
    // therefore not count as overlapping itself when it is changed.
    click(form, "EntryChange");
    QCOMPARE(listed(form), QStringList { QStringLiteral("1448/10/01|1448/10/05|عطلة|عيد الفطر") });

    // The removal asks first; No keeps the entry.
    MessageBox::queueAnswer(QMessageBox::No);
    click(form, "EntryRemove");
    QCOMPARE(listed(form).size(), 1);
    MessageBox::queueAnswer(QMessageBox::Yes);
    click(form, "EntryRemove");
    QVERIFY(listed(form).isEmpty());
    QVERIFY(MessageBox::shown().last().text.contains(QStringLiteral("هل تريد حذف من 1448/10/01 هـ الى 1448/10/05 هـ")));
    // No is the default, so a careless Enter keeps the entry. The question names the range as
    // changed, ending on the 5th.
    QCOMPARE(MessageBox::shown().last().defaultButton, QMessageBox::No);
}

void tst_CalendarPanel::aTimetableStillUsedIsNotDeleted()
{
    SettingsWindowFixture fixture;
    TestCalendar calendar(fixture.machine.databaseFile());
    const qint64 exams = calendar.addTimetable(QStringLiteral("اختبارات"));
    // Three days use the timetable, and this use is what blocks its deletion.
    calendar.addSpecialDays(ExamsFirst, ExamsFirst.addDays(2), exams);
    Form1* form = openCalendar(fixture, true);
    // Refused at once, with the days, and no question first.
    click(form, "TimetableRemove");
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().icon, MessageBox::Icon::Warning);
    QVERIFY2(lastMessage().contains(QStringLiteral("لا يمكن حذف الجدول الخاص «اختبارات» لأن هذه الأيام تستعمله")),
             qPrintable(lastMessage()));
    QCOMPARE(find<QComboBox>(form, "TimetableChooser")->count(), 1);

    // A name already taken is refused as well; another is taken.
    type(form, "TimetableName", QStringLiteral("رمضان"));
    // The timetable added becomes the chosen one, so the renaming and the deletion below act on it
    // and not on the exam timetable.
    click(form, "TimetableAdd");
    type(form, "TimetableName", QStringLiteral("اختبارات"));
    click(form, "TimetableRename");
    QVERIFY(lastMessage().contains(QStringLiteral("اختر اسما آخر")));
    type(form, "TimetableName", QStringLiteral("جدول رمضان"));
    click(form, "TimetableRename");
    QCOMPARE(find<QComboBox>(form, "TimetableChooser")->currentText(), QStringLiteral("جدول رمضان"));
    // No day uses this timetable, so a question is asked this time and its answer has to be ready.
    MessageBox::queueAnswer(QMessageBox::Yes);
    click(form, "TimetableRemove");
    QCOMPARE(find<QComboBox>(form, "TimetableChooser")->count(), 1);
    // The box that offers timetables for a special day must drop the deleted one as well as the
    // chooser.
    QCOMPARE(find<QComboBox>(form, "EntryTimetable")->count(), 1);
}

void tst_CalendarPanel::datesShowInTheChosenReckoning()
{
    SettingsWindowFixture fixture;
    TestCalendar(fixture.machine.databaseFile())
        .addDayOff(QDate(2027, 3, 10), QDate(2027, 3, 13), QStringLiteral("عيد"));
    Form1* form = openCalendar(fixture, true);
    type(form, "EntryFirst", QStringLiteral("1448/07/10"));
    // Changing the reckoning rewrites the list and also the text waiting in the box: 1448/07/10
    // turns into 2026/12/20. If the text were left alone it would be read as a date of the other
    // calendar.
    find<QRadioButton>(form, "OptionGregorian")->setChecked(true);
    QCOMPARE(listed(form), QStringList { QStringLiteral("2027/03/10|2027/03/13|عطلة|عيد") });
    QCOMPARE(find<QLineEdit>(form, "EntryFirst")->text(), QStringLiteral("2026/12/20"));
    QCOMPARE(find<QLabel>(form, "MonthTitle")->text(), QStringLiteral("ديسمبر 2026 م"));
    // Typed now in Gregorian, stored as the same day.
    type(form, "EntryLast", QStringLiteral("2026/12/22"));
    click(form, "EntryAdd");
    find<QRadioButton>(form, "OptionHijri")->setChecked(true);
    // The entry was added last but stands first, because the list goes by date and December comes
    // before March.
    QCOMPARE(listed(form).first(), QStringLiteral("1448/07/10|1448/07/12|عطلة|"));
}

void tst_CalendarPanel::aDayOfTheMonthViewShowsItsEntry()
{
    SettingsWindowFixture fixture;
    TestCalendar(fixture.machine.databaseFile())
        .addDayOff(QDate(2027, 3, 10), QDate(2027, 3, 13), QStringLiteral("عيد"));
    Form1* form = openCalendar(fixture, true);
    auto* month = find<MonthView>(form, "MonthView");
    // The signal is sent directly, so the test does not depend on where the day is drawn.
    Q_EMIT month->clicked(QDate(2027, 3, 12));
    // One row of four columns.
    QCOMPARE(find<QTableWidget>(form, "EntryList")->selectedItems().size(), 4);
    QCOMPARE(find<QLineEdit>(form, "EntryNote")->text(), QStringLiteral("عيد"));
    // The entry's third day: 10 March is 1448/10/01, so the 12th is 1448/10/03. The preview takes
    // the day clicked, not the start of the entry.
    QCOMPARE(find<QLineEdit>(form, "PreviewDate")->text(), QStringLiteral("1448/10/03"));
    // A free day starts a new entry.
    Q_EMIT month->clicked(ExamsFirst);
    QVERIFY(find<QTableWidget>(form, "EntryList")->selectedItems().isEmpty());
    QCOMPARE(find<QLineEdit>(form, "EntryFirst")->text(), QStringLiteral("1448/07/10"));
    QVERIFY(find<QLineEdit>(form, "EntryLast")->text().isEmpty());
}

void tst_CalendarPanel::whatRingsOnADate_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("weekend");
    // whatRingsOnADate() stores the 07:45 bell as row 1 and the 07:00 bell as row 2, so the order
    // expected here can come from sorting alone.
    QTest::newRow("a plain Saturday rings its table, sorted by time, in the weekend's colour")
        << "1448/07/09"
        << "السبت 1448/07/09 هـ: جدول يوم السبت" << QStringList { "07:00:00 الطابور", "07:45:00 الحصة الأولى" } << true;
    // The date is a Sunday with an entry in the calendar, so the weekday's own table must not
    // appear.
    QTest::newRow("an exam day rings the exam timetable")
        << "1448/07/10"
        << "الأحد 1448/07/10 هـ: الجدول الخاص «اختبارات»" << QStringList { "08:00:00 بداية الاختبار" } << false;
    QTest::newRow("a day off rings nothing")
        << "1448/10/02"
        << "الخميس 1448/10/02 هـ: عطلة (عيد الفطر): لا يقرع الجرس" << QStringList {} << false;
}

void tst_CalendarPanel::whatRingsOnADate()
{
    QFETCH(QString, date);
    QFETCH(QString, caption);
    QFETCH(QStringList, rows);
    QFETCH(bool, weekend);
    SettingsWindowFixture fixture;
    fixture.setRow(QStringLiteral("sabt"), 1, QStringLiteral("07:45:00"), QStringLiteral("الحصة الأولى"));
    fixture.setRow(QStringLiteral("sabt"), 2, QStringLiteral("07:00:00"), QStringLiteral("الطابور"));
    TestCalendar calendar(fixture.machine.databaseFile());
    const qint64 exams = calendar.addTimetable(QStringLiteral("اختبارات"),
                                               { { QStringLiteral("08:00:00"), QStringLiteral("بداية الاختبار") } });
    calendar.addSpecialDays(ExamsFirst, ExamsFirst, exams);
    calendar.addDayOff(QDate(2027, 3, 10), QDate(2027, 3, 13), QStringLiteral("عيد الفطر"));
    // Not in edit mode, since previews are meant to work without it.
    Form1* form = openCalendar(fixture, false);
    type(form, "PreviewDate", date);
    const Seen seen = previewOf([form] { click(form, "PreviewDateButton"); });
    // A date that could not be read would be reported in a box and not previewed.
    QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(lastMessage()));
    QCOMPARE(seen.caption, caption);
    QCOMPARE(seen.rows, rows);
    QCOMPARE(seen.bar == MonthView::WeekendColour, weekend);
    // Enter in the box shows the same.
    const Seen entered = previewOf([form] { QTest::keyClick(find<QLineEdit>(form, "PreviewDate"), Qt::Key_Return); });
    QCOMPARE(entered.caption, caption);
    // The preview has a recordset slot of its own and must leave it closed when the view is gone.
    QVERIFY(ScheduleStore::DayRecordsets.at(ScheduleStore::PreviewSlot)->State() == Recordset::adStateClosed);

    // The special timetable alone, from its own page.
    const Seen timetable = previewOf([form] { click(form, "TimetablePreview"); });
    QCOMPARE(timetable.caption, QStringLiteral("اختبارات"));
    // Shown by itself, the timetable has its bare name as caption, with no date or weekday.
    QCOMPARE(timetable.rows, QStringList { QStringLiteral("08:00:00 بداية الاختبار") });
}

void tst_CalendarPanel::runWritesTheCellStillBeingEdited()
{
    SettingsWindowFixture fixture;
    TestCalendar(fixture.machine.databaseFile()).addTimetable(QStringLiteral("اختبارات"));
    Form1* form = openCalendar(fixture, true);
    // No Enter follows, so the editor is still open with 9:15 in it when Command10 is pressed.
    QVERIFY(SettingsWindowFixture::typeIntoCell(form->calendar()->timetableGrid(), 2, 1, QStringLiteral("9:15")));
    click(form, "Command10");
    SettingsWindowFixture::flushDeletes();
    const QString name = QStringLiteral("calendar-test-read");
    QString stored;
    {
        // The database and the query live in this block because Qt wants them gone before
        // removeDatabase() is called for their connection name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(fixture.machine.databaseFile());
        QVERIFY(db.open());
        QSqlQuery query(db);
        // Row index 2 of the grid is sequence number 3.
        QVERIFY(query.exec(QStringLiteral("SELECT ta3 FROM special_bells WHERE sw1=3")) && query.next());
        stored = query.value(0).toString();
    }
    QSqlDatabase::removeDatabase(name);
    QCOMPARE(stored, QStringLiteral("09:15:00"));
}

void tst_CalendarPanel::ummAlQuraIsTheDefault()
{
    // Eid typed from the official calendar is the official day; Safar's thirtieth exists.
    SettingsWindowFixture fixture;
    // Empty settings, so no reckoning is named and the default applies.
    Form1* form = openCalendar(fixture, true, QByteArray());
    type(form, "EntryFirst", QStringLiteral("1448/10/01"));
    type(form, "EntryLast", QStringLiteral("1448/10/03"));
    type(form, "EntryNote", QStringLiteral("عيد الفطر"));
    click(form, "EntryAdd");
    // The 30th of Safar, refused in the tabular reckoning, is 13 August 2026 here. With the last
    // day left empty the entry covers that one day.
    type(form, "EntryFirst", QStringLiteral("1448/02/30"));
    type(form, "EntryLast", QString());
    type(form, "EntryNote", QString());
    click(form, "EntryAdd");
    QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(lastMessage()));
    const CalendarStore store(*ScheduleStore::ScheduleConnection);
    // The second argument is the weekday's slot, counted down from 6 for Saturday to 0 for Friday,
    // so this Monday is 4. The holiday must begin on Tuesday 9 March, one day earlier than the
    // tabular reckoning would put it, and end on Thursday the 11th.
    QCOMPARE(store.planFor(QDate(2027, 3, 8), 4).kind, DayPlan::Kind::Weekday);
    QCOMPARE(store.planFor(QDate(2027, 3, 9), 3).kind, DayPlan::Kind::DayOff);
    QCOMPARE(store.planFor(QDate(2027, 3, 11), 1).kind, DayPlan::Kind::DayOff);
    QCOMPARE(store.planFor(QDate(2027, 3, 12), 0).kind, DayPlan::Kind::Weekday);
    QCOMPARE(store.planFor(QDate(2026, 8, 13), 1).kind, DayPlan::Kind::DayOff);
    QCOMPARE(find<QLabel>(form, "MonthTitle")->text(), QStringLiteral("رجب 1448 هـ"));
}

void tst_CalendarPanel::theMonthViewKeepsTheSchoolsWeek_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("weekend");
    QTest::newRow("Friday and Saturday by default, at 800")
        << QByteArray() << 800 << QStringList { QStringLiteral("السبت"), QStringLiteral("الجمعة") };
    // Friday belongs to both weekends, so Thursday and Saturday are the columns that tell the two
    // settings apart.
    QTest::newRow("Thursday and Friday, at 1024") << QByteArray("\"WeekendDays\"=\"thursday-friday\"\n") << 1024
                                                  << QStringList { QStringLiteral("الخميس"), QStringLiteral("الجمعة") };
}

void tst_CalendarPanel::theMonthViewKeepsTheSchoolsWeek()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, width);
    QFETCH(QStringList, weekend);
    SettingsWindowFixture fixture;
    Form1* form = openCalendar(fixture, false, settings);
    // Keeps the 4:3 shape: 800 by 600 and 1024 by 768.
    form->resize(width, width * 3 / 4);
    form->show();
    // Column widths count only once the window has really been laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(form));
    auto* month = find<MonthView>(form, "MonthView");
    QTableWidget* grid = month->grid();
    const QStringList days { QStringLiteral("السبت"),    QStringLiteral("الأحد"),    QStringLiteral("الاثنين"),
                             QStringLiteral("الثلاثاء"), QStringLiteral("الأربعاء"), QStringLiteral("الخميس"),
                             QStringLiteral("الجمعة") };
    const QFontMetrics metrics(grid->horizontalHeader()->font());
    for (int column = 0; column < 7; ++column) {
        QTableWidgetItem* header = grid->horizontalHeaderItem(column);
        QCOMPARE(header->text(), days.at(column));
        // The whole name fits its column.
        QVERIFY2(grid->horizontalHeader()->sectionSize(column) >= metrics.horizontalAdvance(header->text()),
                 qPrintable(header->text()));
        // Checked in both directions: a weekend day must have the colour and a school day must
        // not.
        QCOMPARE(header->foreground().color() == MonthView::WeekendColour, weekend.contains(header->text()));
    }
    // The seven columns together fit the view, so no day is reached by scrolling sideways.
    QVERIFY(grid->horizontalHeader()->length() <= grid->viewport()->width());
    // 19 December 2026 is a Saturday, in the first column; Thursday the 24th in the sixth.
    const QTableWidgetItem* saturday = cellOf(month, QDate(2026, 12, 19));
    QCOMPARE(saturday->column(), 0);
    QCOMPARE(saturday->foreground().color() == MonthView::WeekendColour, weekend.contains(days.at(0)));
    const QTableWidgetItem* thursday = cellOf(month, QDate(2026, 12, 24));
    QCOMPARE(thursday->column(), 5);
    QCOMPARE(thursday->foreground().color() == MonthView::WeekendColour, weekend.contains(days.at(5)));
    // Days are written in the digits of every other date of the tab.
    QCOMPARE(saturday->text(), QStringLiteral("10"));
}

void tst_CalendarPanel::aHolidayCalendarIsImportedInEditModeOnly()
{
    SettingsWindowFixture fixture;
    // A single day in the middle of the second event below, so that this event cannot be imported.
    TestCalendar(fixture.machine.databaseFile())
        .addDayOff(QDate(2027, 1, 27), QDate(2027, 1, 27), QStringLiteral("يوم مفتوح"));
    const QString path = QDir(fixture.machine.machineDir()).filePath(QStringLiteral("عطل الإدارة.ics"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // In iCalendar an event's DTEND is the day after its last one. The first event is thus 9 to 12
    // March, which is 1448/10/01 to 1448/10/04, and the second is 24 to 30 January, across the
    // stored 27th.
    file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n"
               "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20270309\r\nDTEND;VALUE=DATE:20270313\r\n"
               "SUMMARY:عيد الفطر\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:b\r\nDTSTART;VALUE=DATE:20270124\r\nDTEND;VALUE=DATE:20270131\r\n"
               "SUMMARY:منتصف العام\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    file.close();
    Form1* form = openCalendar(fixture, false, QByteArray());
    CalendarPanel* panel = form->calendar();
    QVERIFY(!find<QPushButton>(form, "ImportIcs")->isEnabled());
    // Exporting changes nothing in the timetable and so is offered outside edit mode too.
    QVERIFY(find<QPushButton>(form, "ExportIcs")->isEnabled());
    const QByteArray before = digest(fixture);
    // Called directly, past the disabled button, so the refusal has to come from the import
    // itself.
    panel->importFile(path);
    QVERIFY(lastMessage().contains(QStringLiteral("اضغط «تعديل» أولا")));
    QCOMPARE(digest(fixture), before);

    click(form, "Com44");
    QVERIFY(find<QPushButton>(form, "ImportIcs")->isEnabled());
    // The question says what comes and what does not, and No, its default, adds nothing.
    MessageBox::queueAnswer(QMessageBox::No);
    panel->importFile(path);
    const MessageBox::Request asked = MessageBox::shown().last();
    QCOMPARE(asked.defaultButton, QMessageBox::No);
    QVERIFY2(asked.text.contains(QStringLiteral("+ من 1448/10/01 هـ الى 1448/10/04 هـ (عيد الفطر)")),
             qPrintable(asked.text));
    QVERIFY2(asked.text.contains(QStringLiteral("(السطر 10): يتداخل مع أيام مسجلة: 2027/01/27 م (يوم مفتوح)")),
             qPrintable(asked.text));
    QCOMPARE(digest(fixture), before);
    MessageBox::queueAnswer(QMessageBox::Yes);
    panel->importFile(path);
    // The free event was added and the overlapping one skipped, so one conflict does not stop the
    // whole import. The list is in order of date, and the single day has an empty last cell.
    QCOMPARE(listed(form),
             (QStringList { QStringLiteral("1448/08/19||عطلة|يوم مفتوح"),
                            QStringLiteral("1448/10/01|1448/10/04|عطلة|عيد الفطر") }));

    // A file that is no calendar says so and adds nothing.
    const QString broken = QDir(fixture.machine.machineDir()).filePath(QStringLiteral("broken.ics"));
    QFile bad(broken);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a calendar\n");
    bad.close();
    const int shown = MessageBox::shown().size();
    panel->importFile(broken);
    // One message and no question: there is nothing to agree to when the file cannot be read as a
    // calendar.
    QCOMPARE(MessageBox::shown().size(), shown + 1);
    QVERIFY2(lastMessage().contains(QStringLiteral("ولم يضف منه شيء:\nالسطر 1: الملف ليس ملف تقويم iCalendar")),
             qPrintable(lastMessage()));
    QCOMPARE(listed(form).size(), 2);

    // Exported, the file holds both.
    const QString out = QDir(fixture.machine.machineDir()).filePath(QStringLiteral("out.ics"));
    QVERIFY(panel->exportFile(out));
    const QByteArray written = fixture.machine.readFile(out);
    // The stored day is written back as a Gregorian date, although the tab shows it in Hijri.
    QVERIFY(written.contains("DTSTART;VALUE=DATE:20270127\r\n"));
    QVERIFY(written.contains("SUMMARY:عيد الفطر\r\n"));
}

void tst_CalendarPanel::aReadOnlyTimetableRefusesEditMode()
{
    SettingsWindowFixture fixture;
    // Declared after the fixture, so it is destroyed first, while the file it refers to still
    // belongs to a living fixture.
    const ReadOnlyFile readOnly(fixture.machine.databaseFile());
    if (!readOnly.ok())
        QSKIP("the file system cannot make the file read-only for this account");
    Form1* form = openCalendar(fixture, false);
    // Drops whatever was shown while the window opened, so the count below is about the click
    // alone.
    MessageBox::clearShown();
    click(form, "Com44");
    QCOMPARE(MessageBox::shown().size(), 1);
    QVERIFY2(lastMessage().startsWith(QStringLiteral("لا يمكن تعديل التقويم.")), qPrintable(lastMessage()));
    // The refusal has to leave the shared flag, the panel's own mode and the entry controls all
    // unchanged; one of them out of step would let the user type changes that cannot be saved.
    QVERIFY(!Module1::EditMode);
    QVERIFY(!form->calendar()->editMode());
    QVERIFY(!find<QGroupBox>(form, "EntryFrame")->isEnabled());
}

void tst_CalendarPanel::theBellSoundItemWaitsForEditModeOnATimetable()
{
    SettingsWindowFixture fixture;
    Form1* form = openCalendar(fixture, false);
    auto* sound = find<QAction>(form, "ActionBellSoundSpecial");
    // In the menu of the timetable grid's rows.
    QVERIFY(form->calendar()->timetableGrid()->view()->actions().contains(sound));
    QVERIFY(!sound->isEnabled());
    click(form, "Com44");
    // No special timetable yet: no bell to give a sound.
    QVERIFY(!sound->isEnabled());
    type(form, "TimetableName", QStringLiteral("اختبارات"));
    click(form, "TimetableAdd");
    // The first timetable enables the item during edit mode, without leaving it and entering
    // again.
    QVERIFY(sound->isEnabled());
    // The day grids' items are for a day's edit mode.
    QVERIFY(!find<QAction>(form, "ActionBellSound6")->isEnabled());
    click(form, "Com44");
    QVERIFY(!sound->isEnabled());
    // Triggered anyway outside edit mode, nothing opens.
    sound->trigger();
    QVERIFY(!form->findChild<BellSoundDialog*>());
}

void tst_CalendarPanel::aSoundChosenForATimetablesRowIsStoredForIt_data()
{
    QTest::addColumn<int>("sequence");
    QTest::addColumn<QString>("time");

    QTest::newRow("a bell's row") << 2 << QStringLiteral("09:00:00");
    // As in a day's grid: the row keeps its sound for the time typed later.
    QTest::newRow("a placeholder row") << 6 << QStringLiteral("1");
}

void tst_CalendarPanel::aSoundChosenForATimetablesRowIsStoredForIt()
{
    QFETCH(int, sequence);
    QFETCH(QString, time);
    SettingsWindowFixture fixture;
    const qint64 exams = TestCalendar(fixture.machine.databaseFile())
                             .addTimetable(QStringLiteral("اختبارات"),
                                           { { QStringLiteral("07:30:00"), QStringLiteral("بداية الاختبار") },
                                             { QStringLiteral("09:00:00"), QStringLiteral("نهاية الاختبار") } });
    QVERIFY(QDir().mkpath(SchoolSounds::folder()));
    QVERIFY(writeTestWave(SchoolSounds::pathOf(QStringLiteral("exam.wav")), 0.5));
    Form1* form = openCalendar(fixture, true);
    // A message still open in its cell is written before the dialog opens.
    QVERIFY(SettingsWindowFixture::typeIntoCell(form->calendar()->timetableGrid(), sequence - 1, 2,
                                                QStringLiteral("تنبيه")));
    QVERIFY(chooseSpecialSound(form, Kind::BellThenFile, QStringLiteral("exam.wav")));
    QCOMPARE(fixture.stored(QStringLiteral("special_bells"), sequence, QStringLiteral("sw2")).toString(),
             QStringLiteral("تنبيه"));
    // Writing the message and the sound must leave the row's time alone.
    QCOMPARE(fixture.stored(QStringLiteral("special_bells"), sequence, QStringLiteral("ta3")).toString(), time);

    // Stored for that timetable's row, and for no day (Friday's table has the same slot).
    const BellSoundStore::Choice chosen { Kind::BellThenFile, QStringLiteral("exam.wav") };
    // One sound in the whole timetable, under the row's sequence number, so the other rows did not
    // receive it.
    QCOMPARE(storedSounds(fixture, BellTable::special(exams)), (Sounds { { sequence, chosen } }));
    QVERIFY(storedSounds(fixture, BellTable::day(0)).isEmpty());
    // Opened again on that row, the dialog shows it.
    find<QAction>(form, "ActionBellSoundSpecial")->trigger();
    // The name finds the newly opened dialog because chooseSpecialSound() has already flushed the
    // first one away.
    auto* dialog = form->findChild<BellSoundDialog*>(QStringLiteral("BellSoundDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->choice(), chosen);
}

void tst_CalendarPanel::aCopyAndADeletionTakeTheTimetablesSounds()
{
    SettingsWindowFixture fixture;
    fixture.setRow(QStringLiteral("sabt"), 1, QStringLiteral("07:00:00"), QStringLiteral("الطابور"));
    const qint64 exams = TestCalendar(fixture.machine.databaseFile()).addTimetable(QStringLiteral("اختبارات"));
    QVERIFY(QDir().mkpath(SchoolSounds::folder()));
    QVERIFY(writeTestWave(SchoolSounds::pathOf(QStringLiteral("exam.wav")), 0.5));
    QVERIFY(writeTestWave(SchoolSounds::pathOf(QStringLiteral("anthem.wav")), 0.5));
    Form1* form = openCalendar(fixture, true);
    DataGrid* grid = form->calendar()->timetableGrid();
    // Grid row 2 is sequence number 3, while Saturday's sound will be on number 1. The difference
    // shows below whether the copy replaced the sounds or merely added to them.
    grid->view()->setCurrentIndex(grid->view()->model()->index(2, 1));
    QVERIFY(chooseSpecialSound(form, Kind::File, QStringLiteral("exam.wav")));
    QCOMPARE(storedSounds(fixture, BellTable::special(exams)).size(), 1);

    // Saturday, with a sound of its own, copied over the timetable: its sounds are Saturday's.
    click(form, "Com44");
    form->SSTab1()->setCurrentIndex(SettingsWindowFixture::SaturdaySlot);
    click(form, "Com44");
    DataGrid* saturday = form->Datd(SettingsWindowFixture::SaturdaySlot);
    saturday->view()->setCurrentIndex(saturday->view()->model()->index(0, 1));
    find<QAction>(form, "ActionBellSound6")->trigger();
    auto* dialog = form->findChild<BellSoundDialog*>(QStringLiteral("BellSoundDialog"));
    QVERIFY(dialog);
    auto* kinds = dialog->findChild<QComboBox*>(QStringLiteral("ComboKind"));
    kinds->setCurrentIndex(kinds->findData(int(Kind::File)));
    dialog->findChild<QComboBox*>(QStringLiteral("ComboFile"))->setCurrentText(QStringLiteral("anthem.wav"));
    // The dialog is a child of the window, so its button is found from there by name; so is the
    // copy dialog's button further down.
    click(form, "CommandSave");
    click(form, "CommandCopyDay");
    auto* copy = form->findChild<BellCopyDialog*>(QStringLiteral("BellCopyDialog"));
    QVERIFY(copy);
    // The boxes for special timetables are looked up by the timetable's id, not by its name.
    copy->timetableBox(exams)->setChecked(true);
    MessageBox::queueAnswer(QMessageBox::Yes);
    click(form, "CopyButton");
    // Sequence number 1 with the anthem and nothing else: the exam sound on number 3 must be gone
    // after the copy.
    const Sounds saturdays { { 1, { Kind::File, QStringLiteral("anthem.wav") } } };
    QCOMPARE(storedSounds(fixture, BellTable::special(exams)), saturdays);
    click(form, "Com44");
    SettingsWindowFixture::flushDeletes();

    // The timetable deleted: its sounds go with it, and no bell is left for the item.
    form->SSTab1()->setCurrentIndex(Form1::CalendarTab);
    click(form, "Com44");
    MessageBox::queueAnswer(QMessageBox::Yes);
    click(form, "TimetableRemove");
    QCOMPARE(find<QComboBox>(form, "TimetableChooser")->count(), 0);
    QVERIFY(storedSounds(fixture, BellTable::special(exams)).isEmpty());
    // Deleting the timetable removes the sounds copied into it and leaves the originals on
    // Saturday.
    QCOMPARE(storedSounds(fixture, BellTable::day(SettingsWindowFixture::SaturdaySlot)), saturdays);
    // Edit mode is still on here; the item is disabled because no timetable remains.
    QVERIFY(!find<QAction>(form, "ActionBellSoundSpecial")->isEnabled());
}

QTEST_MAIN(tst_CalendarPanel)
#include "tst_CalendarPanel.moc"
