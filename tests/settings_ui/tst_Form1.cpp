/*
 * Drives the settings window through its widgets against a timetable file, and checks what the
 * user sees, what the file holds and which message boxes came up. Each test gets a fresh fixture
 * from init(), prepares rows, opens the window with start(), then finds buttons and grids by
 * object name and works them. An edit travels from a cell editor through the grid to the table and
 * is read back with stored(). Com44 switches between viewing and editing. Module1's flags and
 * MessageBox::shown() are shared by the whole process, so a count of boxes depends on when that
 * list was last cleared.
 */
#include "SettingsWindowFixture.h"
#include "schedule/DaySlots.h"
#include "schedule/ScheduleStore.h"
#include "settings_ui/DataGrid.h"
#include "settings_ui/Form1.h"
#include "settings_ui/RecordsetModel.h"
#include "settings_ui/TimeColumnDelegate.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"
#include "tests/support/ReadOnlyFile.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

namespace {
// Title of the boxes about a refused cell, both for a text that is no time and for a write that
// the database refuses.
const QString ErrorCaption = QStringLiteral("ddddddddddd");

// Null when no button has that object name. The callers do not check for it, so a button renamed
// in Form1 has to be renamed here too.
QPushButton* button(QWidget* window, const char* name)
{
    return window->findChild<QPushButton*>(QLatin1String(name));
}

// The grids are named Datd0 to Datd6, and the slot is also the index of the day's tab.
DataGrid* grid(QWidget* window, int slot)
{
    return window->findChild<DataGrid*>(QStringLiteral("Datd%1").arg(slot));
}

// Reads through the view's model, so the rows come back as the user sees them: viewing leaves out
// the rows whose time is the marker 1, edit mode has all twenty.
QStringList column(DataGrid* grid, int column)
{
    QStringList texts;
    const QAbstractItemModel* model = grid->view()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->index(row, column).data().toString());
    return texts;
}

// Captions and widths of all seven grids as one text per grid, to compare in one go.
QStringList captionsAndWidths(QWidget* window)
{
    QStringList result;
    for (int slot = 0; slot < DaySlots::DayCount; ++slot) {
        DataGrid* g = grid(window, slot);
        // The captions go in with one arg() call that takes %1 to %4. Each later call takes the
        // lowest number left, so the widths land in %5 to %7.
        result.append(QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                          .arg(g->caption(), g->columnCaption(0), g->columnCaption(1), g->columnCaption(2))
                          .arg(g->columnWidth(0))
                          .arg(g->columnWidth(1))
                          .arg(g->columnWidth(2)));
    }
    return result;
}

// The same list is expected on loading, in edit mode and after it, since the toggle must not lose
// a caption or a width when it changes what the grid shows.
QStringList expectedCaptionsAndWidths()
{
    QStringList result;
    for (qint16 slot = 0; slot < DaySlots::DayCount; ++slot)
        result.append(DaySlots::plainName(slot) + QStringLiteral("|التسلسل|الوقت| رسالة الجرس|-1|1000|3850"));
    return result;
}
} // namespace

class tst_Form1 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each test and around each row of a data table, so
    // every row starts from a fixture of its own.
    void init();
    void cleanup();

    void loadOpensTodayInTheViewingState();
    void firstRunOpensTheOptionsTabWithAnEmptyName();
    void editedTimesAndMessagesReachTheFile();
    void markerRowsShowOnlyInEditMode();
    void refusedTimeKeepsTheStoredValue_data();
    void refusedTimeKeepsTheStoredValue();
    void writeRefusedByTheEngineIsReportedAndLosesNothingElse();
    void tabChangeDuringEditIsRefusedOncePerAttempt();
    void aRefusedTabNeverShowsBehindTheBox_data();
    void aRefusedTabNeverShowsBehindTheBox();
    void toggleOnTheOptionsTabChangesNothing();
    void dayWithoutRowsStillTogglesItsCaption();
    void runSavesTheCellStillBeingEdited();
    void runWithARefusedCellStaysInTheWindow();
    void aWindowGoneWithARefusedCellOpenReportsNothingMore();
    void exitSavesTheCellStillBeingEdited();
    void timesReadLeftToRight();
    void columnsFitAndEachEditorCoversItsOwnCell();
    void theWindowFitsTheFreeAreaOfSmallScreens_data();
    void theWindowFitsTheFreeAreaOfSmallScreens();
    void anyPanelLeavingRoomEnoughFitsTheWindow_data();
    void anyPanelLeavingRoomEnoughFitsTheWindow();
    void rowsWhoseTimeIsNoTimeStandOut();
    void readOnlyTimetableIsShownAndEditModeRefused();
    void theReadOnlyNoticeOpensInFrontOfTheSettingsWindow();

private:
    // Made by init() and deleted by cleanup(), which Qt Test also calls after a failed check, so a
    // test may return early without tidying up.
    SettingsWindowFixture* m_fixture = nullptr;
};

void tst_Form1::init()
{
    m_fixture = new SettingsWindowFixture;
    // The settings file is there before a window opens. The first-run test removes it again to
    // reach the other way of starting.
    m_fixture->writeSettings();
}

void tst_Form1::cleanup()
{
    delete m_fixture;
}

