/*
 * Brings up the settings window for a test, drives it with simulated keys and reads back what
 * reached the database or settings file. The constructor creates the database and presets the
 * message box answer before a window exists; start() then runs the startup code and hands over the
 * visible Form1. No window pointer is kept: start() and reopen() both find it through form1(), so
 * a pointer from before reopen() is dead. The destructor removes the windows first, then resets
 * the process-wide state.
 */
#include "SettingsWindowFixture.h"

#include "settings_ui/DataGrid.h"
#include "settings_ui/Form1.h"
#include "startup/DesktopLook.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

const QDateTime SettingsWindowFixture::Saturday(QDate(2026, 12, 19), QTime(7, 0));

SettingsWindowFixture::SettingsWindowFixture()
{
    machine.createDatabase();
    DesktopLook::apply();
    MessageBox::setAnswerInAdvance(true);
}

SettingsWindowFixture::~SettingsWindowFixture()
{
    // Popups of combo boxes are top-level widgets too; they go with their owners. A window that
    // outlives its owner (the day view) is a window without one the next time round.
    for (bool more = true; more;) {
        // Deleting one window can destroy another in this list; its QPointer then turns null and
        // the delete does nothing.
        QList<QPointer<QWidget>> owners;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->parentWidget())
                owners.append(widget);
        }
        for (const QPointer<QWidget>& window : owners)
            delete window.data();
        flushDeletes();
        more = !owners.isEmpty();
    }
    Module1::Reset();
    MessageBox::setAnswerInAdvance(false);
}

void SettingsWindowFixture::writeSettings(const QByteArray& star1, const QByteArray& more)
{
    // Both arguments go in verbatim, so they must already be escaped for this format. Whatever is
    // in more lands ahead of the Ports section.
    machine.writeSettingsFile("[Software\\Zorvat]\n\"Test\"=\"ddd\"\n\"star1\"=\"" + star1
                              + "\"\n\"comm\"=\"1\"\n\"adad\"=\"3\"\n\"modh\"=\"20\"\n\"ftrh\"=\"50\"\n" + more
                              + "\n[Software\\Zorvat\\Ports]\n\"COM1\"=\"virtual\"\n\"COM2\"=\"virtual\"\n");
}

Form1* SettingsWindowFixture::start()
{
    if (Module1::Main(windows) != Module1::Started)
        return nullptr;
    return form1();
}

Form1* SettingsWindowFixture::reopen()
{
    // The delete is immediate, so the lookup below cannot return the old window; with none open it
    // is a no-op.
    delete form1();
    Module1::ShowSettingsWindow();
    return form1();
}

Form1* SettingsWindowFixture::form1()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<Form1*>(widget); form && form->isVisible())
            return form;
    }
    return nullptr;
}

QVariant SettingsWindowFixture::stored(const QString& table, int sw1, const QString& column) const
{
    const QString name = QStringLiteral("settings-ui-test-read");
    QVariant value;
    {
        // The inner scope ends db and query before removeDatabase(), which would otherwise find
        // the connection in use. A failed open or query, or no matching row, leaves value invalid.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(machine.databaseFile());
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE sw1=?").arg(column, table));
            query.addBindValue(sw1);
            if (query.exec() && query.next())
                value = query.value(0);
        }
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

QByteArray SettingsWindowFixture::settingsText() const
{
    return machine.readFile(machine.settingsFile());
}

void SettingsWindowFixture::setRow(const QString& table, int sw1, const QString& ta3, const QString& sw2) const
{
    machine.execSql(QStringLiteral("UPDATE %1 SET ta3='%2', sw2='%3' WHERE sw1=%4").arg(table, ta3, sw2).arg(sw1));
}

QWidget* SettingsWindowFixture::typeIntoCell(DataGrid* grid, int row, int column, const QString& text)
{
    QTableView* view = grid->view();
    const QModelIndex index = view->model()->index(row, column);
    view->setCurrentIndex(index);
    view->edit(index);
    // Null if the cell opened no editor or one that is not a QLineEdit.
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(index));
    if (!editor)
        return nullptr;
    // The first key typed replaces the old content; an empty text leaves it standing.
    editor->selectAll();
    typeText(editor, text);
    return editor;
}

void SettingsWindowFixture::typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // keyClick() takes a plain char, so a letter such as U+010D travels as the event's text
        // instead.
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void SettingsWindowFixture::pressEnter(QWidget* editor)
{
    QTest::keyClick(editor, Qt::Key_Return);
    // The grid writes the cell on its next round of events.
    QCoreApplication::processEvents();
}

QString SettingsWindowFixture::caption(const QAbstractButton* button)
{
    // "&Save" becomes "Save"; the button keeps its own text.
    return button->text().remove(QLatin1Char('&'));
}

void SettingsWindowFixture::flushDeletes()
{
    // processEvents() can leave deleteLater() objects waiting, so their events are sent
    // explicitly, for all receivers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
