#pragma once

#include "schedule/CalendarDate.h"
#include "schedule/TimetableSheet.h"

#include <QDialog>

class QComboBox;
class QFileDialog;
class QPrinter;
class QPushButton;
class QRadioButton;

// The timetable on paper: the week, one day or one special timetable, printed through the
// system's print dialog or saved as a PDF file. The page itself is TimetableSheet (what it says)
// and SheetPainter (how it lies on A4); this dialog only asks which and where.
class PaperDialog : public QDialog
{
    Q_OBJECT

public:
    static const QString Caption;

    // `slot` is the day chosen at first for a day's page; dates are written in `reckoning`.
    PaperDialog(qint16 slot, CalendarDate::Reckoning reckoning, QWidget* parent = nullptr);

    // The page chosen, read from the timetable file now (AppError when it cannot be read).
    TimetableSheet sheet() const;
    // Writes the page chosen; empty when done, else why not (also shown in a message box).
    QString savePdf(const QString& path);
    // Paints the page chosen on a printer set up by the print dialog (or a test).
    bool printTo(QPrinter& printer);

    // The dialog that asks where the PDF goes (not shown yet).
    static QFileDialog* pdfFileDialog(QWidget* parent, const QString& suggested);

private:
    void updateEnabled();
    void printClicked();
    void pdfClicked();
    QString suggestedName() const;

    CalendarDate::Reckoning m_reckoning;
    QRadioButton* m_week = nullptr;
    QRadioButton* m_day = nullptr;
    QRadioButton* m_special = nullptr;
    QComboBox* m_dayChooser = nullptr;
    QComboBox* m_specialChooser = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_pdf = nullptr;
    QPushButton* m_close = nullptr;
};
