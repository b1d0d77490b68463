/*
 * Clicks through the real settings window as a user would and judges the result from three sides:
 * the timetable file read by a connection of the test's own, the rows the grids show, and the
 * message boxes recorded by MessageBox. Each test gets a new fixture from init(), which puts two
 * bells on Saturday and one on Sunday into the file; only then does the test call start(), so the
 * window opens on them. Answers to questions are queued before the click that raises them, and
 * edit mode is switched with Com44 before the day actions are used.
 */
#include "SettingsWindowFixture.h"
#include "schedule/ScheduleStore.h"
#include "settings_ui/BellCopyDialog.h"
#include "settings_ui/CalendarPanel.h"
#include "settings_ui/DataGrid.h"
#include "settings_ui/Form1.h"
#include "settings_ui/PaperDialog.h"
#include "settings_ui/RecordsetModel.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"
#include "tests/support/TestCalendar.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {
QPushButton* button(QWidget* window, const char* name)
{
    return window->findChild<QPushButton*>(QLatin1String(name));
}

// Reads the texts through the view's model, so the result holds the rows the grid shows at the
// moment: 20 for a day in edit mode, just the real bells for a day outside it.
QStringList column(DataGrid* grid, int column)
{
    QStringList texts;
    const QAbstractItemModel* model = grid->view()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->index(row, column).data().toString());
    return texts;
}
} // namespace

// The settings window's day actions in edit mode (copy the day, clear the day) and its print
// dialog, as a user reaches them.
class tst_BellCopyDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void theDayActionsWaitForEditModeOnADay();
    void aDayIsCopiedToFourDaysAndATimetableInOneStep();
    void aCopyNotConfirmedChangesNothing_data();
    void aCopyNotConfirmedChangesNothing();
    void clearingADayAsksWithNoAsTheDefault_data();
    void clearingADayAsksWithNoAsTheDefault();
    void thePrintDialogWritesTheChosenPage();

private:
    // A hash of the whole file notices a change in any table, also one that no check on single
    // cells looks at. Take it after the steps that are allowed to write.
    QByteArray fileDigest() const
    {
        return QCryptographicHash::hash(m_fixture->machine.readFile(m_fixture->machine.databaseFile()),
                                        QCryptographicHash::Sha256);
    }

    // Owned here: made in init() and deleted in cleanup(), which Qt Test also calls after a failed
    // check, so each test and each data row has a machine and a clock of its own.
    SettingsWindowFixture* m_fixture = nullptr;
};

void tst_BellCopyDialog::init()
{
    m_fixture = new SettingsWindowFixture;
    m_fixture->writeSettings();
    m_fixture->setRow(QStringLiteral("sabt"), 1, QStringLiteral("07:00:00"), QStringLiteral("الطابور"));
    m_fixture->setRow(QStringLiteral("sabt"), 2, QStringLiteral("07:30:00"), QStringLiteral("الحصة الأولى"));
    m_fixture->setRow(QStringLiteral("ahad"), 1, QStringLiteral("08:00:00"), QStringLiteral("قديم"));
}

void tst_BellCopyDialog::cleanup()
{
    delete m_fixture;
}

// Com44 is a toggle: one click enters edit mode, the next leaves it, and the two day buttons
// follow it both ways while printing is available from the start.
void tst_BellCopyDialog::theDayActionsWaitForEditModeOnADay()
{
    Form1* form = m_fixture->start();
    QVERIFY(form);
    QPushButton* copy = button(form, "CommandCopyDay");
    QPushButton* clear = button(form, "CommandClearDay");
    QVERIFY(copy && clear && button(form, "CommandPrint"));
    QVERIFY(!copy->isEnabled() && !clear->isEnabled());
    QVERIFY(button(form, "CommandPrint")->isEnabled());

    button(form, "Com44")->click();
    QVERIFY(copy->isEnabled() && clear->isEnabled());
    button(form, "Com44")->click();
    QVERIFY(!copy->isEnabled() && !clear->isEnabled());

    // The calendar's edit mode is not a day's.
    form->SSTab1()->setCurrentIndex(Form1::CalendarTab);
    button(form, "Com44")->click();
    QVERIFY(Module1::EditMode);
    QVERIFY(!copy->isEnabled() && !clear->isEnabled());
}