void tst_Form1::loadOpensTodayInTheViewingState()
{
    m_fixture->setRow(QStringLiteral("sabt"), 1, QStringLiteral("07:30:00"), QStringLiteral("الحصة الأولى"));
    Form1* form = m_fixture->start();
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("نافذة الأعدادات"));
    // The frame offers no close, minimise or maximise button, so the user leaves through the
    // window's own buttons, which save a cell that is still open.
    QVERIFY(!(form->windowFlags()
              & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // The date of these tests, 2026/12/19, is a Saturday, so the Saturday tab is today's.
    QCOMPARE(form->SSTab1()->currentIndex(), SettingsWindowFixture::SaturdaySlot);
    QCOMPARE(form->SSTab1()->tabText(7), QStringLiteral("خيارات"));

    const QString label = form->findChild<QLabel*>(QStringLiteral("Label12"))->text();
    // The text is split so that its blanks can be counted: one plus two before the day name, eight
    // after it, four before the last word and four plus three between that word and the date.
    QCOMPARE(label,
             QStringLiteral(" يوم ") + QStringLiteral("  ") + QStringLiteral("السـبت") + QStringLiteral("        ")
                 + Module1::TodayLongDate + QStringLiteral("    الموافق    ") + QStringLiteral("   ")
                 + QStringLiteral("2026/12/19"));

    const QStringList buttons { "Command5", "Command4", "Com44", "Command10", "Command3" };
    QStringList captions;
    // Caption and tooltip are joined by a bar, so a button without a tooltip gives a text that
    // ends in the bar, as the first two do.
    for (const QString& name : buttons) {
        auto* b = button(form, name.toLatin1().constData());
        captions.append(SettingsWindowFixture::caption(b) + QLatin1Char('|') + b->toolTip());
    }
    QCOMPARE(captions,
             (QStringList { "تعليمات|", "حول البرنامج|", "تعديل|تعديل البيانات", "تشغـــيل|تشغيل المؤقت",
                            "خروج|انهاء البرنامج" }));

    QCOMPARE(captionsAndWidths(form), expectedCaptionsAndWidths());
    DataGrid* saturday = grid(form, SettingsWindowFixture::SaturdaySlot);
    QCOMPARE(column(saturday, 1), QStringList { QStringLiteral("07:30:00") });
    // The viewing state is checked at two levels: the grid's own switch, and the item flags by
    // which a view decides whether a cell may be opened.
    QVERIFY(!saturday->allowUpdate());
    QVERIFY(!(saturday->model()->flags(saturday->model()->index(0, 2)) & Qt::ItemIsEditable));
    QVERIFY(Module1::SettingsLoaded);
    QVERIFY(!Module1::EditMode);
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_Form1::firstRunOpensTheOptionsTabWithAnEmptyName()
{
    // Without a settings file the window opens on the options tab, index 7, whatever the day. The
    // day name is then empty, so the blanks on both sides of it meet in the label.
    QFile::remove(m_fixture->machine.settingsFile());
    Form1* form = m_fixture->start();
    QVERIFY(form);
    QCOMPARE(form->SSTab1()->currentIndex(), 7);
    const QString label = form->findChild<QLabel*>(QStringLiteral("Label12"))->text();
    QVERIFY2(label.startsWith(QStringLiteral(" يوم ") + QStringLiteral("  ") + QStringLiteral("        ")
                              + Module1::TodayLongDate),
             qPrintable(label));
}

void tst_Form1::editedTimesAndMessagesReachTheFile()
{
    Form1* form = m_fixture->start();
    QPushButton* toggle = button(form, "Com44");
    DataGrid* saturday = grid(form, SettingsWindowFixture::SaturdaySlot);
    // The untouched table has twenty rows that hold only the marker 1. Viewing hides them, hence
    // no rows here and twenty after the toggle.
    QCOMPARE(saturday->model()->rowCount(), 0);

    toggle->click();
    QCOMPARE(SettingsWindowFixture::caption(toggle), QStringLiteral("تحديث"));
    QVERIFY(Module1::EditMode);
    QCOMPARE(saturday->model()->rowCount(), 20);
    // Column 0 shows the row's number, by which stored() looks a row up, so it stays locked even
    // in edit mode.
    QVERIFY(saturday->columnLocked(0));
    QVERIFY(!(saturday->model()->flags(saturday->model()->index(0, 0)) & Qt::ItemIsEditable));
    QCOMPARE(captionsAndWidths(form), expectedCaptionsAndWidths());

    // Typed and confirmed cell by cell, as the user does; the last one is still open when the
    // user presses the toggle.
    QLineEdit* editor = qobject_cast<QLineEdit*>(SettingsWindowFixture::typeIntoCell(saturday, 0, 1, "7:30"));
    QVERIFY(editor);
    SettingsWindowFixture::pressEnter(editor);
    editor = qobject_cast<QLineEdit*>(SettingsWindowFixture::typeIntoCell(saturday, 0, 2, "الطابور"));
    SettingsWindowFixture::pressEnter(editor);
    editor = qobject_cast<QLineEdit*>(SettingsWindowFixture::typeIntoCell(saturday, 1, 1, "12:05:30"));
    SettingsWindowFixture::pressEnter(editor);
    QVERIFY(SettingsWindowFixture::typeIntoCell(saturday, 1, 2, "الحصة الأولى"));
    // Cells confirmed with Enter are in the file while edit mode is still on, and 7:30 has been
    // padded to 07:30:00. The message of row 2 is still open in its editor and is asked for only
    // after the toggle.
    QCOMPARE(m_fixture->stored("sabt", 1, "ta3").toString(), QStringLiteral("07:30:00"));
    QCOMPARE(m_fixture->stored("sabt", 1, "sw2").toString(), QStringLiteral("الطابور"));

    // click() does not move the focus as a press of the mouse can, so the open editor is not
    // closed by losing it. The toggle's own handling has to commit the cell before edit mode ends.
    toggle->click();
    QCOMPARE(SettingsWindowFixture::caption(toggle), QStringLiteral("تعديل"));
    QVERIFY(!Module1::EditMode);
    QVERIFY(!saturday->allowUpdate());
    QCOMPARE(captionsAndWidths(form), expectedCaptionsAndWidths());
    QCOMPARE(m_fixture->stored("sabt", 2, "ta3").toString(), QStringLiteral("12:05:30"));
    QCOMPARE(m_fixture->stored("sabt", 2, "sw2").toString(), QStringLiteral("الحصة الأولى"));
    QCOMPARE(column(saturday, 1), (QStringList { "07:30:00", "12:05:30" }));
    QVERIFY(MessageBox::shown().isEmpty());

    // A second window has to read everything from the file, which shows that the values were not
    // merely held by the first window's grid. The old form and grid pointers are replaced here and
    // must not be used afterwards.
    form = m_fixture->reopen();
    QVERIFY(form);
    saturday = grid(form, SettingsWindowFixture::SaturdaySlot);
    QCOMPARE(column(saturday, 1), (QStringList { "07:30:00", "12:05:30" }));
    QCOMPARE(column(saturday, 2), (QStringList { "الطابور", "الحصة الأولى" }));
    QCOMPARE(SettingsWindowFixture::caption(button(form, "Com44")), QStringLiteral("تعديل"));
}

void tst_Form1::markerRowsShowOnlyInEditMode()
{
    m_fixture->setRow(QStringLiteral("sabt"), 3, QStringLiteral("09:00:00"), QStringLiteral("ثالثة"));
    m_fixture->setRow(QStringLiteral("sabt"), 1, QStringLiteral("08:00:00"), QStringLiteral("أولى"));
    Form1* form = m_fixture->start();
    DataGrid* saturday = grid(form, SettingsWindowFixture::SaturdaySlot);
    // Row 3 was written before row 1, so the order expected here is that of the row numbers, not
    // of the writing.
    QCOMPARE(column(saturday, 0), (QStringList { "1", "3" }));

    button(form, "Com44")->click();
    QCOMPARE(saturday->model()->rowCount(), 20);
    // Twenty rows less the two that were given a time leave 18 markers.
    QCOMPARE(column(saturday, 1).count(QStringLiteral("1")), 18);

    // Typing the marker takes the bell out of the day.
    QWidget* editor = SettingsWindowFixture::typeIntoCell(saturday, 2, 1, "1");
    SettingsWindowFixture::pressEnter(editor);
    // Edit mode shows all twenty rows, so model row 2 is row number 3. The marker is stored as the
    // bare 1 and is not padded like a time.
    QCOMPARE(m_fixture->stored("sabt", 3, "ta3").toString(), QStringLiteral("1"));
    // The row stays in the grid while editing goes on; it drops out when the toggle returns to
    // viewing, as the next checks show.
    QCOMPARE(column(saturday, 1).at(2), QStringLiteral("1"));

    button(form, "Com44")->click();
    QCOMPARE(column(saturday, 0), QStringList { "1" });
    QCOMPARE(column(saturday, 2), QStringList { QStringLiteral("أولى") });
}

void tst_Form1::refusedTimeKeepsTheStoredValue_data()
{
    // Each of these must be refused. The tests of this class accept one or two digits for the
    // hour, two for the minutes, and seconds that may be left out: 7:30, 8:15 and 12:05:30 pass,
    // as does the marker 1.
    QTest::addColumn<QString>("typed");
    QTest::newRow("a bare hour is not a time") << "7";
    QTest::newRow("hour 24 does not exist") << "24:00";
    QTest::newRow("minute 60 does not exist") << "7:60";
    QTest::newRow("one-digit minutes are not guessed") << "7:5";
    QTest::newRow("words are no time") << "الظهر";
    QTest::newRow("a dot is no separator") << "7.30";
    QTest::newRow("four parts are too many") << "07:30:00:00";
    QTest::newRow("an emptied cell keeps its time") << "";
}

void tst_Form1::refusedTimeKeepsTheStoredValue()
{
    QFETCH(QString, typed);
    m_fixture->setRow(QStringLiteral("sabt"), 1, QStringLiteral("07:30:00"), QStringLiteral("أولى"));
    Form1* form = m_fixture->start();
    DataGrid* saturday = grid(form, SettingsWindowFixture::SaturdaySlot);
    button(form, "Com44")->click();

    QWidget* editor = SettingsWindowFixture::typeIntoCell(saturday, 0, 1, typed);
    // With nothing to type the editor would keep its old text, so the Delete key is what empties
    // it.
    if (typed.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    SettingsWindowFixture::pressEnter(editor);

    QCOMPARE(MessageBox::shown().size(), 1);
    const MessageBox::Request box = MessageBox::shown().first();
    QCOMPARE(box.title, ErrorCaption);
    QCOMPARE(box.icon, MessageBox::Icon::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.reading, MessageBox::Reading::RightToLeft);
    QCOMPARE(box.text, saturday->errorText());
    // The box quotes what was typed, so for the emptied cell it must hold a pair of quotation
    // marks with nothing between them.
    QVERIFY(box.text.contains(QLatin1Char('"') + typed + QLatin1Char('"')));

    QCOMPARE(m_fixture->stored("sabt", 1, "ta3").toString(), QStringLiteral("07:30:00"));
    QCOMPARE(column(saturday, 1).first(), QStringLiteral("07:30:00"));
    // The user goes on editing, back in the refused cell with the refused text.
    QVERIFY(Module1::EditMode);
    QVERIFY(saturday->allowUpdate());
    // The refused cell is opened again from the event loop, so events have to run before its new
    // editor can be looked for. indexWidget() below returns the editor open on that index, or null
    // if there is none.
    QCoreApplication::processEvents();
    const QModelIndex refused = saturday->view()->model()->index(0, 1);
    QCOMPARE(saturday->view()->currentIndex(), refused);
    auto* reopened = qobject_cast<QLineEdit*>(saturday->view()->indexWidget(refused));
    QVERIFY(reopened);
    QCOMPARE(reopened->text(), typed);
}

void tst_Form1::writeRefusedByTheEngineIsReportedAndLosesNothingElse()
{
    m_fixture->setRow(QStringLiteral("sabt"), 2, QStringLiteral("08:00:00"), QStringLiteral("ثانية"));
    // The trigger lets the database itself refuse one value, so the failure comes from the write
    // and not from the check of times. In SQLite RAISE(ABORT) undoes only the statement that
    // failed, and its message must turn up in the box.
    m_fixture->machine.execSql(QStringLiteral("CREATE TRIGGER no_x BEFORE UPDATE ON sabt WHEN NEW.sw2 = 'x' "
                                              "BEGIN SELECT RAISE(ABORT, 'value x refused'); END"));
    Form1* form = m_fixture->start();
    DataGrid* saturday = grid(form, SettingsWindowFixture::SaturdaySlot);
    button(form, "Com44")->click();

    QWidget* editor = SettingsWindowFixture::typeIntoCell(saturday, 0, 1, "6:45");
    SettingsWindowFixture::pressEnter(editor);
    editor = SettingsWindowFixture::typeIntoCell(saturday, 1, 2, "x");
    SettingsWindowFixture::pressEnter(editor);

    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().title, ErrorCaption);
    QVERIFY2(MessageBox::shown().first().text.contains(QStringLiteral("value x refused")),
             qPrintable(MessageBox::shown().first().text));
    // The write made before the refused one stays in the file, while row 2 keeps its old message
    // both in the table and on screen.
    QCOMPARE(m_fixture->stored("sabt", 1, "ta3").toString(), QStringLiteral("06:45:00"));
    QCOMPARE(m_fixture->stored("sabt", 2, "sw2").toString(), QStringLiteral("ثانية"));
    QCOMPARE(column(saturday, 2).at(1), QStringLiteral("ثانية"));

    // The refused value is not written again by the toggle's save: the program goes on.
    button(form, "Com44")->click();
    QCOMPARE(SettingsWindowFixture::caption(button(form, "Com44")), QStringLiteral("تعديل"));
    // The list of boxes was not cleared before the toggle, so a second attempt to write x would
    // make this 2.
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(column(saturday, 1), (QStringList { "06:45:00", "08:00:00" }));
}

void tst_Form1::tabChangeDuringEditIsRefusedOncePerAttempt()
{
    Form1* form = m_fixture->start();
    QTabWidget* tabs = form->SSTab1();
    // Outside edit mode every tab may be picked.
    tabs->setCurrentIndex(2);
    tabs->setCurrentIndex(SettingsWindowFixture::SaturdaySlot);
    QVERIFY(MessageBox::shown().isEmpty());

    button(form, "Com44")->click();
    for (const int target : { 3, 7 }) {
        // Cleared for each target, so that the attempt on another day and the one on the options
        // tab must each give exactly one box.
        MessageBox::clearShown();
        tabs->setCurrentIndex(target);
        QCOMPARE(MessageBox::shown().size(), 1);
        const MessageBox::Request box = MessageBox::shown().first();
        QCOMPARE(box.text, QStringLiteral(" لايمكن الأنتقال الى جدول وهناك جدول تحت التحرير اضغط على زر تحديث   "));
        QCOMPARE(box.title, Module1::AppTitle);
        QCOMPARE(box.icon, MessageBox::Icon::None);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.reading, MessageBox::Reading::Default);
        QCOMPARE(tabs->currentIndex(), SettingsWindowFixture::SaturdaySlot);
        // QTabWidget::setCurrentIndex() cannot be vetoed, so the window can only set the old tab
        // again afterwards. That second change must not bring a box of its own, and RevertingTab()
        // has to be false once it is over.
        QVERIFY(!form->RevertingTab());
        QVERIFY(Module1::EditMode);
    }

    // Leaving edit mode on the edited day frees the tabs again.
    button(form, "Com44")->click();
    MessageBox::clearShown();
    tabs->setCurrentIndex(3);
    QCOMPARE(tabs->currentIndex(), 3);
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_Form1::aRefusedTabNeverShowsBehindTheBox_data()
{
    QTest::addColumn<QString>("how");
    // Index of the tab to click. The key and wheel rows leave it at -1, because both just step on
    // from the current tab.
    QTest::addColumn<int>("target");
    QTest::newRow("a click on another day") << QStringLiteral("click") << 3;
    QTest::newRow("a click on the options tab") << QStringLiteral("click") << int(DaySlots::OptionsTab);
    QTest::newRow("Ctrl+PageDown") << QStringLiteral("key") << -1;
    QTest::newRow("the wheel over the tabs") << QStringLiteral("wheel") << -1;
}

void tst_Form1::aRefusedTabNeverShowsBehindTheBox()
{
    QFETCH(QString, how);
    QFETCH(int, target);
    Form1* form = m_fixture->start();
    QTabWidget* tabs = form->SSTab1();
    QTabBar* bar = tabs->tabBar();
    button(form, "Com44")->click();
    QVERIFY(Module1::EditMode);
    const int edited = tabs->currentIndex();
    // The spy must record nothing. Unlike the setCurrentIndex() calls of the test before, input by
    // the user is stopped before the tab changes, so the refused page does not show even for a
    // moment.
    QSignalSpy changes(tabs, &QTabWidget::currentChanged);
    QList<int> behindTheBox;
    // Plays the user while the box is open: notes which tab shows behind it, then closes it with
    // accept().
    MessageBox::setLiveUser([&](QMessageBox& box) {
        behindTheBox.append(tabs->currentIndex());
        box.accept();
    });
    MessageBox::clearShown();
    if (how == QLatin1String("click")) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(target).center());
    } else if (how == QLatin1String("key")) {
        QTest::keyClick(tabs, Qt::Key_PageDown, Qt::ControlModifier);
    } else {
        const QPointF at = bar->tabRect(edited).center();
        // An angle delta of -120 is one notch of the wheel downwards. sendEvent() returns only
        // after the event has been handled, so the event may live on the stack, and the box has
        // come and gone by then.
        QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &wheel);
    }
    // Taken out before the first check: a failing QCOMPARE returns at once, and the callback would
    // be left with references to locals that are gone.
    MessageBox::setLiveUser(nullptr);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().text, Form1::TabChangeRefused);
    // A single entry shows both that the box opened once and that the edited day was behind it.
    QCOMPARE(behindTheBox, QList<int> { edited });
    QCOMPARE(changes.count(), 0);
    QCOMPARE(tabs->currentIndex(), edited);
    QVERIFY(Module1::EditMode);
}

