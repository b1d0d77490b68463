/*
 * Shows one day's bells in a modal dialog that is made once and reused for each preview. preview()
 * fills the shared preview record set, sorts it, hands it to the grid and blocks in exec() until
 * OK hides the dialog, then closes the record set again. A guarded pointer holds the single
 * dialog, whose parent moves from one settings window to the next through setOwner() and
 * release().
 */
#include "settings_ui/Form4.h"

#include "schedule/Recordset.h"
#include "schedule/ScheduleStore.h"
#include "schedule/StoredTime.h"
#include "settings_ui/DataGrid.h"
#include "settings_ui/MonthView.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

const QString Form4::Caption = QStringLiteral("عرض تسلسل الأوقات ");

namespace {
// Turns null by itself when the dialog is deleted, for instance together with its parent, so
// instance() then builds a new one.
QPointer<Form4> theDayView;
}

Form4* Form4::instance(QWidget* owner)
{
    if (!theDayView)
        theDayView = new Form4(owner);
    setOwner(owner);
    return theDayView;
}

void Form4::setOwner(QWidget* owner)
{
    // setParent() without flags would turn the dialog into a plain child widget inside the owner;
    // passing its own flags back keeps it a window. Reparenting also hides it, so an unchanged
    // owner is skipped.
    if (theDayView && theDayView->parentWidget() != owner)
        theDayView->setParent(owner, theDayView->windowFlags());
}

void Form4::release(const QWidget* owner)
{
    if (theDayView && theDayView->parentWidget() == owner)
        setOwner(nullptr);
}

// QDialog sends Esc and close requests here, so the empty body swallows both; Command1Click() ends
// exec() through hide() instead.
void Form4::reject() { }

Form4* Form4::existing()
{
    return theDayView;
}

Form4::Form4(QWidget* parent)
    : QDialog(parent)
    , m_datvv(new DataGrid(this))
    , m_command1(new QPushButton(QStringLiteral("موافق"), this))
{
    setObjectName(QStringLiteral("Form4"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(Caption);
    // A title bar without buttons: only OK closes the view.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    m_datvv->setObjectName(QStringLiteral("Datvv"));
    m_datvv->setLayoutWidth(GridLayoutWidth);
    // Disabled, the grid still reads as clearly as an enabled one.
    QPalette readable = m_datvv->palette();
    for (const auto role : { QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::Base, QPalette::Mid,
                             QPalette::BrightText })
        readable.setColor(QPalette::Disabled, role, readable.color(QPalette::Active, role));
    m_datvv->setPalette(readable);

    m_command1->setObjectName(QStringLiteral("Command1"));
    // The grid takes no input: Enter and Space press OK.
    m_command1->setDefault(true);
    connect(m_command1, &QPushButton::clicked, this, &Form4::Command1Click);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_datvv, 1);
    layout->addWidget(m_command1);
    setFixedSize(580, 440);
}

void Form4::preview(QWidget* owner, const QString& caption, const QString& query, const QVariantList& values,
                    bool weekend)
{
    Recordset& rows = *ScheduleStore::DayRecordsets.at(ScheduleStore::PreviewSlot);
    if (rows.State() == Recordset::adStateOpen)
        rows.Close();
    if (!query.isEmpty()) {
        rows.Open(query, values, *ScheduleStore::ScheduleConnection);
        // The engine's text order is not the order of the times for every stored form.
        StoredTime::sortByTimeOfDay(rows, 1);
    }
    Form4* dayView = instance(owner ? owner->window() : nullptr);
    dayView->Datvv()->setDataSource(&rows);
    dayView->Datvv()->setCaption(caption);
    if (auto* bar = dayView->Datvv()->findChild<QLabel*>(QStringLiteral("caption"))) {
        // Starts from the grid's palette every time, so a weekday shown after a weekend day loses
        // the weekend colours.
        QPalette palette = dayView->Datvv()->palette();
        if (weekend) {
            palette.setColor(QPalette::Highlight, MonthView::WeekendColour);
            palette.setColor(QPalette::HighlightedText, Qt::white);
        }
        bar->setPalette(palette);
    }
    dayView->centreOn(owner);
    dayView->exec();
    // The dialog and its grid outlive this call, so the grid is given the closed record set and
    // does not hold on to the old rows.
    if (rows.State() == Recordset::adStateOpen) {
        rows.Close();
        dayView->Datvv()->setDataSource(&rows);
    }
}

void Form4::centreOn(const QWidget* owner)
{
    // Half the fixed size of 580 by 440 is 290 and 220: an owner centred on (960, 540) puts the
    // corner at (670, 320).
    if (owner)
        move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

void Form4::Form_Activate()
{
    m_datvv->setBellColumnCaptions();
    m_datvv->setColumnWidth(2, 3000);
    m_datvv->setColumnWidth(1, 1000);
    m_datvv->setEnabled(false);
}

void Form4::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Showing makes the window active; some platforms say so late or not at all.
    Form_Activate();
}

void Form4::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void Form4::Command1Click()
{
    hide();
}