void tst_BellCopyDialog::aDayIsCopiedToFourDaysAndATimetableInOneStep()
{
    const qint64 exams = TestCalendar(m_fixture->machine.databaseFile()).addTimetable(QStringLiteral("اختبارات"));
    Form1* form = m_fixture->start();
    DataGrid* saturday = form->Datd(SettingsWindowFixture::SaturdaySlot);
    button(form, "Com44")->click();
    // A bell typed and still open in its cell is copied too.
    QWidget* editor = SettingsWindowFixture::typeIntoCell(saturday, 2, 1, QStringLiteral("12:15"));
    // Row 2 and column 1 count from zero, so the text lands in the file's row 3, column ta3, and
    // is written there as 12:15:00.
    QVERIFY(editor);

    button(form, "CommandCopyDay")->click();
    auto* dialog = form->findChild<BellCopyDialog*>(QStringLiteral("BellCopyDialog"));
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(!dialog->dayBox(SettingsWindowFixture::SaturdaySlot));
    // The open cell is in the file as soon as the dialog is up, before anything is confirmed; the
    // copy then takes it along.
    QCOMPARE(m_fixture->stored("sabt", 3, "ta3").toString(), QStringLiteral("12:15:00"));
    // Sunday to Wednesday: slots 5, 4, 3, 2.
    for (const qint16 slot : { 5, 4, 3, 2 })
        dialog->dayBox(slot)->setChecked(true);
    dialog->timetableBox(exams)->setChecked(true);
    MessageBox::queueAnswer(QMessageBox::Yes);
    button(dialog, "CopyButton")->click();

    // One question covers all five targets and says what a target would lose; times appear in it
    // without seconds, 08:00 for the stored 08:00:00.
    QCOMPARE(MessageBox::shown().size(), 1);
    const MessageBox::Request question = MessageBox::shown().first();
    QCOMPARE(question.defaultButton, QMessageBox::No);
    QVERIFY2(question.text.contains(QStringLiteral("- يوم الأحد: جرس واحد تحذف: 08:00 قديم")),
             qPrintable(question.text));
    QVERIFY2(question.text.contains(QStringLiteral("- الجدول الخاص «اختبارات»: لا أجراس فيه")),
             qPrintable(question.text));
    // The closed dialog waits for deleteLater, so it would still be found as a child without this.
    SettingsWindowFixture::flushDeletes();
    QVERIFY(!form->findChild<BellCopyDialog*>());

    // Row 1 of Sunday held the old bell and now holds Saturday's, row 3 the one just typed, and
    // row 4 has no name: the copy replaces a day and does not append to it.
    for (const char* table : { "ahad", "athnen", "thatha", "arba" }) {
        QCOMPARE(m_fixture->stored(table, 1, "sw2").toString(), QStringLiteral("الطابور"));
        QCOMPARE(m_fixture->stored(table, 3, "ta3").toString(), QStringLiteral("12:15:00"));
        QVERIFY(m_fixture->stored(table, 4, "sw2").isNull());
    }
    // Thursday was not ticked and keeps its placeholder; a ta3 of 1 marks a row without a bell.
    QCOMPARE(m_fixture->stored("kames", 1, "ta3").toString(), QStringLiteral("1"));
    // The other days' grids show their new bells; Saturday is still being edited.
    QCOMPARE(column(form->Datd(5), 1), (QStringList { "07:00:00", "07:30:00", "12:15:00" }));
    QVERIFY(Module1::EditMode);
    QCOMPARE(saturday->model()->rowCount(), 20);
    QCOMPARE(form->calendar()->timetableGrid()->view()->model()->rowCount(), 3);
}

void tst_BellCopyDialog::aCopyNotConfirmedChangesNothing_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("boxes");
    QTest::newRow("No to the question") << false << int(QMessageBox::No) << 1;
    // Yes is queued although no question should come: if Cancel did ask, the copy would go through
    // and the file check would fail.
    QTest::newRow("the dialog cancelled") << true << int(QMessageBox::Yes) << 0;
}

void tst_BellCopyDialog::aCopyNotConfirmedChangesNothing()
{
    QFETCH(bool, cancel);
    QFETCH(int, answer);
    QFETCH(int, boxes);
    Form1* form = m_fixture->start();
    button(form, "Com44")->click();
    const QByteArray before = fileDigest();
    button(form, "CommandCopyDay")->click();
    auto* dialog = form->findChild<BellCopyDialog*>();
    QVERIFY(dialog);
    dialog->dayBox(5)->setChecked(true);
    MessageBox::queueAnswer(static_cast<QMessageBox::StandardButton>(answer));
    button(dialog, cancel ? "CopyCancel" : "CopyButton")->click();
    QCOMPARE(MessageBox::shown().size(), boxes);
    // No returns to the open dialog, Cancel closes it. The pointer may still be read then, since
    // the deletion of a closed dialog waits for flushDeletes().
    QCOMPARE(dialog->isVisible(), !cancel);
    QCOMPARE(fileDigest(), before);
    QCOMPARE(m_fixture->stored("ahad", 1, "sw2").toString(), QStringLiteral("قديم"));
}