void tst_Form1::toggleOnTheOptionsTabChangesNothing()
{
    Form1* form = m_fixture->start();
    form->SSTab1()->setCurrentIndex(7);
    // The options tab has no day grid to edit, so the toggle must leave its caption, the edit flag
    // and all seven grids as they were.
    button(form, "Com44")->click();
    QCOMPARE(SettingsWindowFixture::caption(button(form, "Com44")), QStringLiteral("تعديل"));
    QVERIFY(!Module1::EditMode);
    for (int slot = 0; slot < DaySlots::DayCount; ++slot)
        QVERIFY(!grid(form, slot)->allowUpdate());
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_Form1::dayWithoutRowsStillTogglesItsCaption()
{
    // With the marker rows gone too, edit mode has nothing to show: the grid stays at 0 rows, yet
    // the caption must still change both ways.
    m_fixture->machine.execSql(QStringLiteral("DELETE FROM sabt"));
    Form1* form = m_fixture->start();
    DataGrid* saturday = grid(form, SettingsWindowFixture::SaturdaySlot);
    button(form, "Com44")->click();
    QCOMPARE(SettingsWindowFixture::caption(button(form, "Com44")), QStringLiteral("تحديث"));
    QCOMPARE(saturday->model()->rowCount(), 0);
    button(form, "Com44")->click();
    QCOMPARE(SettingsWindowFixture::caption(button(form, "Com44")), QStringLiteral("تعديل"));
    QCOMPARE(captionsAndWidths(form), expectedCaptionsAndWidths());
}

void tst_Form1::runSavesTheCellStillBeingEdited()
{
    // QPointer turns null when the window is deleted, which is how the test sees that Command10
    // has closed it.
    QPointer<Form1> form = m_fixture->start();
    DataGrid* saturday = grid(form, SettingsWindowFixture::SaturdaySlot);
    button(form, "Com44")->click();
    QVERIFY(SettingsWindowFixture::typeIntoCell(saturday, 0, 1, "8:15"));

    button(form, "Command10")->click();
    // A window that is deleted later still exists when click() returns, so pending deletes are
    // carried out before the pointer is looked at.
    SettingsWindowFixture::flushDeletes();
    QVERIFY(!form);
    QCOMPARE(m_fixture->stored("sabt", 1, "ta3").toString(), QStringLiteral("08:15:00"));
    QVERIFY(!Module1::SettingsLoaded);
    QWidget* timer = nullptr;
    // topLevelWidgets() also lists hidden windows, so visibility is asked for as well as the name.
    for (QWidget* widget : QApplication::topLevelWidgets())
        timer = widget->objectName() == QLatin1String("Form2") && widget->isVisible() ? widget : timer;
    QVERIFY(timer);

    // The next opening starts afresh, viewing today's tab.
    delete timer;
    Form1* again = m_fixture->reopen();
    QVERIFY(again);
    QVERIFY(!Module1::EditMode);
    QCOMPARE(again->SSTab1()->currentIndex(), SettingsWindowFixture::SaturdaySlot);
    // The cell was never confirmed with Enter, yet the new window shows 8:15 in its stored form,
    // 08:15:00.
    QCOMPARE(column(grid(again, SettingsWindowFixture::SaturdaySlot), 1), QStringList { "08:15:00" });
}

void tst_Form1::runWithARefusedCellStaysInTheWindow()
{
    QPointer<Form1> form = m_fixture->start();
    DataGrid* saturday = grid(form, SettingsWindowFixture::SaturdaySlot);
    button(form, "Com44")->click();
    QVERIFY(SettingsWindowFixture::typeIntoCell(saturday, 0, 1, "8:75"));

    // Command10 has to commit the open cell first. Minute 75 is refused, so it must stop there:
    // one box, the window still open, SettingsLoaded still true, and no Form2 created, not even a
    // hidden one.
    button(form, "Command10")->click();
    SettingsWindowFixture::flushDeletes();
    QVERIFY(form && form->isVisible());
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().title, ErrorCaption);
    QVERIFY(Module1::SettingsLoaded);
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY(widget->objectName() != QLatin1String("Form2"));
}

