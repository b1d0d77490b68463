/*
 * Opens the day view from the settings window's chooser by mouse and keyboard, and checks what it
 * shows and when it stays shut. The view is modal, so the action that opens it does not return
 * until the view closes. An application-wide event filter therefore does the looking: it copies
 * what is on screen into a record, presses OK, and lets the test go on to compare the copy. The
 * preview record set is shared through the schedule store, so its state is read both during and
 * after a visit.
 */
#include "SettingsWindowFixture.h"
#include "schedule/Recordset.h"
#include "schedule/ScheduleStore.h"
#include "settings_ui/DataGrid.h"
#include "settings_ui/Form1.h"
#include "settings_ui/Form4.h"
#include "settings_ui/ListChooser.h"
#include "startup/MessageBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {
Recordset& previewSlot()
{
    return *ScheduleStore::DayRecordsets.at(ScheduleStore::PreviewSlot);
}

// What the day view showed while it was open.
struct Seen
{
    // Stays null when the view was never shown, which is how the tests tell that nothing opened.
    // It is not owned, and tests still use it after OK because the view is hidden then, not
    // deleted.
    Form4* window = nullptr;
    bool modal = false;
    // Starts as the opposite of what the tests expect, so a view that was never looked at cannot
    // pass the check.
    bool gridEnabled = true;
    bool slotOpen = false;
    QString caption;
    QString gridCaption;
    QStringList columnCaptions;
    QList<int> widths;
    QStringList rows;
    QWidget* owner = nullptr;
    bool visibleAfterEscape = false;
};

// Looks at the day view from inside its own modal event loop each time it is shown, then closes
// it with its OK button.
class DayViewWatcher : public QObject
{
public:
    // The filter sits on the application because the view may not exist yet when watching starts.
    // The watcher must live across the action that opens the view, and the record must outlive the
    // watcher.
    explicit DayViewWatcher(Seen* seen)
        : m_seen(seen)
    {
        qApp->installEventFilter(this);
    }
    ~DayViewWatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter sees the Show event before the window handles it. The zero timer puts the look
        // off until an event loop runs, which is the view's own modal one. With the watcher as
        // context, a pending look is dropped if the watcher is destroyed first.
        if (event->type() == QEvent::Show && qobject_cast<Form4*>(watched))
            QTimer::singleShot(0, this, [this, window = static_cast<Form4*>(watched)] { look(window); });
        return false;
    }

private:
    void look(Form4* window)
    {
        Seen* seen = m_seen;
        DataGrid* grid = window->Datvv();
        seen->window = window;
        seen->modal = window->isModal() && window->isVisible() && QApplication::activeModalWidget() == window;
        seen->gridEnabled = grid->isEnabled();
        seen->slotOpen = previewSlot().State() == Recordset::adStateOpen;
        seen->caption = window->windowTitle();
        seen->gridCaption = grid->caption();
        seen->owner = window->parentWidget();
        // One watcher can look more than once, so the lists are emptied to keep rows of an earlier
        // visit from piling up.
        seen->columnCaptions.clear();
        seen->widths.clear();
        seen->rows.clear();
        for (int column = 0; column < 3; ++column) {
            seen->columnCaptions.append(grid->columnCaption(column));
            seen->widths.append(grid->columnWidth(column));
        }
        // Rows are joined from columns 1 and 2 only, giving texts such as "07:00:00 الطابور";
        // column 0 is left out.
        const QAbstractItemModel* model = grid->view()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            seen->rows.append(model->index(row, 1).data().toString() + QLatin1Char(' ')
                              + model->index(row, 2).data().toString());
        // Esc does not close the view; only its OK button does.
        QTest::keyClick(window, Qt::Key_Escape);
        // Must be read before the OK click below, which hides the window.
        seen->visibleAfterEscape = window->isVisible();
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    }

    Seen* m_seen;
};

ListChooser* chooserOf(Form1* form)
{
    return form->findChild<ListChooser*>(QStringLiteral("Combo2"));
}