void tst_BellCopyDialog::clearingADayAsksWithNoAsTheDefault_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("No keeps the bells") << int(QMessageBox::No) << false;
    QTest::newRow("Yes clears every row") << int(QMessageBox::Yes) << true;
}

void tst_BellCopyDialog::clearingADayAsksWithNoAsTheDefault()
{
    QFETCH(int, answer);
    QFETCH(bool, cleared);
    Form1* form = m_fixture->start();
    button(form, "Com44")->click();
    MessageBox::queueAnswer(static_cast<QMessageBox::StandardButton>(answer));
    button(form, "CommandClearDay")->click();

    QCOMPARE(MessageBox::shown().size(), 1);
    const MessageBox::Request question = MessageBox::shown().first();
    QCOMPARE(question.defaultButton, QMessageBox::No);
    // The question counts the real bells, two here, and not the 20 rows.
    QVERIFY2(question.text.contains(QStringLiteral("هل تريد مسح كل أجراس يوم السبت (جرسان)")),
             qPrintable(question.text));
    DataGrid* saturday = form->Datd(SettingsWindowFixture::SaturdaySlot);
    QCOMPARE(m_fixture->stored("sabt", 1, "ta3").toString(),
             cleared ? QStringLiteral("1") : QStringLiteral("07:00:00"));
    // Of the 20 rows two hold bells, which leaves 18 placeholders; clearing turns those two into
    // placeholders as well and gives 20.
    QCOMPARE(column(saturday, 1).count(QStringLiteral("1")), cleared ? 20 : 18);
    QCOMPARE(m_fixture->stored("ahad", 1, "sw2").toString(), QStringLiteral("قديم"));

    // The day stays in edit mode, its rows ready for new bells.
    QVERIFY(Module1::EditMode);
    QVERIFY(saturday->allowUpdate());
}

void tst_BellCopyDialog::thePrintDialogWritesTheChosenPage()
{
    Form1* form = m_fixture->start();
    button(form, "CommandPrint")->click();
    auto* dialog = form->findChild<PaperDialog*>(QStringLiteral("PaperDialog"));
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(dialog->findChild<QRadioButton*>(QStringLiteral("PaperWeek"))->isChecked());
    // No special timetable yet: none to choose.
    QVERIFY(!dialog->findChild<QRadioButton*>(QStringLiteral("PaperSpecial"))->isEnabled());
    QCOMPARE(dialog->sheet().columns.size(), 7);

    dialog->findChild<QRadioButton*>(QStringLiteral("PaperDay"))->setChecked(true);
    auto* days = dialog->findChild<QComboBox*>(QStringLiteral("PaperDayChooser"));
    QCOMPARE(days->currentText(), QStringLiteral("السبت"));
    const TimetableSheet day = dialog->sheet();
    QCOMPARE(day.columns.size(), 1);
    // Just the two real bells are on the page, the placeholder rows are left out, and 07:00:00 is
    // printed as 07:00.
    QCOMPARE(day.columns.first().bells.size(), 2);
    QCOMPARE(day.columns.first().bells.first().time, QStringLiteral("07:00"));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("السبت.pdf"));
    // savePdf() gives an empty string on success and the reason otherwise, and creates no missing
    // folder.
    QCOMPARE(dialog->savePdf(path), QString());
    QVERIFY(m_fixture->machine.readFile(path).startsWith("%PDF"));
    // A file that cannot be written is said, and nothing is left behind.
    const QString refusal = dialog->savePdf(folder.filePath(QStringLiteral("no-such-folder/x.pdf")));
    QVERIFY2(refusal.contains(QStringLiteral("لم يكتب ملف PDF")), qPrintable(refusal));
    QCOMPARE(MessageBox::shown().size(), 1);

    // The printer the print dialog sets up gets the same page.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("printed.pdf")));
    QVERIFY(dialog->printTo(printer));
    QVERIFY(m_fixture->machine.readFile(folder.filePath(QStringLiteral("printed.pdf"))).startsWith("%PDF"));
}

QTEST_MAIN(tst_BellCopyDialog)
#include "tst_BellCopyDialog.moc"
