#include "settings_ui/Form1.h"

#include "engine/LinkTest.h"
#include "engine/SerialLine.h"
#include "runtime/SettingsLinkTest.h"
#include "schedule/BellCopy.h"
#include "schedule/BellTable.h"
#include "schedule/DayQueries.h"
#include "schedule/DaySlots.h"
#include "schedule/ScheduleStore.h"
#include "schedule/Weekend.h"
#include "settings_ui/BellCopyDialog.h"
#include "settings_ui/BellSoundDialog.h"
#include "settings_ui/CalendarPanel.h"
#include "settings_ui/DataGrid.h"
#include "settings_ui/DateLine.h"
#include "settings_ui/Form4.h"
#include "settings_ui/HelpWindow.h"
#include "settings_ui/ListChooser.h"
#include "settings_ui/OptionsPanel.h"
#include "settings_ui/PaperDialog.h"
#include "settings_ui/frmAbout.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcutEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

const QString Form1::Caption = QStringLiteral("نافذة الأعدادات");
const QString Form1::TabChangeRefused
    = QStringLiteral(" لايمكن الأنتقال الى جدول وهناك جدول تحت التحرير اضغط على زر تحديث   ");
const QString Form1::GridErrorCaption = QStringLiteral("ddddddddddd");

namespace {
// Each button of the bottom row has an Alt accelerator on a letter of its caption (shown
// underlined, "&" marks it): Alt+ت help, Alt+ح about, Alt+د the edit toggle in both its captions,
// Alt+ن copy the day, Alt+س clear the day, Alt+ط print, Alt+ش Run, Alt+خ Exit.
const QString EditCaption = QStringLiteral("تع&ديل");
const QString UpdateCaption = QStringLiteral("تح&ديث");

Recordset& dayRecordset(int slot)
{
    return *ScheduleStore::DayRecordsets.at(static_cast<size_t>(slot));
}

// A button of the bottom row. Its Alt accelerator clicks it at once, as a click does; Qt's own
// would show it pressed for a moment and click it a tenth of a second later.
class RowButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
            setFocus(Qt::ShortcutFocusReason);
            click();
            return true;
        }
        return QPushButton::event(event);
    }
};

QPushButton* makeButton(const QString& name, const QString& caption, const QString& tooltip, QWidget* parent)
{
    auto* button = new RowButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setAutoDefault(false);
    return button;
}
} // namespace

Form1::Form1(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(Caption);
    // A title bar without buttons: the window is left through Run or Exit.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildControls();
    const QRect place
        = placement(screen() ? screen()->availableGeometry() : QRect(QPoint(), UsualSize), minimumSizeHint());
    setFixedSize(place.size());
    move(place.topLeft());
    // The day view, if an earlier settings window made it, opens above this one from now on.
    Form4::setOwner(this);
    load();
}

QRect Form1::placement(const QRect& available, const QSize& minimum)
{
    const QSize room = available.size() - FrameAllowance;
    const QSize size = UsualSize.boundedTo(room).expandedTo(minimum);
    // Centred in the free area, title bar and borders included; never above or left of it.
    const QSize outer = size + FrameAllowance;
    const QPoint corner(available.left() + qMax(0, (available.width() - outer.width()) / 2),
                        available.top() + qMax(0, (available.height() - outer.height()) / 2));
    return QRect(corner, size);
}

Form1::~Form1()
{
    // QWidget's destructor hides a window still shown, and an open cell's editor then hands in
    // its text; a refusal must not reach this window, which is gone by then.
    for (DataGrid* grid : m_datd)
        disconnect(grid, &DataGrid::Error, this, nullptr);
    // The day view lives until the program ends.
    Form4::release(this);
}