// Opens the chooser's list and clicks item `index` in it, as the user does.
Seen preview(Form1* form, int index)
{
    Seen seen;
    DayViewWatcher watcher(&seen);
    ListChooser* chooser = chooserOf(form);
    // The list has to be open before the item's rectangle is asked for, as the click goes to the
    // centre of that rectangle.
    chooser->showPopup();
    QAbstractItemView* list = chooser->view();
    const QPoint item = list->visualRect(list->model()->index(index, 0)).center();
    // The list ignores a release that comes too soon after it opened unless the mouse has moved.
    QTest::mouseMove(list->viewport(), item);
    // The whole visit takes place inside this click: the view opens, the watcher looks and presses
    // OK, and the record is filled when the call returns.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item);
    return seen;
}

// Compared exactly, including the space at the start of the third caption.
const QStringList Captions { "التسلسل", "الوقت", " رسالة الجرس" };
const QList<int> Widths { -1, 1000, 3000 };
} // namespace

class tst_Form4 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void previewIsSortedByTimeWithoutMarkerRows();
    void dayWithoutBellsShowsAnEmptyGrid_data();
    void dayWithoutBellsShowsAnEmptyGrid();
    void secondPreviewShowsTheSameWindowSetAnew();
    void typedTextOpensNothing_data();
    void typedTextOpensNothing();
    void arrowKeysMoveAndEnterOpens();
    void enterInTheOpenListOpens();
    void escapeLeavesTheViewOpen();
    void theViewBelongsToTheSettingsWindowThatOpensIt();

private:
    SettingsWindowFixture* m_fixture = nullptr;
};

void tst_Form4::init()
{
    // Each test and each data row gets its own fixture. Settings are written here but the window
    // is not started, so a test can still change the stored rows first.
    m_fixture = new SettingsWindowFixture;
    m_fixture->writeSettings();
}

void tst_Form4::cleanup()
{
    delete m_fixture;
}

