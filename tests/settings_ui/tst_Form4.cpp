#include "SettingsWindowFixture.h"
#include "schedule/Recordset.h"
#include "schedule/ScheduleStore.h"
#include "settings_ui/DataGrid.h"
#include "settings_ui/Form1.h"
#include "settings_ui/Form4.h"
#include "startup/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {
Recordset& previewSlot()
{
    return *ScheduleStore::DayRecordsets.at(ScheduleStore::PreviewSlot);
}

// What the day view showed while it was open.
struct Seen
{
    Form4* window = nullptr;
    bool modal = false;
    bool gridEnabled = true;
    bool slotOpen = false;
    QString caption;
    QString gridCaption;
    QStringList columnCaptions;
    QList<int> widths;
    QStringList rows;
};

// Picks item `index` of the chooser as the user does; the modal day view is looked at and
// closed with its OK button from inside its own event loop.
Seen preview(Form1* form, int index)
{
    Seen seen;
    QTimer::singleShot(0, [&seen] {
        auto* window = qobject_cast<Form4*>(QApplication::activeModalWidget());
        if (!window)
            return;
        DataGrid* grid = window->Datvv();
        seen.window = window;
        seen.modal = window->isModal() && window->isVisible();
        seen.gridEnabled = grid->isEnabled();
        seen.slotOpen = previewSlot().State() == Recordset::adStateOpen;
        seen.caption = window->windowTitle();
        seen.gridCaption = grid->caption();
        for (int column = 0; column < 3; ++column) {
            seen.columnCaptions.append(grid->columnCaption(column));
            seen.widths.append(grid->columnWidth(column));
        }
        const QAbstractItemModel* model = grid->view()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            seen.rows.append(model->index(row, 1).data().toString() + QLatin1Char(' ')
                             + model->index(row, 2).data().toString());
        window->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    });
    auto* chooser = form->findChild<QComboBox*>(QStringLiteral("Combo2"));
    chooser->setCurrentIndex(index);
    Q_EMIT chooser->activated(index);
    return seen;
}

const QStringList Captions { "التسلسل", "الوقت", " رسالة الجرس" };
const QList<int> Widths { -1, 1000, 3000 };
} // namespace

class tst_Form4 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void previewIsSortedByTimeWithoutMarkerRows();
    void dayWithoutBellsShowsAnEmptyGrid_data();
    void dayWithoutBellsShowsAnEmptyGrid();
    void secondPreviewShowsTheSameWindowSetAnew();
    void textThatIsNoStretchedNameOpensNothing();

private:
    SettingsWindowFixture* m_fixture = nullptr;
};

void tst_Form4::init()
{
    m_fixture = new SettingsWindowFixture;
    m_fixture->writeSettings();
}

void tst_Form4::cleanup()
{
    delete m_fixture;
}

void tst_Form4::previewIsSortedByTimeWithoutMarkerRows()
{
    m_fixture->setRow(QStringLiteral("ahad"), 1, QStringLiteral("12:10:00"), QStringLiteral("السادسة"));
    m_fixture->setRow(QStringLiteral("ahad"), 2, QStringLiteral("07:00:00"), QStringLiteral("الطابور"));
    m_fixture->setRow(QStringLiteral("ahad"), 5, QStringLiteral("09:30:00"), QStringLiteral("الفسحة"));
    // Stored by another tool: the engine's order of texts would put it after 12:10:00.
    m_fixture->setRow(QStringLiteral("ahad"), 7, QStringLiteral("8:05:00"), QStringLiteral("الأولى"));
    Form1* form = m_fixture->start();
    auto* chooser = form->findChild<QComboBox*>(QStringLiteral("Combo2"));
    QCOMPARE(chooser->count(), 7);
    QCOMPARE(chooser->itemText(0), QStringLiteral("السـبت"));
    QCOMPARE(chooser->itemText(1), QStringLiteral("الأحـد"));
    QCOMPARE(chooser->itemText(6), QStringLiteral("الجمعـة"));

    const Seen seen = preview(form, 1);
    QVERIFY(seen.window);
    QVERIFY(seen.modal);
    QCOMPARE(seen.caption, QStringLiteral("عرض تسلسل الأوقات "));
    QCOMPARE(seen.gridCaption, QStringLiteral("الأحـد"));
    QCOMPARE(seen.rows, (QStringList { "07:00:00 الطابور", "8:05:00 الأولى", "09:30:00 الفسحة", "12:10:00 السادسة" }));
    QCOMPARE(seen.columnCaptions, Captions);
    QCOMPARE(seen.widths, Widths);
    QVERIFY(!seen.gridEnabled);
    QVERIFY(seen.slotOpen);

    // OK hides the view; the preview's record set is closed and the grid bound to it, closed.
    QVERIFY(!seen.window->isVisible());
    QCOMPARE(previewSlot().State(), long(Recordset::adStateClosed));
    QCOMPARE(seen.window->Datvv()->view()->model()->rowCount(), 0);
    QCOMPARE(chooser->currentText(), QStringLiteral("الأحـد"));
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_Form4::dayWithoutBellsShowsAnEmptyGrid_data()
{
    QTest::addColumn<QString>("prepare");
    QTest::newRow("a new timetable holds only marker rows") << "";
    QTest::newRow("a table without rows") << "DELETE FROM sabt";
}

void tst_Form4::dayWithoutBellsShowsAnEmptyGrid()
{
    QFETCH(QString, prepare);
    if (!prepare.isEmpty())
        m_fixture->machine.execSql(prepare);
    Form1* form = m_fixture->start();
    const Seen seen = preview(form, 0);
    QVERIFY(seen.window);
    QVERIFY(seen.rows.isEmpty());
    QCOMPARE(seen.gridCaption, QStringLiteral("السـبت"));
}

void tst_Form4::secondPreviewShowsTheSameWindowSetAnew()
{
    m_fixture->setRow(QStringLiteral("qamah"), 1, QStringLiteral("08:00:00"), QStringLiteral("الجمعة"));
    Form1* form = m_fixture->start();
    const Seen first = preview(form, 0);
    QVERIFY(first.window);

    DataGrid* grid = first.window->Datvv();
    grid->setEnabled(true);
    grid->setColumnCaption(1, QStringLiteral("x"));
    grid->setColumnWidth(2, 10);

    const Seen second = preview(form, 6);
    QCOMPARE(second.window, first.window);
    QCOMPARE(second.gridCaption, QStringLiteral("الجمعـة"));
    QCOMPARE(second.rows, QStringList { "08:00:00 الجمعة" });
    QCOMPARE(second.columnCaptions, Captions);
    QCOMPARE(second.widths, Widths);
    QVERIFY(!second.gridEnabled);
    // The settings window's own grids are untouched.
    QCOMPARE(form->Datd(0)->view()->model()->rowCount(), 1);
}

void tst_Form4::textThatIsNoStretchedNameOpensNothing()
{
    Form1* form = m_fixture->start();
    auto* chooser = form->findChild<QComboBox*>(QStringLiteral("Combo2"));
    // Typing raises nothing, even a day's name.
    SettingsWindowFixture::typeText(chooser->lineEdit(), QStringLiteral("السـبت"));
    QVERIFY(!Form4::existing());

    // A plain day name is not a stretched one.
    chooser->setEditText(QStringLiteral("السبت"));
    Q_EMIT chooser->activated(0);
    QVERIFY(!Form4::existing() || !Form4::existing()->isVisible());
    QCOMPARE(previewSlot().State(), long(Recordset::adStateClosed));
    QVERIFY(MessageBox::shown().isEmpty());
}

QTEST_MAIN(tst_Form4)
#include "tst_Form4.moc"