void tst_Form1::aWindowGoneWithARefusedCellOpenReportsNothingMore()
{
    Form1* form = m_fixture->start();
    DataGrid* saturday = grid(form, SettingsWindowFixture::SaturdaySlot);
    button(form, "Com44")->click();
    SettingsWindowFixture::pressEnter(SettingsWindowFixture::typeIntoCell(saturday, 0, 1, "8:75"));
    // This box comes from pressing Enter. The list is not cleared afterwards, so the same count at
    // the end shows that deleting the window added none.
    QCOMPARE(MessageBox::shown().size(), 1);
    // The refused text is back in its cell.
    QCoreApplication::processEvents();
    QVERIFY(saturday->view()->indexWidget(saturday->view()->currentIndex()));

    // Going while shown, the window hides, and the cell's editor hands in the refused text once
    // more; the window is half gone by then and has nothing more to say.
    delete form;
    QCOMPARE(MessageBox::shown().size(), 1);
}

void tst_Form1::exitSavesTheCellStillBeingEdited()
{
    Form1* form = m_fixture->start();
    DataGrid* saturday = grid(form, SettingsWindowFixture::SaturdaySlot);
    button(form, "Com44")->click();
    QVERIFY(SettingsWindowFixture::typeIntoCell(saturday, 4, 2, "نهاية الدوام"));

    button(form, "Command3")->click();
    // Model row 4 is row number 5, as edit mode leaves no rows out.
    QCOMPARE(m_fixture->stored("sabt", 5, "sw2").toString(), QStringLiteral("نهاية الدوام"));
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_Form1::timesReadLeftToRight()
{
    m_fixture->setRow(QStringLiteral("sabt"), 1, QStringLiteral("07:30:00"), QStringLiteral("أولى"));
    Form1* form = m_fixture->start();
    QCOMPARE(form->layoutDirection(), Qt::RightToLeft);
    DataGrid* saturday = grid(form, SettingsWindowFixture::SaturdaySlot);
    // The window runs from right to left, but a time such as 7:45 must read from left to right. So
    // column 1 has a delegate of its own, while the message column must not get it and keeps the
    // window's direction.
    QVERIFY(qobject_cast<TimeColumnDelegate*>(saturday->view()->itemDelegateForColumn(1)));
    QVERIFY(!qobject_cast<TimeColumnDelegate*>(saturday->view()->itemDelegateForColumn(2)));

    button(form, "Com44")->click();
    QWidget* editor = SettingsWindowFixture::typeIntoCell(saturday, 0, 1, "7:45");
    QCOMPARE(editor->layoutDirection(), Qt::LeftToRight);
    QWidget* messageEditor = SettingsWindowFixture::typeIntoCell(saturday, 0, 2, "x");
    QCOMPARE(messageEditor->layoutDirection(), Qt::RightToLeft);
}

void tst_Form1::columnsFitAndEachEditorCoversItsOwnCell()
{
    Form1* form = m_fixture->start();
    DataGrid* today = form->Datd(SettingsWindowFixture::SaturdaySlot);
    QTableView* view = today->view();
    // Two conditions: the columns together are no wider than the viewport, and the scroll bar has
    // no range, so that no column can be scrolled out of sight.
    const auto fits = [view] {
        int total = 0;
        for (int column = 0; column < view->model()->columnCount(); ++column)
            total += view->horizontalHeader()->sectionSize(column);
        return total <= view->viewport()->width() && view->horizontalScrollBar()->maximum() == 0;
    };
    QVERIFY(fits());

    QTest::mouseClick(button(form, "Com44"), Qt::LeftButton);
    QCOMPARE(view->model()->rowCount(), 20);
    // Twenty rows in place of none can bring up a vertical scroll bar, which takes width from the
    // viewport, so the fit is checked again.
    QVERIFY(fits());
    for (int column : { 1, 2 }) {
        const QModelIndex cell = view->model()->index(0, column);
        view->setCurrentIndex(cell);
        view->edit(cell);
        QWidget* editor = view->indexWidget(cell);
        QVERIFY(editor);
        // Both rectangles are in the viewport's coordinates, as the view keeps its editors there.
        // One pixel is allowed on each side; beyond that the editor would lie over a neighbouring
        // cell.
        QVERIFY2(view->visualRect(cell).adjusted(-1, -1, 1, 1).contains(editor->geometry()),
                 qPrintable(QStringLiteral("column %1").arg(column)));
        SettingsWindowFixture::pressEnter(editor);
    }
    QWidget* editor = SettingsWindowFixture::typeIntoCell(today, 0, 1, QStringLiteral("7:30"));
    SettingsWindowFixture::pressEnter(editor);
    // The sequence column, at the right, is whole after the edit.
    QVERIFY(fits());
    // A negative start, or an end beyond the viewport's width, would mean that part of the column
    // is cut off.
    const int sequenceAt = view->horizontalHeader()->sectionViewportPosition(0);
    QVERIFY(sequenceAt >= 0);
    QVERIFY(sequenceAt + view->horizontalHeader()->sectionSize(0) <= view->viewport()->width());
}

void tst_Form1::theWindowFitsTheFreeAreaOfSmallScreens_data()
{
    // Each rectangle is the screen less its panel, for example 600 - 30 = 570. The second row
    // differs from the first only in starting at y = 30, so a placement that took the free area to
    // begin at the top of the screen would fail there.
    QTest::addColumn<QRect>("available");
    QTest::newRow("800x600 with a 30-pixel panel at the bottom") << QRect(0, 0, 800, 570);
    QTest::newRow("800x600 with a 30-pixel panel at the top") << QRect(0, 30, 800, 570);
    QTest::newRow("a 1024x600 netbook with a 24-pixel panel") << QRect(0, 0, 1024, 576);
    QTest::newRow("1280x800 keeps the usual size") << QRect(0, 0, 1280, 772);
}

void tst_Form1::theWindowFitsTheFreeAreaOfSmallScreens()
{
    QFETCH(QRect, available);
    Form1* form = m_fixture->start();
    const QSize minimum = form->minimumSizeHint();
    // placement() works only on the rectangle and the minimum it is given, so screens of any size
    // can be tried without having one.
    const QRect place = Form1::placement(available, minimum);
    // The place is that of the window without its frame, so FrameAllowance is added before asking
    // whether it stays inside the free area.
    QVERIFY2(
        available.contains(QRect(place.topLeft(), place.size() + Form1::FrameAllowance)),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height())));
    QVERIFY(place.width() >= minimum.width() && place.height() >= minimum.height());
    // The usual size is due only where it fits with its frame. On lower screens the size is left
    // open between the free area and the minimum, both checked above.
    if (available.height() >= Form1::UsualSize.height() + Form1::FrameAllowance.height())
        QCOMPARE(place.size(), Form1::UsualSize);
}

