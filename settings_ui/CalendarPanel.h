#pragma once

#include "schedule/CalendarDate.h"
#include "schedule/CalendarStore.h"
#include "schedule/Recordset.h"

#include <QColor>
#include <QList>
#include <QWidget>

class DataGrid;
class MonthView;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTabWidget;

// The settings window's calendar tab. Its first page holds the school's days off and special
// days: a month view that marks them, their list, and the boxes to add, change and remove one;
// its second page the special timetables, each in a grid with the same edit mode and time rules
// as a day's. Dates are typed and shown in the Hijri or the Gregorian reckoning, and the day view
// shows any special timetable and what rings on any date.
//
// Like a day tab it changes nothing outside edit mode, which the window's edit toggle enters
// and leaves; while it is on, the special timetable shown is the one being edited and the window
// keeps the user on this tab. Every change is written into the timetable file at once, whole or
// not at all; a refused one says why.
class CalendarPanel : public QWidget
{
    Q_OBJECT

public:
    static const QString Caption;
    static const QString MessageTitle;
    // How the month view and the list mark a day off and a day of a special timetable.
    static const QColor DayOffColour;
    static const QColor SpecialColour;
    static const QColor WeekendColour;

    explicit CalendarPanel(QWidget* parent = nullptr);
    ~CalendarPanel() override;

    // Reads the calendar and the special timetables from the file.
    void load();
    // Shows the dates again in the Hijri reckoning and weekend the settings now choose.
    void calendarChosen();
    // Enters or leaves edit mode; false, with nothing changed, when the cell still being edited
    // in the timetable grid was refused.
    bool setEditMode(bool on);
    bool editMode() const { return m_editing; }
    // Writes the cell still being edited in the timetable grid; false when it was refused.
    bool commitEdit();
    // Reads the special timetables again (after a copy into one), keeping the one shown.
    void reloadTimetables();

    CalendarDate::Reckoning reckoning() const;

    // Takes a holiday calendar (.ics) into the school's calendar, in edit mode only: says what
    // it adds and what it leaves out and asks, then adds it all in one transaction. A file that
    // cannot be taken says why and adds nothing. The buttons come here after their file dialog.
    void importFile(const QString& path);
    // Writes the stored days off and special days to an .ics file; false, after saying why, when
    // it cannot be written.
    bool exportFile(const QString& path);
    DataGrid* timetableGrid() const { return m_grid; }

private:
    void buildControls();
    QWidget* buildDaysPage();
    QWidget* buildTimetablesPage();
    CalendarStore store() const;
    void refreshTimetables(qint64 selected);
    void refreshEntries(qint64 selected);
    void markMonthView();
    void showEntry();
    void dayClicked(const QDate& date);
    void reckoningChanged();
    // The entry the boxes describe; false, after saying why, when they hold no entry.
    bool entryFromBoxes(CalendarStore::Entry* entry);
    void addEntry();
    void changeEntry();
    void removeEntry();
    void chooseImportFile();
    void chooseExportFile();
    void saveEntry(CalendarStore::Entry entry);
    // Selects the row of the list (none for -1).
    void selectEntryRow(int row);
    qint64 selectedEntry() const;
    qint64 currentTimetable() const;
    void addTimetable();
    void renameTimetable();
    void removeTimetable();
    void previewTimetable();
    // The sound of the grid's current row, in edit mode («صوت الجرس...» of the rows' menu).
    void chooseBellSound();
    void previewDate();
    // Binds the grid to the current special timetable: all its rows in edit mode, else its bells.
    void rebindTimetable();
    void updateEnabled();
    // The hint under the timetable's grid, outside edit mode and in it.
    static QString readingHint();
    static QString editingHint();
    void warn(const QString& text);
    // Asks a question that deletes on Yes; true for Yes.
    bool confirmed(const QString& question);

    QTabWidget* m_pages = nullptr;
    QRadioButton* m_hijri = nullptr;
    QRadioButton* m_gregorian = nullptr;
    MonthView* m_monthView = nullptr;
    QTableWidget* m_entryList = nullptr;
    QGroupBox* m_entryFrame = nullptr;
    QLineEdit* m_entryFirst = nullptr;
    QLineEdit* m_entryLast = nullptr;
    QRadioButton* m_entryDayOff = nullptr;
    QRadioButton* m_entrySpecial = nullptr;
    QComboBox* m_entryTimetable = nullptr;
    QLineEdit* m_entryNote = nullptr;
    QPushButton* m_entryAdd = nullptr;
    QPushButton* m_entryChange = nullptr;
    QPushButton* m_entryRemove = nullptr;
    QPushButton* m_importIcs = nullptr;
    QPushButton* m_exportIcs = nullptr;
    QLineEdit* m_previewDate = nullptr;
    QPushButton* m_previewDateButton = nullptr;
    QComboBox* m_chooser = nullptr;
    QLabel* m_timetableHint = nullptr;
    QLineEdit* m_timetableName = nullptr;
    QPushButton* m_timetableAdd = nullptr;
    QPushButton* m_timetableRename = nullptr;
    QPushButton* m_timetableRemove = nullptr;
    QPushButton* m_timetablePreview = nullptr;
    DataGrid* m_grid = nullptr;
    QAction* m_bellSound = nullptr;

    QList<CalendarStore::Entry> m_entries;
    QList<CalendarStore::Timetable> m_timetables;
    // The rows of the special timetable in the grid.
    Recordset m_rows;
    bool m_editing = false;
};
