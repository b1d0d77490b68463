#pragma once

#include "settings_ui/AppWindows.h"
#include "tests/support/ManualTimeline.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestMachine.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

class DataGrid;
class QAbstractButton;
class Form1;

// A machine of the test's own with a timetable and stored settings, a Saturday morning on the
// test clock, timers on virtual time and message boxes answered in advance. start() runs the
// program's start-up, which opens the real settings window.
class SettingsWindowFixture
{
public:
    // Saturday 2026-12-19 07:00; Saturday is day slot 6.
    static const QDateTime Saturday;
    static constexpr int SaturdaySlot = 6;

    SettingsWindowFixture();
    ~SettingsWindowFixture();

    // Stored settings of a normal start, COM1 and COM2 on the virtual bell device; `more` adds
    // lines ("\"Name\"=\"value\"\n") to the settings key.
    void writeSettings(const QByteArray& star1 = "False", const QByteArray& more = {});
    // Runs the start-up; the settings window it opened, or nullptr.
    Form1* start();
    // Closes the settings window and opens it afresh, as the timer window's stop does.
    Form1* reopen();
    // The settings window now shown, or nullptr.
    static Form1* form1();

    // A cell of the timetable file, read with a connection of the test's own.
    QVariant stored(const QString& table, int sw1, const QString& column) const;
    QByteArray settingsText() const;
    // Puts a bell into a row of the file before the window opens.
    void setRow(const QString& table, int sw1, const QString& ta3, const QString& sw2) const;

    // Opens the cell's editor in the grid and types `text` into it, leaving it open.
    static QWidget* typeIntoCell(DataGrid* grid, int row, int column, const QString& text);
    // Types each character as a key press, Arabic letters included.
    static void typeText(QWidget* widget, const QString& text);
    // Confirms the cell being edited, as Enter does.
    static void pressEnter(QWidget* editor);
    // A button's caption as shown, without the "&" that marks its Alt accelerator.
    static QString caption(const QAbstractButton* button);
    // Deletes windows closed with deleteLater.
    static void flushDeletes();

    TestMachine machine;
    TestClock clock { Saturday };
    ManualTimeline timeline { &clock };
    AppWindows windows;
};
