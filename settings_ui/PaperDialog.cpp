/*
 * Lets the user pick a page (the week, one day or one special timetable) and sends it to a printer
 * or into a PDF file. The radio buttons and choosers are the only record of the choice: sheet()
 * reads them at the moment of output and builds the page through the shared schedule connection.
 * Saving and printing both test the title of that page first, because an empty title means that
 * the special timetable is gone. SheetPainter then paints the page.
 */
#include "settings_ui/PaperDialog.h"

#include "paper/SheetPainter.h"
#include "schedule/CalendarStore.h"
#include "schedule/Clock.h"
#include "schedule/DaySlots.h"
#include "schedule/ScheduleStore.h"
#include "settings/BidiText.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

const QString PaperDialog::Caption = QStringLiteral("طباعة الجدول");

// ScheduleStore::ScheduleConnection must be set before the dialog is built, since the special
// timetables are read through it here. They are read once, so one deleted while the dialog stands
// open can still be picked; the empty title of its sheet reveals that later.
PaperDialog::PaperDialog(qint16 slot, CalendarDate::Reckoning reckoning, QWidget* parent)
    : QDialog(parent)
    , m_reckoning(reckoning)
{
    setObjectName(QStringLiteral("PaperDialog"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(Caption);

    m_week = new QRadioButton(QStringLiteral("الأسبوع كاملا، مع العطل والأيام الخاصة"), this);
    m_week->setObjectName(QStringLiteral("PaperWeek"));
    m_week->setChecked(true);
    m_day = new QRadioButton(QStringLiteral("يوم واحد:"), this);
    m_day->setObjectName(QStringLiteral("PaperDay"));
    m_dayChooser = new QComboBox(this);
    m_dayChooser->setObjectName(QStringLiteral("PaperDayChooser"));
    // The day number travels as item data, so sheet() does not depend on the order of the rows:
    // day 6 is row 0 and day 0 is row 6.
    for (const qint16 day : { 6, 5, 4, 3, 2, 1, 0 })
        m_dayChooser->addItem(DaySlots::plainName(day), day);
    // findData() gives -1 for a slot outside 0 to 6, and qMax turns that into the first row. Slot
    // 4 is found at row 2.
    m_dayChooser->setCurrentIndex(qMax(0, m_dayChooser->findData(slot)));
    m_special = new QRadioButton(QStringLiteral("جدول خاص:"), this);
    m_special->setObjectName(QStringLiteral("PaperSpecial"));
    m_specialChooser = new QComboBox(this);
    m_specialChooser->setObjectName(QStringLiteral("PaperSpecialChooser"));
    for (const CalendarStore::Timetable& timetable : CalendarStore(*ScheduleStore::ScheduleConnection).timetables())
        m_specialChooser->addItem(timetable.name, timetable.id);

    m_print = new QPushButton(QStringLiteral("طباعة..."), this);
    m_print->setObjectName(QStringLiteral("PaperPrint"));
    m_pdf = new QPushButton(QStringLiteral("حفظ في ملف..."), this);
    m_pdf->setObjectName(QStringLiteral("PaperPdf"));
    m_close = new QPushButton(QStringLiteral("إغلاق"), this);
    m_close->setObjectName(QStringLiteral("PaperClose"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them.
    for (QPushButton* button : { m_print, m_pdf, m_close })
        button->setAutoDefault(false);
    connect(m_print, &QPushButton::clicked, this, [this] { Module1::Guarded([this] { printClicked(); }); });
    connect(m_pdf, &QPushButton::clicked, this, [this] { Module1::Guarded([this] { pdfClicked(); }); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // A change of choice emits toggled twice, for the button left and for the button picked.
    // updateEnabled() works from the current state alone, so the order of the two does not matter.
    for (QRadioButton* choice : { m_week, m_day, m_special })
        connect(choice, &QRadioButton::toggled, this, &PaperDialog::updateEnabled);

    auto* choices = new QGridLayout;
    choices->addWidget(m_week, 0, 0, 1, 2);
    choices->addWidget(m_day, 1, 0);
    choices->addWidget(m_dayChooser, 1, 1);
    choices->addWidget(m_special, 2, 0);
    choices->addWidget(m_specialChooser, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_print);
    buttons->addWidget(m_pdf);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addLayout(buttons);
    setMinimumWidth(380);
    // The week was checked before the signals were connected, so the first state has to be set by
    // hand.
    updateEnabled();
}

// With no special timetables the third choice cannot be clicked, which keeps sheet() from reading
// an id out of an empty chooser.
void PaperDialog::updateEnabled()
{
    m_special->setEnabled(m_specialChooser->count() > 0);
    m_dayChooser->setEnabled(m_day->isChecked());
    m_specialChooser->setEnabled(m_special->isChecked());
}

// Reads the file again on each call, so two calls may differ if the timetable changed in between.
// Callers therefore take one copy and both test and paint that copy.
TimetableSheet PaperDialog::sheet() const
{
    const Connection& connection = *ScheduleStore::ScheduleConnection;
    const QDate today = Clock::currentDate();
    if (m_day->isChecked())
        return TimetableSheet::day(connection, static_cast<qint16>(m_dayChooser->currentData().toInt()), today,
                                   m_reckoning);
    if (m_special->isChecked())
        return TimetableSheet::special(connection, m_specialChooser->currentData().toLongLong(), today, m_reckoning);
    return TimetableSheet::week(connection, today, m_reckoning);
}

QString PaperDialog::suggestedName() const
{
    if (m_day->isChecked())
        return QStringLiteral("جدول يوم %1.pdf").arg(m_dayChooser->currentText());
    if (m_special->isChecked())
        return QStringLiteral("جدول %1.pdf").arg(m_specialChooser->currentText());
    return QStringLiteral("جدول الأسبوع.pdf");
}

// Shows the refusal itself, so a caller that gets text back has nothing more to report and only
// success is left to announce.
QString PaperDialog::savePdf(const QString& path)
{
    const TimetableSheet chosen = sheet();
    const QString refusal = chosen.title.isEmpty() ? QStringLiteral("الجدول الخاص المختار لم يعد موجودا.")
                                                   : SheetPainter::writePdf(chosen, path);
    if (!refusal.isEmpty())
        MessageBox::show(this, refusal, Caption, MessageBox::Icon::Critical);
    return refusal;
}

// False stands both for a special timetable that is gone and for a failed print; no message is
// shown here.
bool PaperDialog::printTo(QPrinter& printer)
{
    const TimetableSheet chosen = sheet();
    if (chosen.title.isEmpty())
        return false;
    return SheetPainter::print(printer, chosen);
}

// The parent owns the dialog, but the caller may delete it earlier, as pdfClicked() does.
QFileDialog* PaperDialog::pdfFileDialog(QWidget* parent, const QString& suggested)
{
    auto* dialog = new QFileDialog(parent, QStringLiteral("حفظ الجدول في ملف PDF"), suggested,
                                   QStringLiteral("ملفات PDF (*.pdf)"));
    dialog->setObjectName(QStringLiteral("PdfFileDialog"));
    // Set ahead of the other properties, as Qt asks; a native dialog need not follow the layout
    // direction set below.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an ending gets one: "week" becomes "week.pdf".
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->setLayoutDirection(Qt::RightToLeft);
    return dialog;
}

void PaperDialog::pdfClicked()
{
    QFileDialog* dialog = pdfFileDialog(this, QDir::home().filePath(suggestedName()));
    const bool chosen = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    // The path is copied out before the dialog is deleted. Deleting it here keeps closed dialogs
    // from piling up under this window with each click.
    const QString path = chosen ? dialog->selectedFiles().constFirst() : QString();
    delete dialog;
    if (path.isEmpty())
        return;
    if (savePdf(path).isEmpty())
        MessageBox::show(this, QStringLiteral("حفظ الجدول في الملف %1").arg(BidiText::isolated(path)), Caption,
                         MessageBox::Icon::Information);
}

void PaperDialog::printClicked()
{
    QPrinter printer(QPrinter::HighResolution);
    // Read before the print dialog opens, because the page layout and the document name come from
    // it. The same copy is painted afterwards, which is why printTo(), with its own fresh reading,
    // is not used here.
    const TimetableSheet chosen = sheet();
    if (chosen.title.isEmpty()) {
        MessageBox::show(this, QStringLiteral("الجدول الخاص المختار لم يعد موجودا."), Caption,
                         MessageBox::Icon::Warning);
        return;
    }
    // Must come before the print dialog, which starts from the printer's settings; set afterwards,
    // it would override what the user chose there.
    printer.setPageLayout(SheetPainter::pageLayout(chosen));
    printer.setDocName(chosen.title);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PaperPrintDialog"));
    dialog.setLayoutDirection(Qt::RightToLeft);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!SheetPainter::print(printer, chosen))
        MessageBox::show(this, QStringLiteral("لم تقبل الطابعة الصفحة. تأكد من أنها متصلة وجاهزة ثم حاول مرة أخرى."),
                         Caption, MessageBox::Icon::Critical);
}