void Form1::buildControls()
{
    m_label12 = new QLabel(this);
    m_label12->setObjectName(QStringLiteral("Label12"));
    // The right edge of the window: in a right-to-left window Qt mirrors a plain right alignment.
    m_label12->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    QFont dateFont = m_label12->font();
    dateFont.setBold(true);
    m_label12->setFont(dateFont);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->setUsesScrollButtons(false);
    for (qint16 slot = 0; slot < DaySlots::DayCount; ++slot) {
        auto* grid = new DataGrid(m_tabs);
        grid->setObjectName(QStringLiteral("Datd%1").arg(slot));
        grid->setLayoutWidth(GridLayoutWidth);
        grid->setCaption(DaySlots::plainName(slot));
        connect(grid, &DataGrid::Error, this,
                [this, slot](qint16 dataError, qint16* response) { Datd_Error(slot, dataError, *response); });
        m_datd.at(static_cast<size_t>(slot)) = grid;
        // The row's own sound, from the grid's menu.
        QAction* bellSound = BellSoundDialog::addRowAction(*grid, QStringLiteral("ActionBellSound%1").arg(slot));
        connect(bellSound, &QAction::triggered, this,
                [this] { Module1::Guarded([this] { CommandBellSoundClick(); }); });
        m_bellSoundActions.append(bellSound);
        m_tabs->addTab(grid, DaySlots::plainName(slot));
    }
    // On a small screen the options scroll rather than push the window past the screen's free
    // area; Tab brings the control it reaches into view.
    auto* optionsPage = new QScrollArea(m_tabs);
    optionsPage->setObjectName(QStringLiteral("OptionsPage"));
    optionsPage->setFrameShape(QFrame::NoFrame);
    optionsPage->setFocusPolicy(Qt::NoFocus);
    optionsPage->setWidgetResizable(true);
    m_options = new OptionsPanel(optionsPage);
    optionsPage->setWidget(m_options);
    m_tabs->addTab(optionsPage, QStringLiteral("خيارات"));
    m_calendar = new CalendarPanel(m_tabs);
    m_tabs->addTab(m_calendar, CalendarPanel::Caption);
    m_previousTab = m_tabs->currentIndex();
    connect(m_tabs, &QTabWidget::currentChanged, this, &Form1::tabChanged);
    m_tabs->tabBar()->installEventFilter(this);
    m_tabs->installEventFilter(this);

    m_comm = new SerialLine(this);
    m_comm->setObjectName(QStringLiteral("MSCom1"));
    m_portTest = new SettingsLinkTest(m_comm, this, this);
    connect(m_options->Command2(), &QPushButton::clicked, this,
            [this] { Module1::Guarded([this] { Command2Click(); }); });
    connect(m_options->Combo2(), &ListChooser::picked, this, [this] { Module1::Guarded([this] { Combo2Click(); }); });
    // A new Hijri reckoning or weekend shows at once in the date line and the calendar tab.
    connect(m_options, &OptionsPanel::calendarChosen, this, [this] {
        m_label12->setText(
            DateLine::text(ScheduleStore::TodayName, Module1::TodayLongDate, Module1::TodayDate, Module1::locale()));
        m_calendar->calendarChosen();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(m_label12);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(buildButtonRow());
}

QWidget* Form1::buildButtonRow()
{
    auto* picture1 = new QFrame(this);
    picture1->setObjectName(QStringLiteral("Picture1"));
    picture1->setFrameShape(QFrame::NoFrame);
    m_command5 = makeButton(QStringLiteral("Command5"), QStringLiteral("&تعليمات"), QString(), picture1);
    m_command4 = makeButton(QStringLiteral("Command4"), QStringLiteral("&حول البرنامج"), QString(), picture1);
    m_com44 = makeButton(QStringLiteral("Com44"), EditCaption, QStringLiteral("تعديل البيانات"), picture1);
    m_command10 = makeButton(QStringLiteral("Command10"), QStringLiteral("ت&شغـــيل"), QStringLiteral("تشغيل المؤقت"),
                             picture1);
    m_command3
        = makeButton(QStringLiteral("Command3"), QStringLiteral("&خروج"), QStringLiteral("انهاء البرنامج"), picture1);
    connect(m_command5, &QPushButton::clicked, this, &Form1::Command5Click);
    connect(m_command4, &QPushButton::clicked, this, &Form1::Command4Click);
    connect(m_com44, &QPushButton::clicked, this, [this] { Module1::Guarded([this] { Com44Click(); }); });
    connect(m_command10, &QPushButton::clicked, this, [this] { Module1::Guarded([this] { Command10Click(); }); });
    connect(m_command3, &QPushButton::clicked, this, &Form1::Command3Click);
    m_copyDay
        = makeButton(QStringLiteral("CommandCopyDay"), QStringLiteral("&نسخ اليوم..."),
                     QStringLiteral("في وضع التعديل: نسخ أجراس هذا اليوم الى أيام أخرى او الى جدول خاص"), picture1);
    m_clearDay = makeButton(QStringLiteral("CommandClearDay"), QStringLiteral("م&سح اليوم"),
                            QStringLiteral("في وضع التعديل: مسح كل أجراس هذا اليوم"), picture1);
    m_print = makeButton(QStringLiteral("CommandPrint"), QStringLiteral("&طباعة..."),
                         QStringLiteral("طباعة جدول الأسبوع او يوم او جدول خاص، او حفظه في ملف PDF"), picture1);
    connect(m_copyDay, &QPushButton::clicked, this, [this] { Module1::Guarded([this] { CommandCopyDayClick(); }); });
    connect(m_clearDay, &QPushButton::clicked, this, [this] { Module1::Guarded([this] { CommandClearDayClick(); }); });
    connect(m_print, &QPushButton::clicked, this, [this] { Module1::Guarded([this] { CommandPrintClick(); }); });

    // Right to left: the first button added sits at the right edge.
    auto* row = new QHBoxLayout(picture1);
    row->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* button :
         { m_command5, m_command4, m_com44, m_copyDay, m_clearDay, m_print, m_command10, m_command3 })
        row->addWidget(button);
    return picture1;
}

void Form1::load()
{
    m_portTest->linkTest()->setSupplyMissing(false);
    Module1::EditMode = false;
    for (qint16 slot = DaySlots::DayCount - 1; slot >= 0; --slot)
        dayRecordset(slot).Open(DayQueries::DayGridQuery(slot), *ScheduleStore::ScheduleConnection);
    for (qint16 slot = DaySlots::DayCount - 1; slot >= 0; --slot)
        Datd(slot)->setDataSource(&dayRecordset(slot));
    ShowTodayHeader();
    strrr();
    m_calendar->load();
    Module1::SettingsLoaded = true;
    capp();
    updateDayActions();
    // The grids still show the times; only edit mode is refused.
    const QString readOnly = ScheduleStore::readOnlyReason();
    if (!readOnly.isEmpty())
        MessageBox::showModeless(this, { readOnly, Module1::AppTitle, MessageBox::Icon::Warning });
}

void Form1::ShowTodayHeader()
{
    m_tabs->setCurrentIndex(ScheduleStore::DaySlot);
    m_label12->setText(
        DateLine::text(ScheduleStore::TodayName, Module1::TodayLongDate, Module1::TodayDate, Module1::locale()));
    QComboBox* chooser = m_options->Combo2();
    const QString chooserText = chooser->currentText();
    for (const qint16 slot : { 6, 5, 4, 3, 2, 1, 0 })
        chooser->addItem(DaySlots::stretchedName(slot));
    // Adding the names picks none of them: the chooser keeps its prompt.
    chooser->setCurrentIndex(-1);
    chooser->setEditText(chooserText);
}

void Form1::capp()
{
    for (DataGrid* grid : m_datd)
        grid->setBellColumnCaptions();
    for (DataGrid* grid : m_datd)
        grid->setColumnWidth(2, MessageColumnWidth);
    for (DataGrid* grid : m_datd)
        grid->setColumnWidth(1, TimeColumnWidth);
}

void Form1::strrr()
{
    m_options->strrr();
}

void Form1::tabChanged(int current)
{
    const int previous = m_previousTab;
    m_previousTab = current;
    SSTab1Click(static_cast<qint16>(previous));
}

void Form1::SSTab1Click(qint16 previousTab)
{
    if (!Module1::EditMode)
        return;
    if (m_revertingTab) {
        m_revertingTab = false;
        return;
    }
    // Only a change made without the tab bar or the keys gets here: it is undone after the box.
    sayTabChangeRefused();
    m_revertingTab = true;
    m_tabs->setCurrentIndex(previousTab);
}

void Form1::sayTabChangeRefused()
{
    MessageBox::show(this, TabChangeRefused, Module1::AppTitle, MessageBox::Icon::None, QMessageBox::Ok,
                     MessageBox::Reading::Default);
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (!Module1::EditMode)
        return QWidget::eventFilter(watched, event);
    // Each way of changing tabs by hand is refused here, before the tab bar acts on it.
    QTabBar* bar = m_tabs->tabBar();
    if (watched == bar) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const int target = bar->tabAt(mouse->position().toPoint());
            if (mouse->button() != Qt::LeftButton || target < 0 || target == m_tabs->currentIndex())
                break;
            sayTabChangeRefused();
            return true;
        }
        case QEvent::Wheel:
            sayTabChangeRefused();
            return true;
        case QEvent::KeyPress:
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Home:
            case Qt::Key_End:
                sayTabChangeRefused();
                return true;
            default:
                break;
            }
            break;
        default:
            break;
        }
    } else if (watched == m_tabs && event->type() == QEvent::KeyPress) {
        // Ctrl+Tab and Ctrl+PageDown step through the tabs from wherever the focus is.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers().testFlag(Qt::ControlModifier)) {
            switch (key->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                sayTabChangeRefused();
                return true;
            default:
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::Com44Click()
{
    const int tab = m_tabs->currentIndex();
    if (tab == DaySlots::OptionsTab)
        return;
    if (tab == CalendarTab) {
        // Refused on a timetable this account may only read, as a day is: every change would fail.
        const QString readOnly = Module1::EditMode ? QString() : ScheduleStore::readOnlyReason();
        if (!readOnly.isEmpty()) {
            MessageBox::show(this, QStringLiteral("لا يمكن تعديل التقويم.\n") + readOnly, Module1::AppTitle,
                             MessageBox::Icon::Warning);
            return;
        }
        // The calendar follows the same edit mode; the cell still being edited is written first.
        if (!m_calendar->setEditMode(!Module1::EditMode))
            return;
        Module1::EditMode = m_calendar->editMode();
        m_com44->setText(Module1::EditMode ? UpdateCaption : EditCaption);
        updateDayActions();
        return;
    }
    const qint16 slot = static_cast<qint16>(tab);
    if (!Module1::EditMode) {
        const QString readOnly = ScheduleStore::readOnlyReason();
        if (!readOnly.isEmpty()) {
            MessageBox::show(this, QStringLiteral("لا يمكن تعديل الأوقات.\n") + readOnly, Module1::AppTitle,
                             MessageBox::Icon::Warning);
            return;
        }
    }
    DataGrid* grid = Datd(slot);
    // A cell still open in the editor is written like any other change; a refused value keeps
    // the day in edit mode so that the user can correct it.
    if (!grid->commitEdit())
        return;

    Recordset& recordset = dayRecordset(slot);
    if (recordset.RecordCount() != 0)
        recordset.Update();
    if (recordset.State() == Recordset::adStateOpen)
        recordset.Close();
    recordset.Open(Module1::EditMode ? DayQueries::DayGridQuery(slot) : DayQueries::DayAllRowsQuery(slot),
                   *ScheduleStore::ScheduleConnection);
    if (Module1::EditMode) {
        m_com44->setText(EditCaption);
        Module1::EditMode = false;
        grid->setDataSource(&recordset);
        grid->setAllowUpdate(false);
    } else {
        m_com44->setText(UpdateCaption);
        grid->setAllowUpdate(true);
        Module1::EditMode = true;
        grid->setDataSource(&recordset);
        grid->setColumnLocked(0, true);
    }
    capp();
    updateDayActions();
}

void Form1::updateDayActions()
{
    const bool editingDay = Module1::EditMode && DaySlots::isDay(static_cast<qint16>(m_tabs->currentIndex()));
    m_copyDay->setEnabled(editingDay);
    m_clearDay->setEnabled(editingDay);
    for (QAction* action : std::as_const(m_bellSoundActions))
        action->setEnabled(editingDay);
}

void Form1::rebindDay(qint16 slot, bool editing)
{
    Recordset& recordset = dayRecordset(slot);
    if (recordset.State() == Recordset::adStateOpen)
        recordset.Close();
    recordset.Open(editing ? DayQueries::DayAllRowsQuery(slot) : DayQueries::DayGridQuery(slot),
                   *ScheduleStore::ScheduleConnection);
    DataGrid* grid = Datd(slot);
    if (editing) {
        grid->setAllowUpdate(true);
        grid->setDataSource(&recordset);
        grid->setColumnLocked(0, true);
    } else {
        grid->setDataSource(&recordset);
        grid->setAllowUpdate(false);
    }
}

bool Form1::writeOpenCell(qint16 slot)
{
    return Datd(slot)->writeOpenCell();
}

void Form1::CommandCopyDayClick()
{
    const qint16 slot = static_cast<qint16>(m_tabs->currentIndex());
    if (!Module1::EditMode || !DaySlots::isDay(slot))
        return;
    // What is copied is what the file holds: the cell still being edited is written first.
    if (!writeOpenCell(slot))
        return;
    auto* dialog = new BellCopyDialog(BellTable::day(slot), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &BellCopyDialog::copied, this, [this](const QList<BellTable>& targets) {
        Module1::Guarded([this, &targets] {
            bool special = false;
            for (const BellTable& target : targets) {
                if (target.isDay())
                    rebindDay(target.slot(), false);
                else
                    special = true;
            }
            if (special)
                m_calendar->reloadTimetables();
            capp();
        });
    });
    dialog->open();
}

void Form1::CommandBellSoundClick()
{
    const qint16 slot = static_cast<qint16>(m_tabs->currentIndex());
    if (!Module1::EditMode || !DaySlots::isDay(slot))
        return;
    BellSoundDialog::openForCurrentRow(BellTable::day(slot), *Datd(slot), this);
}

void Form1::CommandClearDayClick()
{
    const qint16 slot = static_cast<qint16>(m_tabs->currentIndex());
    if (!Module1::EditMode || !DaySlots::isDay(slot))
        return;
    if (!writeOpenCell(slot))
        return;
    BellCopy copier(*ScheduleStore::ScheduleConnection);
    const BellTable day = BellTable::day(slot);
    const QString question = copier.clearQuestion(day);
    if (question.isEmpty()) {
        MessageBox::show(this,
                         QStringLiteral("لا أجراس في %1 لتمسح.").arg(day.title(*ScheduleStore::ScheduleConnection)),
                         Module1::AppTitle, MessageBox::Icon::Information);
        return;
    }
    // Clearing cannot be undone: Enter keeps the bells.
    if (!MessageBox::confirmed(this, question, Module1::AppTitle))
        return;
    const QString refusal = copier.clear(day);
    if (!refusal.isEmpty())
        MessageBox::show(this, refusal, Module1::AppTitle, MessageBox::Icon::Critical);
    rebindDay(slot, true);
    capp();
}

void Form1::CommandPrintClick()
{
    // The page shows what the file holds: the cell still being edited is written first.
    if (!saveOpenEdit())
        return;
    const qint16 tab = static_cast<qint16>(m_tabs->currentIndex());
    const qint16 slot
        = DaySlots::isDay(tab) ? tab : (DaySlots::isDay(ScheduleStore::DaySlot) ? ScheduleStore::DaySlot : 6);
    auto* dialog = new PaperDialog(slot, m_calendar->reckoning(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void Form1::Datd_Error(qint16 index, qint16 dataError, qint16& response)
{
    Q_UNUSED(dataError)
    Q_UNUSED(response)
    MessageBox::show(this, Datd(index)->errorText(), GridErrorCaption, MessageBox::Icon::Critical, QMessageBox::Ok,
                     MessageBox::Reading::RightToLeft);
}

bool Form1::saveOpenEdit()
{
    for (DataGrid* grid : m_datd) {
        if (!grid->commitEdit())
            return false;
    }
    return m_calendar->commitEdit();
}

void Form1::Command10Click()
{
    if (!saveOpenEdit())
        return;
    // The timer window opens the port at once: this window's test must let go of it first.
    m_portTest->linkTest()->cancel();
    m_comm->setPortOpen(false);
    close();
    Module1::SettingsLoaded = false;
    Module1::OpenTimerWindow();
}

void Form1::Command3Click()
{
    if (!saveOpenEdit())
        return;
    QCoreApplication::exit(0);
}

void Form1::Command4Click()
{
    frmAbout about(this);
    about.exec();
}

void Form1::Command5Click()
{
    HelpWindow::open(this);
}

void Form1::Command2Click()
{
    m_portTest->start();
}

void Form1::Combo2Click()
{
    Recordset& preview = *ScheduleStore::DayRecordsets.at(ScheduleStore::PreviewSlot);
    if (preview.State() == Recordset::adStateOpen)
        preview.Close();
    const QString chosen = m_options->Combo2()->currentText();
    const qint16 slot = DaySlots::slotForStretchedName(chosen);
    if (slot < 0)
        return;
    bool weekend = false;
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
        if (DaySlots::slotForWeekday(Qt::DayOfWeek(day)) == slot)
            weekend = Weekend::contains(Weekend::chosen(), Qt::DayOfWeek(day));
    }
    Form4::preview(this, chosen, DayQueries::DayOrderedQuery(slot), {}, weekend);
}

void Form1::closeEvent(QCloseEvent* event)
{
    // The title bar offers no close; a close asked for by the window system would leave the
    // program running without a window.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
