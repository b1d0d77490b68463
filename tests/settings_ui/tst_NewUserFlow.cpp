#include "SettingsWindowFixture.h"
#include "engine/BellService.h"
#include "runtime/SettingsLinkTest.h"
#include "settings/Settings.h"
#include "settings_ui/DataGrid.h"
#include "settings_ui/Form1.h"
#include "settings_ui/Form4.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

// A school's first morning with the program, through the settings window only: three bells
// typed in on today's tab, the day checked in the preview, the ring parameters applied, the
// port tested, and the timer window lists the three times.
class tst_NewUserFlow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void threeBellsTypedInReachTheTimerWindow();
    void aWholeDayWithTheKeyboardOnly();
};

namespace {
// A key pressed on `target`; an Arabic letter's key brings its letter as the text. Keys that
// are no letter (Tab, Enter) have codes above any character's.
void pressOn(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QVERIFY(target);
    if (key > 0xff && key <= 0xffff)
        QTest::sendKeyEvent(QTest::Click, target, static_cast<Qt::Key>(key), QString(QChar(key)), modifiers);
    else
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    // Some answers to a key come in two rounds of events (an editor writes its cell on the next
    // round, and a refusal reopens it on the one after).
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
}

// A key pressed where the keyboard focus is, as the user types it.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    pressOn(QApplication::focusWidget(), key, modifiers);
}

// Presses Tab (or Shift+Tab) until `arrived` holds; false when the focus went round without it.
bool tabUntil(const std::function<bool(QWidget*)>& arrived, bool backwards = false)
{
    for (int presses = 0; presses < 40; ++presses) {
        if (arrived(QApplication::focusWidget()))
            return true;
        press(backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    }
    return false;
}

bool named(QWidget* widget, const char* name)
{
    return widget && widget->objectName() == QLatin1String(name);
}

// Alt with an Arabic letter, as an Arabic keyboard sends it.
constexpr int ArabicDal = 0x062F;
constexpr int ArabicSheen = 0x0634;
} // namespace

void tst_NewUserFlow::threeBellsTypedInReachTheTimerWindow()
{
    SettingsWindowFixture fixture;
    fixture.writeSettings();
    Form1* form = fixture.start();
    QVERIFY(form);
    DataGrid* today = form->Datd(SettingsWindowFixture::SaturdaySlot);
    auto* toggle = form->findChild<QPushButton*>(QStringLiteral("Com44"));

    toggle->click();
    const QStringList times { "9:15", "7:30", "12:00" };
    const QStringList messages { "الفسحة", "الطابور", "الانصراف" };
    for (int row = 0; row < times.size(); ++row) {
        SettingsWindowFixture::pressEnter(SettingsWindowFixture::typeIntoCell(today, row, 1, times.at(row)));
        // The last message is still being edited when the user presses the toggle.
        QWidget* editor = SettingsWindowFixture::typeIntoCell(today, row, 2, messages.at(row));
        if (row + 1 < times.size())
            SettingsWindowFixture::pressEnter(editor);
    }
    toggle->click();
    QCOMPARE(SettingsWindowFixture::caption(toggle), QStringLiteral("تعديل"));
    QCOMPARE(today->view()->model()->rowCount(), 3);

    // The preview lists them in the order in which they will ring.
    form->SSTab1()->setCurrentIndex(7);
    // Down reaches Saturday, the first day of the chooser; Enter opens it.
    auto* chooser = form->findChild<QComboBox*>(QStringLiteral("Combo2"));
    QTest::keyClick(chooser, Qt::Key_Down);
    QStringList previewed;
    QTimer::singleShot(0, [&previewed] {
        auto* view = qobject_cast<Form4*>(QApplication::activeModalWidget());
        if (!view)
            return;
        const QAbstractItemModel* model = view->Datvv()->view()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            previewed.append(model->index(row, 1).data().toString());
        view->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    });
    QTest::keyClick(chooser, Qt::Key_Return);
    QCOMPARE(previewed, (QStringList { "07:30:00", "09:15:00", "12:00:00" }));

    auto* count = form->findChild<QLineEdit*>(QStringLiteral("tim1edit"));
    count->selectAll();
    SettingsWindowFixture::typeText(count, "2");
    form->findChild<QPushButton*>(QStringLiteral("Comw33"))->click();
    QCOMPARE(Settings::RingCount, QStringLiteral("2"));

    form->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    QCoreApplication::processEvents();
    fixture.timeline.advance(SettingsLinkTest::WaitMilliseconds);
    QCoreApplication::processEvents();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().title, SettingsLinkTest::titleFor(SettingsLinkTest::SuccessTitle, 1));
    QCOMPARE(MessageBox::shown().first().title, QStringLiteral("اتصال ناجح (COM1)"));
    QCOMPARE(MessageBox::shown().first().text, QStringLiteral("تم ارسال البيانات واستقبلت بشكل سليم"));

    form->findChild<QPushButton*>(QStringLiteral("Command10"))->click();
    SettingsWindowFixture::flushDeletes();
    QVERIFY(!SettingsWindowFixture::form1());
    QListWidget* list = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("Form2") && window->isVisible())
            list = window->findChild<QListWidget*>(QStringLiteral("List1"));
    }
    QVERIFY(list);
    QStringList listed;
    for (int row = 0; row < list->count(); ++row)
        listed.append(list->item(row)->text());
    QCOMPARE(listed, (QStringList { "07:30:00 <  >  الطابور", "09:15:00 <  >  الفسحة", "12:00:00 <  >  الانصراف" }));
}