void tst_Form1::anyPanelLeavingRoomEnoughFitsTheWindow_data()
{
    QTest::addColumn<int>("freeHeight");
    QTest::newRow("800x600 without a panel") << 600;
    QTest::newRow("800x600 with a 40-pixel panel") << 560;
    QTest::newRow("the least free height: 520") << 520;
}

void tst_Form1::anyPanelLeavingRoomEnoughFitsTheWindow()
{
    QFETCH(int, freeHeight);
    // Desktops set larger fonts than the offscreen default; the window must fit with them too.
    const QFont usual = QApplication::font();
    // The font belongs to the whole application. The guard puts it back also when a check fails
    // and returns early, so later tests run with the usual one.
    const auto restore = qScopeGuard([usual] { QApplication::setFont(usual); });
    QFont desktop = usual;
    desktop.setPointSizeF(usual.pointSizeF() * 1.4);
    // Set before start(), so that the window is built and its minimum worked out with the larger
    // font; 10 points, for instance, become 14.
    QApplication::setFont(desktop);
    Form1* form = m_fixture->start();
    // The panel is taken to be at the top of an 800x600 screen: a free height of 560 gives an area
    // that starts at y = 40.
    const QRect available(0, 600 - freeHeight, 800, freeHeight);
    // What the window asks for, with its frame, leaves the panel alone.
    const QSize minimum = form->minimumSizeHint();
    QVERIFY2(minimum.height() + Form1::FrameAllowance.height() <= freeHeight,
             qPrintable(QString::number(minimum.height())));
    const QRect place = Form1::placement(available, minimum);
    QVERIFY(available.contains(QRect(place.topLeft(), place.size() + Form1::FrameAllowance)));
    // At that size the button row stays whole and each tab's page scrolls what it cannot show.
    form->setFixedSize(place.size());
    QTabWidget* tabs = form->SSTab1();
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        // A change of tab or size may leave layout work waiting in the event queue. Without
        // running it, the page could still report its old height.
        QCoreApplication::processEvents();
        QWidget* page = tabs->currentWidget();
        QVERIFY2(page->height() >= page->minimumSizeHint().height(), qPrintable(tabs->tabText(tab)));
    }
    for (const char* name : { "Command5", "Command4", "Com44", "Command10", "Command3" }) {
        QPushButton* row = button(form, name);
        // mapTo() gives the button's corner in the form's coordinates through whatever containers
        // lie between, so the two rectangles can be compared.
        QVERIFY(form->rect().contains(QRect(row->mapTo(form, QPoint()), row->size())));
    }
}