// Rows are stored out of time order, with gaps between their numbers, so both the sorting and the
// leaving out of unset rows show in the result.
void tst_Form4::previewIsSortedByTimeWithoutMarkerRows()
{
    m_fixture->setRow(QStringLiteral("ahad"), 1, QStringLiteral("12:10:00"), QStringLiteral("السادسة"));
    m_fixture->setRow(QStringLiteral("ahad"), 2, QStringLiteral("07:00:00"), QStringLiteral("الطابور"));
    m_fixture->setRow(QStringLiteral("ahad"), 5, QStringLiteral("09:30:00"), QStringLiteral("الفسحة"));
    // Stored by another tool: the engine's order of texts would put it after 12:10:00.
    m_fixture->setRow(QStringLiteral("ahad"), 7, QStringLiteral("8:05:00"), QStringLiteral("الأولى"));
    Form1* form = m_fixture->start();
    auto* chooser = form->findChild<QComboBox*>(QStringLiteral("Combo2"));
    // The position in the chooser picks the day: item 0 goes with table sabt, 1 with ahad and 6
    // with qamah.
    QCOMPARE(chooser->count(), 7);
    QCOMPARE(chooser->itemText(0), QStringLiteral("السـبت"));
    QCOMPARE(chooser->itemText(1), QStringLiteral("الأحـد"));
    QCOMPARE(chooser->itemText(6), QStringLiteral("الجمعـة"));

    const Seen seen = preview(form, 1);
    QVERIFY(seen.window);
    QVERIFY(seen.modal);
    QCOMPARE(seen.caption, QStringLiteral("عرض تسلسل الأوقات "));
    QCOMPARE(seen.gridCaption, QStringLiteral("الأحـد"));
    // 8:05:00 is placed as a time, between 07:00:00 and 09:30:00, yet shown as it was stored,
    // without a leading zero.
    QCOMPARE(seen.rows, (QStringList { "07:00:00 الطابور", "8:05:00 الأولى", "09:30:00 الفسحة", "12:10:00 السادسة" }));
    QCOMPARE(seen.columnCaptions, Captions);
    QCOMPARE(seen.widths, Widths);
    QVERIFY(!seen.gridEnabled);
    QVERIFY(seen.slotOpen);

    // OK hides the view; the preview's record set is closed and the grid bound to it, closed.
    QVERIFY(!seen.window->isVisible());
    QCOMPARE(previewSlot().State(), long(Recordset::adStateClosed));
    // This reads the live grid, not the copy: it held four rows during the visit and has none now.
    QCOMPARE(seen.window->Datvv()->view()->model()->rowCount(), 0);
    QCOMPARE(chooser->currentText(), QStringLiteral("الأحـد"));
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_Form4::dayWithoutBellsShowsAnEmptyGrid_data()
{
    QTest::addColumn<QString>("prepare");
    QTest::newRow("a new timetable holds only marker rows") << "";
    QTest::newRow("a table without rows") << "DELETE FROM sabt";
}

void tst_Form4::dayWithoutBellsShowsAnEmptyGrid()
{
    QFETCH(QString, prepare);
    if (!prepare.isEmpty())
        m_fixture->machine.execSql(prepare);
    Form1* form = m_fixture->start();
    const Seen seen = preview(form, 0);
    // Without this check, an empty row list could also mean that the view never opened.
    QVERIFY(seen.window);
    QVERIFY(seen.rows.isEmpty());
    QCOMPARE(seen.gridCaption, QStringLiteral("السـبت"));
}

void tst_Form4::secondPreviewShowsTheSameWindowSetAnew()
{
    m_fixture->setRow(QStringLiteral("qamah"), 1, QStringLiteral("08:00:00"), QStringLiteral("الجمعة"));
    Form1* form = m_fixture->start();
    const Seen first = preview(form, 0);
    QVERIFY(first.window);

    DataGrid* grid = first.window->Datvv();
    // Spoils three things on the hidden window, so the second preview passes only if opening it
    // sets them again; the width, for one, must go from 10 back to 3000.
    grid->setEnabled(true);
    grid->setColumnCaption(1, QStringLiteral("x"));
    grid->setColumnWidth(2, 10);

    const Seen second = preview(form, 6);
    QCOMPARE(second.window, first.window);
    QCOMPARE(second.gridCaption, QStringLiteral("الجمعـة"));
    QCOMPARE(second.rows, QStringList { "08:00:00 الجمعة" });
    QCOMPARE(second.columnCaptions, Captions);
    QCOMPARE(second.widths, Widths);
    QVERIFY(!second.gridEnabled);
    // The settings window's own grids are untouched.
    QCOMPARE(form->Datd(0)->view()->model()->rowCount(), 1);
}

void tst_Form4::typedTextOpensNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("confirm"); // the key that ends the typing, or 0 for the focus leaving
    // The typed text is the start of item 0, so completion can make the box show a real day name
    // that nobody picked.
    QTest::newRow("part of a day's name completed by the box, then Enter")
        << QStringLiteral("السـ") << int(Qt::Key_Return);
    QTest::newRow("part of a day's name, then the focus leaves") << QStringLiteral("الجمـ") << 0;
    QTest::newRow("a whole stretched name, then Enter") << QStringLiteral("الأحـد") << int(Qt::Key_Enter);
    // Differs from item 0 only by the missing stretch character.
    QTest::newRow("a plain day name, then Enter") << QStringLiteral("السبت") << int(Qt::Key_Return);
}

