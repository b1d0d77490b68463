#include "settings_ui/CalendarPanel.h"

#include "schedule/CalendarImport.h"
#include "schedule/Clock.h"
#include "schedule/DayQueries.h"
#include "schedule/DaySlots.h"
#include "schedule/IcsCalendar.h"
#include "schedule/ScheduleStore.h"
#include "settings/BidiText.h"
#include "settings_ui/BellSoundDialog.h"
#include "settings_ui/DataGrid.h"
#include "settings_ui/Form1.h"
#include "settings_ui/Form4.h"
#include "settings_ui/MonthView.h"
#include "startup/Controls.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

const QString CalendarPanel::Caption = QStringLiteral("التقويم");
const QString CalendarPanel::MessageTitle = QStringLiteral("التقويم والجداول الخاصة");
// The day-off and special colours serve the legend, the list rows and the month marks alike, so
// changing one here keeps all three in agreement.
const QColor CalendarPanel::DayOffColour(241, 192, 192);
const QColor CalendarPanel::SpecialColour(200, 222, 250);
const QColor CalendarPanel::WeekendColour(160, 0, 0);

namespace {
// Returns the same pointer with its own type, so a control can be created, named and stored in one
// expression.
template<typename Widget> Widget* named(Widget* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* made = named(new QPushButton(caption, parent), name);
    // Inside a QDialog push buttons are auto-default unless this is turned off, and Enter in a
    // text box could then click one of them.
    made->setAutoDefault(false);
    return made;
}

QLineEdit* dateBox(const QString& name, QWidget* parent)
{
    auto* box = named(new QLineEdit(parent), name);
    // Dates read left to right inside the right-to-left window, as the date line shows them.
    box->setLayoutDirection(Qt::LeftToRight);
    box->setAlignment(Qt::AlignCenter);
    // QLineEdit cuts text set by code to this length too, not only typed text, so the dates that
    // CalendarDate::text() writes into these boxes must fit in 12 characters.
    box->setMaxLength(12);
    return box;
}

// A page that scrolls when the window is short (a small screen, a tall panel, large fonts),
// rather than holding the whole settings window taller than the screen's free area.
QScrollArea* scrolling(QWidget* page)
{
    // The page needs its object name before this call, since the area's name is built from it:
    // DaysPage gives DaysPageScroll. setWidget() makes the area the owner of the page, which is
    // created without a parent, and the resizable setting lets the page fill the area when there
    // is room.
    auto* area = new QScrollArea;
    area->setObjectName(page->objectName() + QStringLiteral("Scroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    area->setWidget(page);
    return area;
}

QLabel* swatch(const QString& name, const QString& text, const QColor& colour, QWidget* parent)
{
    QLabel* label = Controls::label(name, text, parent);
    // A label does not paint its own background by default, so without this the palette colour set
    // below would not show.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, colour);
    label->setPalette(palette);
    label->setContentsMargins(6, 1, 6, 1);
    return label;
}
} // namespace

CalendarPanel::CalendarPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CalendarPanel"));
    buildControls();
    // Has to follow buildControls(), because it touches controls on both pages.
    updateEnabled();
}

CalendarPanel::~CalendarPanel() = default;

void CalendarPanel::buildControls()
{
    m_pages = named(new QTabWidget(this), QStringLiteral("CalendarPages"));
    m_pages->addTab(scrolling(buildDaysPage()), QStringLiteral("أيام العطل والأيام الخاصة"));
    m_pages->addTab(scrolling(buildTimetablesPage()), QStringLiteral("الجداول الخاصة"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_pages);
}

QWidget* CalendarPanel::buildDaysPage()
{
    auto* page = named(new QWidget, QStringLiteral("DaysPage"));

    m_hijri = named(new QRadioButton(QStringLiteral("هجري"), page), QStringLiteral("OptionHijri"));
    m_gregorian = named(new QRadioButton(QStringLiteral("ميلادي"), page), QStringLiteral("OptionGregorian"));
    // Checked before the signal is connected: reckoningChanged() uses the date boxes, the month
    // view and the list, none of which has been made yet.
    m_hijri->setChecked(true);
    auto* reckonings = new QButtonGroup(page);
    reckonings->addButton(m_hijri);
    reckonings->addButton(m_gregorian);
    // Listening to one button is enough. The two are exclusive in their group, so each change of
    // reckoning toggles this one exactly once.
    connect(m_hijri, &QRadioButton::toggled, this, [this] { Module1::Guarded([this] { reckoningChanged(); }); });
    auto* reckoningRow = new QHBoxLayout;
    reckoningRow->addWidget(
        Controls::label(QStringLiteral("LabelReckoning"), QStringLiteral("التواريخ بالتقويم:"), page));
    reckoningRow->addWidget(m_hijri);
    reckoningRow->addWidget(m_gregorian);
    reckoningRow->addStretch();
    reckoningRow->addWidget(swatch(QStringLiteral("LegendDayOff"), QStringLiteral("عطلة"), DayOffColour, page));
    reckoningRow->addWidget(swatch(QStringLiteral("LegendSpecial"), QStringLiteral("جدول خاص"), SpecialColour, page));

    m_monthView = new MonthView(page);
    m_monthView->setWeekend(Weekend::chosen());
    connect(m_monthView, &MonthView::clicked, this,
            [this](QDate date) { Module1::Guarded([this, date] { dayClicked(date); }); });

    m_entryList = named(new QTableWidget(0, 4, page), QStringLiteral("EntryList"));
    m_entryList->setHorizontalHeaderLabels(
        { QStringLiteral("من"), QStringLiteral("الى"), QStringLiteral("ما يقرع"), QStringLiteral("ملاحظة") });
    m_entryList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_entryList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_entryList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_entryList->verticalHeader()->hide();
    m_entryList->horizontalHeader()->setStretchLastSection(true);
    for (int column = 0; column < 3; ++column)
        m_entryList->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // Selecting a row is what copies an entry into the boxes below the list. Code that changes the
    // selection sets this off as well, unless the list's signals are blocked as in
    // refreshEntries().
    connect(m_entryList, &QTableWidget::itemSelectionChanged, this, [this] { showEntry(); });

    m_entryFrame = named(new QGroupBox(QStringLiteral("يوم او أيام متتالية"), page), QStringLiteral("EntryFrame"));
    m_entryFirst = dateBox(QStringLiteral("EntryFirst"), m_entryFrame);
    m_entryLast = dateBox(QStringLiteral("EntryLast"), m_entryFrame);
    m_entryLast->setPlaceholderText(QStringLiteral("يوم واحد"));
    m_entryDayOff
        = named(new QRadioButton(QStringLiteral("عطلة: لا يقرع الجرس"), m_entryFrame), QStringLiteral("EntryDayOff"));
    m_entrySpecial
        = named(new QRadioButton(QStringLiteral("يقرع جدولا خاصا:"), m_entryFrame), QStringLiteral("EntrySpecial"));
    m_entryDayOff->setChecked(true);
    m_entryTimetable = named(new QComboBox(m_entryFrame), QStringLiteral("EntryTimetable"));
    m_entryTimetable->setMinimumWidth(140);
    m_entryNote = named(new QLineEdit(m_entryFrame), QStringLiteral("EntryNote"));
    m_entryNote->setMaxLength(CalendarStore::NoteLength);
    m_entryNote->setPlaceholderText(QStringLiteral("مثل: عيد الفطر، اختبارات نهاية الفصل"));
    m_entryAdd = button(QStringLiteral("EntryAdd"), QStringLiteral("اضافة"), m_entryFrame);
    m_entryChange = button(QStringLiteral("EntryChange"), QStringLiteral("حفظ التغيير"), m_entryFrame);
    m_entryRemove = button(QStringLiteral("EntryRemove"), QStringLiteral("حذف"), m_entryFrame);
    connect(m_entryAdd, &QPushButton::clicked, this, [this] { Module1::Guarded([this] { addEntry(); }); });
    connect(m_entryChange, &QPushButton::clicked, this, [this] { Module1::Guarded([this] { changeEntry(); }); });
    connect(m_entryRemove, &QPushButton::clicked, this, [this] { Module1::Guarded([this] { removeEntry(); }); });

    auto* form = new QGridLayout(m_entryFrame);
    form->addWidget(Controls::label(QStringLiteral("LabelFirst"), QStringLiteral("من"), m_entryFrame), 0, 0);
    form->addWidget(m_entryFirst, 0, 1);
    form->addWidget(Controls::label(QStringLiteral("LabelLast"), QStringLiteral("الى"), m_entryFrame), 0, 2);
    form->addWidget(m_entryLast, 0, 3);
    form->addWidget(m_entryDayOff, 1, 0, 1, 4);
    form->addWidget(m_entrySpecial, 2, 0, 1, 2);
    form->addWidget(m_entryTimetable, 2, 2, 1, 2);
    form->addWidget(Controls::label(QStringLiteral("LabelNote"), QStringLiteral("ملاحظة"), m_entryFrame), 3, 0);
    form->addWidget(m_entryNote, 3, 1, 1, 3);
    auto* entryButtons = new QHBoxLayout;
    entryButtons->addWidget(m_entryAdd);
    entryButtons->addWidget(m_entryChange);
    entryButtons->addWidget(m_entryRemove);
    form->addLayout(entryButtons, 4, 0, 1, 4);

    m_previewDate = dateBox(QStringLiteral("PreviewDate"), page);
    m_previewDateButton = button(QStringLiteral("PreviewDateButton"), QStringLiteral("عرض"), page);
    connect(m_previewDateButton, &QPushButton::clicked, this, [this] { Module1::Guarded([this] { previewDate(); }); });
    // Enter in the box shows the day, as the button does.
    connect(m_previewDate, &QLineEdit::returnPressed, this, [this] { Module1::Guarded([this] { previewDate(); }); });
    auto* previewRow = new QHBoxLayout;
    previewRow->addWidget(
        Controls::label(QStringLiteral("LabelPreviewDate"), QStringLiteral("ماذا يقرع في يوم:"), page));
    previewRow->addWidget(m_previewDate);
    previewRow->addWidget(m_previewDateButton);
    previewRow->addStretch();

    m_importIcs = button(QStringLiteral("ImportIcs"), QStringLiteral("استيراد عطل من ملف تقويم..."), page);
    m_importIcs->setToolTip(QStringLiteral("ملف iCalendar (.ics) مثل تقويم العطل الذي تنشره الوزارة او الإدارة"));
    m_exportIcs = button(QStringLiteral("ExportIcs"), QStringLiteral("تصدير الى ملف تقويم..."), page);
    m_exportIcs->setToolTip(QStringLiteral("أيام العطل والأيام الخاصة في ملف iCalendar (.ics)"));
    connect(m_importIcs, &QPushButton::clicked, this, [this] { Module1::Guarded([this] { chooseImportFile(); }); });
    connect(m_exportIcs, &QPushButton::clicked, this, [this] { Module1::Guarded([this] { chooseExportFile(); }); });
    auto* icsRow = new QHBoxLayout;
    icsRow->addWidget(m_importIcs);
    icsRow->addWidget(m_exportIcs);
    icsRow->addStretch();

    auto* right = new QVBoxLayout;
    right->addWidget(m_monthView);
    right->addLayout(previewRow);
    right->addLayout(icsRow);
    right->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(m_entryList, 1);
    left->addWidget(m_entryFrame);
    auto* columns = new QHBoxLayout;
    columns->addLayout(right);
    columns->addLayout(left, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(reckoningRow);
    layout->addLayout(columns, 1);
    return page;
}

QWidget* CalendarPanel::buildTimetablesPage()
{
    auto* page = named(new QWidget, QStringLiteral("TimetablesPage"));
    m_chooser = named(new QComboBox(page), QStringLiteral("TimetableChooser"));
    m_chooser->setMinimumWidth(160);
    connect(m_chooser, &QComboBox::currentIndexChanged, this, [this] {
        Module1::Guarded([this] {
            m_timetableName->setText(m_chooser->currentText());
            rebindTimetable();
        });
    });
    m_timetableName = named(new QLineEdit(page), QStringLiteral("TimetableName"));
    m_timetableName->setMaxLength(CalendarStore::NameLength);
    m_timetableAdd = button(QStringLiteral("TimetableAdd"), QStringLiteral("جدول جديد بهذا الاسم"), page);
    m_timetableRename = button(QStringLiteral("TimetableRename"), QStringLiteral("تغيير الاسم"), page);
    m_timetableRemove = button(QStringLiteral("TimetableRemove"), QStringLiteral("حذف الجدول"), page);
    m_timetablePreview = button(QStringLiteral("TimetablePreview"), QStringLiteral("معاينة"), page);
    connect(m_timetableAdd, &QPushButton::clicked, this, [this] { Module1::Guarded([this] { addTimetable(); }); });
    connect(m_timetableRename, &QPushButton::clicked, this,
            [this] { Module1::Guarded([this] { renameTimetable(); }); });
    connect(m_timetableRemove, &QPushButton::clicked, this,
            [this] { Module1::Guarded([this] { removeTimetable(); }); });
    connect(m_timetablePreview, &QPushButton::clicked, this,
            [this] { Module1::Guarded([this] { previewTimetable(); }); });

    m_grid = named(new DataGrid(page), QStringLiteral("DatSpecial"));
    m_grid->setLayoutWidth(Form1::GridLayoutWidth);
    connect(m_grid, &DataGrid::Error, this, [this](qint16, qint16*) {
        MessageBox::show(this, m_grid->errorText(), Form1::GridErrorCaption, MessageBox::Icon::Critical,
                         QMessageBox::Ok, MessageBox::Reading::RightToLeft);
    });
    // A row's own sound, from the grid's menu, as in a day's grid.
    m_bellSound = BellSoundDialog::addRowAction(*m_grid, QStringLiteral("ActionBellSoundSpecial"));
    connect(m_bellSound, &QAction::triggered, this, [this] { Module1::Guarded([this] { chooseBellSound(); }); });

    auto* chooserRow = new QHBoxLayout;
    chooserRow->addWidget(Controls::label(QStringLiteral("LabelChooser"), QStringLiteral("الجدول:"), page));
    chooserRow->addWidget(m_chooser);
    chooserRow->addWidget(m_timetablePreview);
    chooserRow->addStretch();
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(Controls::label(QStringLiteral("LabelName"), QStringLiteral("الاسم:"), page));
    nameRow->addWidget(m_timetableName, 1);
    nameRow->addWidget(m_timetableAdd);
    nameRow->addWidget(m_timetableRename);
    nameRow->addWidget(m_timetableRemove);
    m_timetableHint = Controls::label(QStringLiteral("LabelTimetableHint"), readingHint(), page);
    m_timetableHint->setWordWrap(true);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(chooserRow);
    layout->addLayout(nameRow);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_timetableHint);
    return page;
}

CalendarStore CalendarPanel::store() const
{
    return CalendarStore(*ScheduleStore::ScheduleConnection);
}

// Reads only the Gregorian button, because the two buttons are exclusive and one of them is
// checked from the start.
CalendarDate::Reckoning CalendarPanel::reckoning() const
{
    return m_gregorian->isChecked() ? CalendarDate::Reckoning::Gregorian : CalendarDate::Reckoning::Hijri;
}

// Starts the panel afresh: the month view goes to today, the first timetable is chosen and no
// entry is selected. The timetables have to be refreshed first, since refreshEntries() looks up
// their names in the chooser.
void CalendarPanel::load()
{
    m_monthView->setWeekend(Weekend::chosen());
    m_monthView->setReckoning(reckoning());
    m_monthView->setSelectedDate(Clock::currentDate());
    refreshTimetables(0);
    refreshEntries(0);
    updateEnabled();
}

void CalendarPanel::reloadTimetables()
{
    refreshTimetables(currentTimetable());
}

// Applies the chosen weekend and the current reckoning to the month view, then rewrites the list's
// dates while keeping the selected entry.
void CalendarPanel::calendarChosen()
{
    m_monthView->setWeekend(Weekend::chosen());
    m_monthView->setReckoning(reckoning());
    refreshEntries(selectedEntry());
}

// Rebuilds both timetable boxes from the store and binds the grid again. An id that is not found
// falls back to the first item: with timetables 4 and 7, asking for 7 gives index 1, while asking
// for 0 gives -1, raised to 0. With no timetables at all the boxes stay empty and
// currentTimetable() returns 0.
void CalendarPanel::refreshTimetables(qint64 selected)
{
    m_timetables = store().timetables();
    // Has to be read before clear(), which drops the current item, so that the choice made for an
    // entry outlives the rebuild.
    const qint64 entryChoice = m_entryTimetable->currentData().toLongLong();
    // Without this, clear() and the first addItem() would each move the index and rebind the grid
    // halfway through the rebuild.
    const QSignalBlocker quiet(m_chooser);
    m_chooser->clear();
    m_entryTimetable->clear();
    for (const CalendarStore::Timetable& timetable : m_timetables) {
        m_chooser->addItem(timetable.name, timetable.id);
        m_entryTimetable->addItem(timetable.name, timetable.id);
    }
    m_chooser->setCurrentIndex(qMax(0, m_chooser->findData(selected)));
    m_entryTimetable->setCurrentIndex(qMax(0, m_entryTimetable->findData(entryChoice)));
    m_timetableName->setText(m_chooser->currentText());
    rebindTimetable();
}

// Reads the entries again and rebuilds the list and the month marks, selecting the row whose id is
// given; an id of 0 or one not found leaves nothing selected. Rows follow m_entries one to one,
// which dayClicked() relies on when it uses an index in m_entries as a row number.
void CalendarPanel::refreshEntries(qint64 selected)
{
    m_entries = store().entries();
    // Keeps the rebuild from calling showEntry(), so what stands in the entry boxes is not
    // overwritten by selecting a row here.
    const QSignalBlocker quiet(m_entryList);
    m_entryList->clearContents();
    m_entryList->setRowCount(static_cast<int>(m_entries.size()));
    int selectedRow = -1;
    for (int row = 0; row < m_entries.size(); ++row) {
        const CalendarStore::Entry& entry = m_entries.at(row);
        QString rings = QStringLiteral("عطلة");
        if (entry.kind == CalendarStore::Kind::Special) {
            const int index = m_chooser->findData(entry.timetable);
            // The name comes from the chooser and not from the store, so after a timetable is
            // added or renamed refreshTimetables() has to run first. An id missing from the
            // chooser is shown as a deleted timetable.
            rings = index < 0 ? QStringLiteral("جدول خاص محذوف") : m_chooser->itemText(index);
        }
        auto* first = new QTableWidgetItem(CalendarDate::text(entry.first, reckoning()));
        // The id is kept on column 0 only, and selectedEntry() reads it back from there.
        first->setData(Qt::UserRole, entry.id);
        m_entryList->setItem(row, 0, first);
        // The last day stays blank for a single day, the same form entryFromBoxes() accepts when
        // it reads the boxes.
        m_entryList->setItem(
            row, 1,
            new QTableWidgetItem(entry.last == entry.first ? QString() : CalendarDate::text(entry.last, reckoning())));
        m_entryList->setItem(row, 2, new QTableWidgetItem(rings));
        m_entryList->setItem(row, 3, new QTableWidgetItem(entry.note));
        // Comes after all four cells are set, because item() returns null for a cell that has
        // none.
        for (int column = 0; column < 4; ++column)
            m_entryList->item(row, column)
                ->setBackground(entry.kind == CalendarStore::Kind::DayOff ? DayOffColour : SpecialColour);
        if (entry.id == selected)
            selectedRow = row;
    }
    selectEntryRow(selectedRow);
    markMonthView();
}

// Spreads each entry over its days: one from the 3rd to the 5th marks the 3rd, 4th and 5th. Where
// entries share a day, the later one in m_entries gives the colour, because insert() replaces the
// earlier value.
void CalendarPanel::markMonthView()
{
    QHash<QDate, QColor> marks;
    for (const CalendarStore::Entry& entry : std::as_const(m_entries)) {
        const QColor colour = entry.kind == CalendarStore::Kind::DayOff ? DayOffColour : SpecialColour;
        // The isValid() test ends the loop for an entry without a valid first day, since a null
        // QDate compares as earlier than a real one. A last day before the first marks nothing.
        for (QDate day = entry.first; day.isValid() && day <= entry.last; day = day.addDays(1))
            marks.insert(day, colour);
    }
    m_monthView->setMarks(marks);
}

// A negative row means no selection. When the selection really changes, either branch leads to
// showEntry() through the list's signal, unless that signal is blocked.
void CalendarPanel::selectEntryRow(int row)
{
    if (row < 0)
        m_entryList->clearSelection();
    else
        m_entryList->setCurrentCell(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Returns 0 when no row is selected, the value changeEntry() and removeEntry() test for before
// they act. The selected items can lie in any column, so the row is taken from one of them and the
// id from that row's column 0.
qint64 CalendarPanel::selectedEntry() const
{
    const QList<QTableWidgetItem*> items = m_entryList->selectedItems();
    return items.isEmpty() ? 0 : m_entryList->item(items.first()->row(), 0)->data(Qt::UserRole).toLongLong();
}

// Copies the selected entry into the boxes and moves the month view to its first day. When nothing
// is selected the id is 0, no entry matches it, and the boxes keep their text.
void CalendarPanel::showEntry()
{
    const qint64 id = selectedEntry();
    for (const CalendarStore::Entry& entry : std::as_const(m_entries)) {
        if (entry.id != id)
            continue;
        m_entryFirst->setText(CalendarDate::text(entry.first, reckoning()));
        m_entryLast->setText(entry.last == entry.first ? QString() : CalendarDate::text(entry.last, reckoning()));
        (entry.kind == CalendarStore::Kind::Special ? m_entrySpecial : m_entryDayOff)->setChecked(true);
        // A timetable no longer in the box gives index -1, which leaves the box without a choice
        // rather than showing another timetable's name.
        if (entry.kind == CalendarStore::Kind::Special)
            m_entryTimetable->setCurrentIndex(m_entryTimetable->findData(entry.timetable));
        m_entryNote->setText(entry.note);
        m_monthView->setSelectedDate(entry.first);
    }
}

// The clicked day always goes into the preview box. If an entry covers it, both ends included, the
// first such row is selected and showEntry() fills the boxes.
void CalendarPanel::dayClicked(const QDate& date)
{
    m_previewDate->setText(CalendarDate::text(date, reckoning()));
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries.at(row).first <= date && date <= m_entries.at(row).last) {
            selectEntryRow(row);
            return;
        }
    }
    // A free day starts a new entry.
    selectEntryRow(-1);
    // Written after the selection is cleared. Only the two dates change here, so the kind,
    // timetable and note last shown stay as the start of the new entry.
    m_entryFirst->setText(CalendarDate::text(date, reckoning()));
    m_entryLast->clear();
}

void CalendarPanel::reckoningChanged()
{
    // Dates typed so far keep their day in the other reckoning.
    const CalendarDate::Reckoning now = reckoning();
    // The buttons have already switched when this runs, so the text in the boxes is still in the
    // other reckoning and must be parsed with that one.
    const CalendarDate::Reckoning before
        = now == CalendarDate::Reckoning::Hijri ? CalendarDate::Reckoning::Gregorian : CalendarDate::Reckoning::Hijri;
    for (QLineEdit* box : { m_entryFirst, m_entryLast, m_previewDate }) {
        const CalendarDate::Parsed typed = CalendarDate::parse(box->text(), before);
        // Empty or unreadable text is left as typed, so a half-written date is not lost by
        // switching.
        if (typed.date.isValid())
            box->setText(CalendarDate::text(typed.date, now));
    }
    m_monthView->setReckoning(now);
    refreshEntries(selectedEntry());
}

// Fills the entry from the boxes and returns false once it has shown a warning itself, so callers
// simply stop. The id is not touched, which lets changeEntry() set it beforehand. The order of the
// two days is not compared here.
bool CalendarPanel::entryFromBoxes(CalendarStore::Entry* entry)
{
    const CalendarDate::Parsed first = CalendarDate::parse(m_entryFirst->text(), reckoning());
    if (!first.date.isValid()) {
        warn(QStringLiteral("اليوم الأول: ") + first.error);
        return false;
    }
    entry->first = first.date;
    // A blank last box means a single day, so the last day starts out equal to the first and is
    // replaced only when something was typed.
    entry->last = first.date;
    if (!m_entryLast->text().trimmed().isEmpty()) {
        const CalendarDate::Parsed last = CalendarDate::parse(m_entryLast->text(), reckoning());
        if (!last.date.isValid()) {
            warn(QStringLiteral("اليوم الأخير: ") + last.error);
            return false;
        }
        entry->last = last.date;
    }
    entry->kind = m_entrySpecial->isChecked() ? CalendarStore::Kind::Special : CalendarStore::Kind::DayOff;
    // Filled in for a day off too, where the kind tells that it does not ring a timetable. With no
    // timetables the box has no data and this becomes 0.
    entry->timetable = m_entryTimetable->currentData().toLongLong();
    entry->note = m_entryNote->text();
    return true;
}

void CalendarPanel::addEntry()
{
    CalendarStore::Entry entry;
    if (entryFromBoxes(&entry))
        saveEntry(entry);
}

void CalendarPanel::changeEntry()
{
    CalendarStore::Entry entry;
    // The id is what sets a change apart from an addition: addEntry() leaves it at its default and
    // both go on to saveEntry().
    entry.id = selectedEntry();
    if (entry.id == 0) {
        warn(QStringLiteral("اختر من القائمة اليوم الذي تريد تغييره."));
        return;
    }
    if (entryFromBoxes(&entry))
        saveEntry(entry);
}

// Takes its own copy because the store is given a pointer to it; the id is read after the call, so
// one written there selects the saved row. On a refusal nothing is refreshed, and the boxes keep
// what was typed for another try.
void CalendarPanel::saveEntry(CalendarStore::Entry entry)
{
    const QString refusal = store().saveEntry(&entry, reckoning());
    if (!refusal.isEmpty()) {
        warn(refusal);
        return;
    }
    refreshEntries(entry.id);
}

void CalendarPanel::removeEntry()
{
    const qint64 id = selectedEntry();
    if (id == 0) {
        warn(QStringLiteral("اختر من القائمة اليوم الذي تريد حذفه."));
        return;
    }
    QString days;
    for (const CalendarStore::Entry& entry : std::as_const(m_entries)) {
        if (entry.id == id)
            days = CalendarStore::daysText(entry, reckoning());
    }
    if (!confirmed(QStringLiteral("هل تريد حذف %1 من التقويم؟").arg(days)))
        return;
    const QString refusal = store().removeEntry(id);
    if (!refusal.isEmpty())
        warn(refusal);
    // Runs after a refusal as well, so the list goes back to what the store holds.
    refreshEntries(0);
}

namespace {
QFileDialog* icsDialog(QWidget* parent, const QString& title, QFileDialog::AcceptMode mode)
{
    auto* dialog = new QFileDialog(parent, title, QString(), QStringLiteral("ملفات التقويم (*.ics)"));
    dialog->setObjectName(QStringLiteral("IcsFileDialog"));
    // Qt's own dialog: it reads right to left like the rest of the window.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Adds .ics to a name typed without a suffix.
    dialog->setDefaultSuffix(QStringLiteral("ics"));
    dialog->setLayoutDirection(Qt::RightToLeft);
    return dialog;
}

// Runs the dialog and deletes it, so the caller must not use the pointer afterwards. Without the
// delete, each use would leave a hidden dialog under the window until that closes. An empty result
// means cancelled, and both callers then do nothing.
QString chosenFile(QFileDialog* dialog)
{
    const bool chosen = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    const QString path = chosen ? dialog->selectedFiles().constFirst() : QString();
    delete dialog;
    return path;
}
} // namespace

void CalendarPanel::chooseImportFile()
{
    const QString path
        = chosenFile(icsDialog(window(), QStringLiteral("استيراد عطل من ملف تقويم"), QFileDialog::AcceptOpen));
    if (!path.isEmpty())
        importFile(path);
}

void CalendarPanel::chooseExportFile()
{
    const QString path
        = chosenFile(icsDialog(window(), QStringLiteral("تصدير التقويم الى ملف"), QFileDialog::AcceptSave));
    if (!path.isEmpty())
        exportFile(path);
}

void CalendarPanel::importFile(const QString& path)
{
    if (!m_editing) {
        warn(QStringLiteral("اضغط «تعديل» أولا لتستورد أيام العطل."));
        return;
    }
    const CalendarStore calendar = store();
    const CalendarImport::Plan plan = CalendarImport::plan(IcsCalendar::readFile(path, Clock::currentDate()), calendar);
    const QString file = BidiText::isolated(path);
    if (!plan.error.isEmpty()) {
        warn(QStringLiteral("لا يمكن استيراد الملف %1، ولم يضف منه شيء:\n%2").arg(file, plan.error));
        return;
    }
    const QString what = CalendarImport::describe(plan, reckoning());
    if (plan.added.isEmpty()) {
        warn(QStringLiteral("لا يضيف الملف %1 شيئا:\n%2").arg(file, what));
        return;
    }
    if (!confirmed(QStringLiteral("من الملف %1:\n%2\n\nهل تريد إضافة هذه الأيام؟").arg(file, what)))
        return;
    CalendarStore writer = store();
    const QString refusal = CalendarImport::apply(plan, writer, reckoning());
    if (!refusal.isEmpty()) {
        warn(QStringLiteral("لم يضف شيء من الملف:\n") + refusal);
        return;
    }
    refreshEntries(0);
}

// Needs no edit mode, since it only reads the store. Returns false after showing the reason
// itself.
bool CalendarPanel::exportFile(const QString& path)
{
    const CalendarStore calendar = store();
    const QByteArray text = IcsCalendar::write(calendar.entries(), calendar.timetables());
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed export
    // leaves an existing file at that path as it was. The tests run in order and stop at the first
    // failure; a short write counts as one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        warn(QStringLiteral("تعذرت كتابة الملف %1: %2").arg(BidiText::isolated(path), file.errorString()));
        return false;
    }
    return true;
}

qint64 CalendarPanel::currentTimetable() const
{
    return m_chooser->currentData().toLongLong();
}

void CalendarPanel::addTimetable()
{
    // The cell being typed is finished first, because the refresh below binds the grid to another
    // timetable. If that fails, nothing is added.
    if (!commitEdit())
        return;
    qint64 id = 0;
    const QString refusal = store().addTimetable(m_timetableName->text(), &id);
    if (!refusal.isEmpty()) {
        warn(refusal);
        return;
    }
    refreshTimetables(id);
    // The list is rebuilt after the chooser, keeping the selected entry, so its names agree with
    // the timetables just read.
    refreshEntries(selectedEntry());
    m_pages->setCurrentIndex(1);
}

void CalendarPanel::renameTimetable()
{
    const qint64 id = currentTimetable();
    if (id == 0) {
        warn(QStringLiteral("لا يوجد جدول خاص بعد: اكتب اسما واضغط «جدول جديد بهذا الاسم»."));
        return;
    }
    if (!commitEdit())
        return;
    const QString refusal = store().renameTimetable(id, m_timetableName->text());
    if (!refusal.isEmpty()) {
        warn(refusal);
        return;
    }
    refreshTimetables(id);
    refreshEntries(selectedEntry());
}

// Does nothing without a timetable or while a cell edit cannot be finished. After a removal the
// first remaining timetable is shown.
void CalendarPanel::removeTimetable()
{
    const qint64 id = currentTimetable();
    if (id == 0 || !commitEdit())
        return;
    // A timetable that days still use is refused, with those days, before any question.
    bool used = false;
    for (const CalendarStore::Entry& entry : std::as_const(m_entries))
        used = used || (entry.kind == CalendarStore::Kind::Special && entry.timetable == id);
    // For a timetable in use the question is skipped by the short circuit, and the store's answer
    // below is what the user sees.
    if (!used && !confirmed(QStringLiteral("هل تريد حذف الجدول الخاص «%1» وكل أوقاته؟").arg(m_chooser->currentText())))
        return;
    const QString refusal = store().removeTimetable(id, reckoning());
    if (!refusal.isEmpty()) {
        warn(refusal);
        return;
    }
    refreshTimetables(0);
}

void CalendarPanel::previewTimetable()
{
    const qint64 id = currentTimetable();
    // The preview is given a query and not the grid's rows, so the cell being typed has to be
    // committed before it opens.
    if (id != 0 && commitEdit())
        Form4::preview(window(), m_chooser->currentText(), CalendarStore::TimetableOrderedQuery(), { id });
}

void CalendarPanel::previewDate()
{
    const CalendarDate::Parsed typed = CalendarDate::parse(m_previewDate->text(), reckoning());
    if (!typed.date.isValid()) {
        warn(typed.error);
        return;
    }
    if (!commitEdit())
        return;
    const QDate date = typed.date;
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, the values of Qt::DayOfWeek, but is 0
    // for an invalid date, so the cast depends on the validity check above.
    const DayPlan plan = store().planFor(date, DaySlots::slotForWeekday(static_cast<Qt::DayOfWeek>(date.dayOfWeek())));
    const QString caption
        = QStringLiteral("%1 %2: %3")
              .arg(DaySlots::plainName(plan.slot), CalendarDate::labelled(date, reckoning()), plan.description());
    const bool weekend = Weekend::contains(Weekend::chosen(), static_cast<Qt::DayOfWeek>(date.dayOfWeek()));
    // The plan picks the query: none when nothing rings, the timetable's query with its id as
    // parameter for a special day, and otherwise the query of the weekday's slot, which takes no
    // parameter.
    if (plan.ringsNothing())
        Form4::preview(window(), caption, QString(), {}, weekend);
    else if (plan.ringsSpecialTimetable())
        Form4::preview(window(), caption, CalendarStore::TimetableOrderedQuery(), { plan.timetable }, weekend);
    else
        Form4::preview(window(), caption, DayQueries::DayOrderedQuery(plan.slot), {}, weekend);
}

void CalendarPanel::chooseBellSound()
{
    const qint64 id = currentTimetable();
    if (m_editing && id != 0)
        BellSoundDialog::openForCurrentRow(BellTable::special(id), *m_grid, this);
}

// A false result stops the callers that check it before they change the store, switch mode or open
// a preview.
bool CalendarPanel::commitEdit()
{
    return m_grid->commitEdit();
}

// Returns false and stays in the present mode when the cell being typed cannot be committed, so
// the caller has to check the result before treating the mode as changed.
bool CalendarPanel::setEditMode(bool on)
{
    if (!commitEdit())
        return false;
    // Set before the two calls below, because both read it: one to choose the query, the other to
    // choose the enabled controls.
    m_editing = on;
    rebindTimetable();
    updateEnabled();
    return true;
}

void CalendarPanel::rebindTimetable()
{
    if (m_rows.State() == Recordset::adStateOpen) {
        if (m_rows.RecordCount() != 0)
            m_rows.Update();
        m_rows.Close();
    }
    const qint64 id = currentTimetable();
    if (id != 0)
        m_rows.Open(m_editing ? CalendarStore::TimetableAllRowsQuery() : CalendarStore::TimetableGridQuery(), { id },
                    *ScheduleStore::ScheduleConnection);
    m_grid->setDataSource(&m_rows);
    m_grid->setAllowUpdate(m_editing && id != 0);
    m_bellSound->setEnabled(m_editing && id != 0);
    m_grid->setColumnLocked(0, true);
    m_grid->setCaption(id != 0 ? m_chooser->currentText() : QStringLiteral("لا يوجد جدول خاص بعد"));
    m_grid->setBellColumnCaptions();
    m_grid->setColumnWidth(2, Form1::MessageColumnWidth);
    m_grid->setColumnWidth(1, Form1::TimeColumnWidth);
}

void CalendarPanel::updateEnabled()
{
    // Disabling the frame disables the boxes and buttons inside it, so they need no lines of their
    // own. The export and preview controls are left alone and work in both modes.
    m_entryFrame->setEnabled(m_editing);
    m_importIcs->setEnabled(m_editing);
    // The casts give the list a single element type; without them the mixed pointer types could
    // not form one.
    for (QWidget* control : { static_cast<QWidget*>(m_timetableName), static_cast<QWidget*>(m_timetableAdd),
                              static_cast<QWidget*>(m_timetableRename), static_cast<QWidget*>(m_timetableRemove) })
        control->setEnabled(m_editing);
    // The timetable in edit mode stays in the grid until edit mode is left, as a day does.
    m_chooser->setEnabled(!m_editing);
    // In edit mode the way in is taken: only how to type the times is left to say.
    m_timetableHint->setText(m_editing ? editingHint() : readingHint());
}

QString CalendarPanel::readingHint()
{
    return QStringLiteral("اضغط «تعديل» لتغيير الجداول الخاصة والأيام. ") + editingHint();
}

QString CalendarPanel::editingHint()
{
    return QStringLiteral("اكتب الوقت مثل 7:30، أو 1 ليبقى السطر بدون جرس.");
}

bool CalendarPanel::confirmed(const QString& question)
{
    // No is the default, as in the stop question: Enter alone deletes nothing.
    return MessageBox::confirmed(this, question, MessageTitle);
}

// Refusals and input errors from the whole panel pass through here, so they share one title and
// are read right to left.
void CalendarPanel::warn(const QString& text)
{
    MessageBox::show(this, text, MessageTitle, MessageBox::Icon::Warning, QMessageBox::Ok,
                     MessageBox::Reading::RightToLeft);
}