void tst_Form1::rowsWhoseTimeIsNoTimeStandOut()
{
    m_fixture->setRow(QStringLiteral("sabt"), 1, QStringLiteral("07:30:00"), QStringLiteral("أولى"));
    m_fixture->setRow(QStringLiteral("sabt"), 2, QStringLiteral("25:61:00"), QStringLiteral("ثانية"));
    m_fixture->setRow(QStringLiteral("sabt"), 3, QStringLiteral("abc"), QStringLiteral("ثالثة"));
    // Three kinds of wrong time: 25:61:00 has the shape of a time but no such hour or minute
    // exists, abc has no such shape, and 730 is written by SQL as a number without a separator.
    m_fixture->machine.execSql(QStringLiteral("UPDATE sabt SET ta3 = 730 WHERE sw1 = 4"));
    Form1* form = m_fixture->start();
    DataGrid* saturday = grid(form, SettingsWindowFixture::SaturdaySlot);
    // Lists the numbers of the rows marked as a whole: the time and the message both have a
    // background, and the message's tooltip contains the stored time. For row 4 the tooltip must
    // therefore contain 730. The view's model is fetched on each call, since the toggle changes
    // what the grid shows.
    auto marked = [&] {
        QStringList rows;
        const QAbstractItemModel* model = saturday->view()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex time = model->index(row, 1);
            const QModelIndex message = model->index(row, 2);
            if (time.data(Qt::BackgroundRole).isValid() && message.data(Qt::BackgroundRole).isValid()
                && message.data(Qt::ToolTipRole).toString().contains(time.data().toString()))
                rows.append(model->index(row, 0).data().toString());
        }
        return rows;
    };
    // The normal grid shows them, and so does the edit mode's grid, among the marker rows.
    QCOMPARE(marked(), (QStringList { "2", "3", "4" }));
    QVERIFY2(saturday->view()
                 ->model()
                 ->index(1, 1)
                 .data(Qt::ToolTipRole)
                 .toString()
                 .contains(QStringLiteral("\"25:61:00\" ليس وقتًا")),
             qPrintable(saturday->view()->model()->index(1, 1).data(Qt::ToolTipRole).toString()));
    button(form, "Com44")->click();
    // The sixteen rows with the marker 1 are now visible too, but must not be marked: the marker
    // is no wrong time.
    QCOMPARE(marked(), (QStringList { "2", "3", "4" }));

    // Corrected, the row is a bell like the others.
    QWidget* editor = SettingsWindowFixture::typeIntoCell(saturday, 2, 1, "8:15");
    SettingsWindowFixture::pressEnter(editor);
    // Model row 2 is row number 3, so that one leaves the list while the rows still wrong stay in
    // it.
    QCOMPARE(marked(), (QStringList { "2", "4" }));
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_Form1::readOnlyTimetableIsShownAndEditModeRefused()
{
    m_fixture->setRow(QStringLiteral("sabt"), 1, QStringLiteral("07:30:00"), QStringLiteral("أولى"));
    // Taken before the window opens the file. The comparison at the end shows that neither loading
    // nor the refused toggle changed a byte.
    const QByteArray before = m_fixture->machine.readFile(m_fixture->machine.databaseFile());
    const ReadOnlyFile readOnly(m_fixture->machine.databaseFile());
    // An account such as root can write whatever the permission bits say. Nothing could be tested
    // then, so the test is skipped instead of failing.
    if (!readOnly.ok())
        QSKIP("the file system cannot make the file read-only for this account");

    Form1* form = m_fixture->start();
    QVERIFY(form);
    DataGrid* saturday = grid(form, SettingsWindowFixture::SaturdaySlot);
    QCOMPARE(column(saturday, 1), QStringList { "07:30:00" });
    QCOMPARE(MessageBox::shown().size(), 1);
    const MessageBox::Request said = MessageBox::shown().first();
    QCOMPARE(said.icon, MessageBox::Icon::Warning);
    QVERIFY2(said.text.contains(m_fixture->machine.databaseFile()) && said.text.contains(QStringLiteral("للقراءة فقط")),
             qPrintable(said.text));

    // Cleared after the warning given on loading, so that the next count covers the toggle alone.
    MessageBox::clearShown();
    button(form, "Com44")->click();
    QCOMPARE(MessageBox::shown().size(), 1);
    QVERIFY2(MessageBox::shown().first().text.startsWith(QStringLiteral("لا يمكن تعديل الأوقات.")),
             qPrintable(MessageBox::shown().first().text));
    QVERIFY(!Module1::EditMode);
    QCOMPARE(SettingsWindowFixture::caption(button(form, "Com44")), QStringLiteral("تعديل"));
    QVERIFY(!saturday->allowUpdate());
    // One row and not twenty: the grid never went over to the edit mode's list with its marker
    // rows.
    QCOMPARE(saturday->model()->rowCount(), 1);
    QCOMPARE(m_fixture->machine.readFile(m_fixture->machine.databaseFile()), before);
}