void tst_Form4::typedTextOpensNothing()
{
    QFETCH(QString, typed);
    QFETCH(int, confirm);
    Form1* form = m_fixture->start();
    Seen opened;
    // Should the view open after all, the watcher records it and closes it, so the test fails
    // instead of hanging in the modal loop.
    DayViewWatcher watcher(&opened);
    ListChooser* chooser = chooserOf(form);
    // A widget has focus only while its window is the active one.
    QApplication::setActiveWindow(form);
    chooser->setFocus();
    QVERIFY(chooser->hasFocus());
    chooser->lineEdit()->selectAll();
    SettingsWindowFixture::typeText(chooser, typed);
    if (confirm)
        QTest::keyClick(chooser, static_cast<Qt::Key>(confirm));
    else
        form->findChild<QPushButton*>(QStringLiteral("Command2"))->setFocus(Qt::TabFocusReason);
    // Lets queued events run first, so a view opened with a delay would be noticed too.
    QCoreApplication::processEvents();
    QVERIFY(!opened.window);
    QCOMPARE(previewSlot().State(), long(Recordset::adStateClosed));
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_Form4::arrowKeysMoveAndEnterOpens()
{
    Form1* form = m_fixture->start();
    ListChooser* chooser = chooserOf(form);
    chooser->setFocus();
    QTest::keyClick(chooser, Qt::Key_Down);
    QTest::keyClick(chooser, Qt::Key_Down);
    QCOMPARE(chooser->currentText(), QStringLiteral("الأحـد"));
    // Moving through the items must not even create the view. This also needs no view to be left
    // from an earlier test.
    QVERIFY(!Form4::existing());

    Seen seen;
    DayViewWatcher watcher(&seen);
    QTest::keyClick(chooser, Qt::Key_Return);
    QVERIFY(seen.window);
    QCOMPARE(seen.gridCaption, QStringLiteral("الأحـد"));

    // Typing over the picked name makes it typed text again.
    chooser->lineEdit()->selectAll();
    SettingsWindowFixture::typeText(chooser, QStringLiteral("الأحـد"));
    QTest::keyClick(chooser, Qt::Key_Return);
    QVERIFY(!seen.window->isVisible());
}

void tst_Form4::enterInTheOpenListOpens()
{
    Form1* form = m_fixture->start();
    ListChooser* chooser = chooserOf(form);
    Seen seen;
    DayViewWatcher watcher(&seen);
    chooser->showPopup();
    QAbstractItemView* list = chooser->view();
    list->setCurrentIndex(list->model()->index(6, 0));
    // The key goes to the open list, not to the chooser, so this is a separate path from Enter in
    // the closed box.
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(seen.window);
    QCOMPARE(seen.gridCaption, QStringLiteral("الجمعـة"));
}

void tst_Form4::escapeLeavesTheViewOpen()
{
    Form1* form = m_fixture->start();
    const Seen seen = preview(form, 0);
    QVERIFY(seen.window);
    // Recorded between Esc and the OK click, so together with the next check it shows that OK was
    // what closed the view.
    QVERIFY(seen.visibleAfterEscape);
    QVERIFY(!seen.window->isVisible());
}

void tst_Form4::theViewBelongsToTheSettingsWindowThatOpensIt()
{
    Form1* form = m_fixture->start();
    const Seen first = preview(form, 0);
    QCOMPARE(first.owner, form);
    // A child widget without a window flag would be drawn inside its parent; this one has a parent
    // and is still a window of its own.
    QVERIFY(first.window->windowFlags().testFlag(Qt::Dialog));

    // Run, stop, and a new settings window: the same day view, now above the new window.
    QPointer<Form4> dayView = first.window;
    // The new window may take the old one's address, so its end is seen through a guard.
    QPointer<Form1> oldForm = form;
    // From here on the old form pointer dangles, so only the guard and the new pointer are used.
    Form1* again = m_fixture->reopen();
    QVERIFY(!oldForm);
    QVERIFY(again);
    // Qt deletes children along with their parent, so the view survives only if it no longer
    // belongs to the old window when that one goes.
    QVERIFY(dayView);
    const Seen second = preview(again, 1);
    QCOMPARE(second.window, dayView.data());
    QCOMPARE(second.owner, again);
}

// The include below is needed because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(tst_Form4)
#include "tst_Form4.moc"