// Edit a day, correct a refused time, apply the ring count, Run and stop again: no mouse.
void tst_NewUserFlow::aWholeDayWithTheKeyboardOnly()
{
    SettingsWindowFixture fixture;
    fixture.writeSettings();
    Form1* form = fixture.start();
    QVERIFY(form);
    QApplication::setActiveWindow(form);
    DataGrid* today = form->Datd(SettingsWindowFixture::SaturdaySlot);
    QTableView* cells = today->view();

    // Alt+د enters edit mode; Tab reaches the grid, and Tab goes from the sequence to the time.
    press(ArabicDal, Qt::AltModifier);
    QVERIFY(Module1::EditMode);
    QVERIFY(tabUntil([cells](QWidget* w) { return w == cells; }));
    cells->setCurrentIndex(cells->model()->index(0, 0));
    press(Qt::Key_Tab);
    QCOMPARE(cells->currentIndex().column(), 1);

    // A time that does not exist is refused, and the keys go on into the same cell.
    for (const QChar c : QStringLiteral("25:00"))
        press(c.toLatin1());
    press(Qt::Key_Return);
    QCOMPARE(MessageBox::shown().size(), 1);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("25:00"));
    QCOMPARE(cells->currentIndex(), cells->model()->index(0, 1));
    press(Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : QStringLiteral("7:30"))
        press(c.toLatin1());
    // Tab writes the time and opens the message cell.
    press(Qt::Key_Tab);
    QCOMPARE(fixture.stored(QStringLiteral("sabt"), 1, QStringLiteral("ta3")).toString(), QStringLiteral("07:30:00"));
    SettingsWindowFixture::typeText(QApplication::focusWidget(), QStringLiteral("الطابور"));
    // Ctrl+Tab writes the message and leaves the grid.
    press(Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(!today->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(fixture.stored(QStringLiteral("sabt"), 1, QStringLiteral("sw2")).toString(), QStringLiteral("الطابور"));
    press(ArabicDal, Qt::AltModifier);
    QVERIFY(!Module1::EditMode);

    // To the options tab through the tab strip, then the ring count and Apply.
    QVERIFY(tabUntil([](QWidget* w) { return qobject_cast<QTabBar*>(w); }, true));
    press(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(form->SSTab1()->currentIndex(), 7);
    QVERIFY(tabUntil([](QWidget* w) { return named(w, "tim1edit"); }));
    press(Qt::Key_4);
    QVERIFY(tabUntil([](QWidget* w) { return named(w, "Comw33"); }));
    press(Qt::Key_Space);
    QCOMPARE(Settings::RingCount, QStringLiteral("4"));

    // Alt+ش runs the timer window; there the stop button and the question's Yes.
    press(ArabicSheen, Qt::AltModifier);
    SettingsWindowFixture::flushDeletes();
    QVERIFY(!SettingsWindowFixture::form1());
    QWidget* timer = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("Form2") && window->isVisible())
            timer = window;
    }
    QVERIFY(timer);
    QCoreApplication::processEvents();
    fixture.timeline.advance(BellService::LinkTestWaitMilliseconds);
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(timer);
    MessageBox::setLiveUser([](QMessageBox& box) {
        // No has the focus; Tab moves it to Yes, and Space presses Yes.
        QAbstractButton* yes = box.button(QMessageBox::Yes);
        for (int presses = 0; presses < 4 && !yes->hasFocus(); ++presses)
            pressOn(box.focusWidget(), Qt::Key_Tab);
        pressOn(yes, Qt::Key_Space);
    });
    QVERIFY(tabUntil([](QWidget* w) { return named(w, "Command1"); }));
    press(Qt::Key_Space);
    QCoreApplication::processEvents();
    QVERIFY(SettingsWindowFixture::form1());
}

QTEST_MAIN(tst_NewUserFlow)
#include "tst_NewUserFlow.moc"