// The notice is given while the window loads; it is the window's own box and comes on screen
// after the window, so that the window opening does not cover it.
void tst_Form1::theReadOnlyNoticeOpensInFrontOfTheSettingsWindow()
{
    const ReadOnlyFile readOnly(m_fixture->machine.databaseFile());
    if (!readOnly.ok())
        QSKIP("the file system cannot make the file read-only for this account");
    // With this off the notice really opens and stays on screen, where it can be found as a
    // widget. The setting outlives the test, so it is switched on again at the end for the tests
    // that only read the list of boxes.
    MessageBox::setAnswerInAdvance(false);
    Form1* form = m_fixture->start();
    QVERIFY(form && form->isVisible());
    // The notice comes up after the window does, so events are run before it is looked for.
    QCoreApplication::processEvents();
    auto* notice = form->findChild<QMessageBox*>();
    QVERIFY(notice);
    QCOMPARE(notice->parentWidget(), form);
    QVERIFY(notice->isVisible());
    QVERIFY(notice->text().contains(QStringLiteral("للقراءة فقط")));
    // Being a child widget does not settle the stacking of two windows; the transient parent is
    // what tells the window system to keep the notice above the form. Both handles exist here
    // because both windows have been shown.
    QCOMPARE(notice->windowHandle()->transientParent(), form->windowHandle());
    notice->close();
    MessageBox::setAnswerInAdvance(true);
}

// QTEST_MAIN creates the QApplication that widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_Form1)
#include "tst_Form1.moc"
