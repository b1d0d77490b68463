#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

#include <array>

class CalendarPanel;
class DataGrid;
class OptionsPanel;
class QLabel;
class QPushButton;
class QTabWidget;
class SerialLine;
class SettingsLinkTest;

// The settings window: the date line, a tab per weekday with that day's grid, the options tab
// and the button row. Loaded afresh each time a start path shows it; left through Run (to the
// timer window) or Exit (the end of the program), never through its title bar.
//
// A day's grid takes changes only in edit mode, entered and left with Com44 on that day's tab.
// Edit mode shows every row of the day, the placeholder rows too: typing a time into one is how
// a bell is added, typing 1 takes a bell out. Rows are never added or deleted. Each accepted
// change is written into the timetable file at once; the cell still being edited is written
// before the toggle, Run and Exit act, and a value that is refused keeps the user in the window.
// In edit mode the day's bells can also be copied over other days and special timetables, or
// cleared, each in one step; the week, a day or a special timetable can be printed at any time.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    static const QString Caption;
    static const QString TabChangeRefused;
    static const QString GridErrorCaption;
    // The layout width of a day grid, in which its column widths are given.
    static constexpr int GridLayoutWidth = 5895;
    static constexpr int TimeColumnWidth = 1000;
    static constexpr int MessageColumnWidth = 3850;
    // The school's calendar and the special timetables, after the options tab (the tabs before
    // it keep their indexes: the day slots and the options tab).
    static constexpr int CalendarTab = 8;

    // The window's size where the screen has room for it, and what its title bar and borders
    // add at most under the usual window managers.
    static constexpr QSize UsualSize { 720, 560 };
    static constexpr QSize FrameAllowance { 16, 40 };
    // Where the window goes on a screen whose free area (the area no panel takes) is
    // `available`: its usual size where that fits with its frame, smaller where a small screen
    // or a panel leaves less room, never smaller than `minimum`.
    static QRect placement(const QRect& available, const QSize& minimum);

    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    void ShowTodayHeader();
    void capp();
    void strrr();

    DataGrid* Datd(int index) const { return m_datd.at(static_cast<size_t>(index)); }
    QTabWidget* SSTab1() const { return m_tabs; }
    CalendarPanel* calendar() const { return m_calendar; }
    SerialLine* MSCom1() const { return m_comm; }
    SettingsLinkTest* portTest() const { return m_portTest; }
    bool RevertingTab() const { return m_revertingTab; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QWidget* buildButtonRow();
    void load();
    void tabChanged(int current);
    void SSTab1Click(qint16 previousTab);
    // Says why the tabs stay as they are in edit mode. A click, the wheel or a key meant for the
    // tab bar is refused before it acts (eventFilter), so the other tab never shows behind the box.
    void sayTabChangeRefused();
    void Com44Click();
    void Datd_Error(qint16 index, qint16 dataError, qint16& response);
    // Writes the cell still being edited in any grid; false when it was refused.
    bool saveOpenEdit();
    void Command10Click();
    void Command3Click();
    void Command4Click();
    void Command5Click();
    void Command2Click();
    void Combo2Click();
    // The day actions of edit mode: copy the day's bells, clear the day. Their buttons act only
    // in edit mode on a day's tab; printing works in any mode.
    void updateDayActions();
    void CommandCopyDayClick();
    void CommandClearDayClick();
    void CommandBellSoundClick();
    void CommandPrintClick();
    // Writes the day grid's cell still being edited, and the row it is in, to the file; false
    // when the cell holds what cannot be stored (said to the user).
    bool writeOpenCell(qint16 slot);
    // Binds a day's grid to its rows read afresh: all rows in edit mode, else its bells.
    void rebindDay(qint16 slot, bool editing);

    QLabel* m_label12 = nullptr;
    QTabWidget* m_tabs = nullptr;
    std::array<DataGrid*, 7> m_datd {};
    OptionsPanel* m_options = nullptr;
    CalendarPanel* m_calendar = nullptr;
    QPushButton* m_command5 = nullptr;
    QPushButton* m_command4 = nullptr;
    QPushButton* m_com44 = nullptr;
    QPushButton* m_command10 = nullptr;
    QPushButton* m_command3 = nullptr;
    QPushButton* m_copyDay = nullptr;
    QPushButton* m_clearDay = nullptr;
    // «صوت الجرس...» in each day grid's menu, for the row the menu was opened on.
    QList<QAction*> m_bellSoundActions;
    QPushButton* m_print = nullptr;
    SerialLine* m_comm = nullptr;
    SettingsLinkTest* m_portTest = nullptr;

    bool m_revertingTab = false;
    // The tab current before the last change, handed to the tab handler.
    int m_previousTab = 0;
};
