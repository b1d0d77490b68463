#include "SettingsWindowFixture.h"
#include "runtime/SettingsLinkTest.h"
#include "settings_ui/DataGrid.h"
#include "settings_ui/Form1.h"
#include "settings_ui/Form4.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"
#include "startup/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

// A school's first morning with the program, through the settings window only: three bells
// typed in on today's tab, the day checked in the preview, the ring parameters applied, the
// port tested, and the timer window lists the three times.
class tst_NewUserFlow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void threeBellsTypedInReachTheTimerWindow();
};

void tst_NewUserFlow::threeBellsTypedInReachTheTimerWindow()
{
    SettingsWindowFixture fixture;
    fixture.writeSettings();
    Form1* form = fixture.start();
    QVERIFY(form);
    DataGrid* today = form->Datd(SettingsWindowFixture::SaturdaySlot);
    auto* toggle = form->findChild<QPushButton*>(QStringLiteral("Com44"));

    toggle->click();
    const QStringList times { "9:15", "7:30", "12:00" };
    const QStringList messages { "الفسحة", "الطابور", "الانصراف" };
    for (int row = 0; row < times.size(); ++row) {
        SettingsWindowFixture::pressEnter(SettingsWindowFixture::typeIntoCell(today, row, 1, times.at(row)));
        // The last message is still being edited when the user presses the toggle.
        QWidget* editor = SettingsWindowFixture::typeIntoCell(today, row, 2, messages.at(row));
        if (row + 1 < times.size())
            SettingsWindowFixture::pressEnter(editor);
    }
    toggle->click();
    QCOMPARE(toggle->text(), QStringLiteral("تعديل"));
    QCOMPARE(today->view()->model()->rowCount(), 3);

    // The preview lists them in the order in which they will ring.
    form->SSTab1()->setCurrentIndex(7);
    QStringList previewed;
    QTimer::singleShot(0, [&previewed] {
        auto* view = qobject_cast<Form4*>(QApplication::activeModalWidget());
        if (!view)
            return;
        const QAbstractItemModel* model = view->Datvv()->view()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            previewed.append(model->index(row, 1).data().toString());
        view->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    });
    auto* chooser = form->findChild<QComboBox*>(QStringLiteral("Combo2"));
    chooser->setCurrentIndex(0);
    Q_EMIT chooser->activated(0);
    QCOMPARE(previewed, (QStringList { "07:30:00", "09:15:00", "12:00:00" }));

    auto* count = form->findChild<QLineEdit*>(QStringLiteral("tim1edit"));
    count->selectAll();
    SettingsWindowFixture::typeText(count, "2");
    form->findChild<QPushButton*>(QStringLiteral("Comw33"))->click();
    QCOMPARE(Settings::RingCount, QStringLiteral("2"));

    form->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    QCoreApplication::processEvents();
    fixture.timeline.advance(SettingsLinkTest::WaitMilliseconds);
    QCoreApplication::processEvents();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().title, SettingsLinkTest::SuccessTitle);
    QCOMPARE(MessageBox::shown().first().title, QStringLiteral("اتصال ناجح"));
    QCOMPARE(MessageBox::shown().first().text, QStringLiteral("تم ارسال البيانات واستقبلت بشكل سليم"));

    form->findChild<QPushButton*>(QStringLiteral("Command10"))->click();
    SettingsWindowFixture::flushDeletes();
    QVERIFY(!SettingsWindowFixture::form1());
    QListWidget* list = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("Form2") && window->isVisible())
            list = window->findChild<QListWidget*>(QStringLiteral("List1"));
    }
    QVERIFY(list);
    QStringList listed;
    for (int row = 0; row < list->count(); ++row)
        listed.append(list->item(row)->text());
    QCOMPARE(listed, (QStringList { "07:30:00 <  >  الطابور", "09:15:00 <  >  الفسحة", "12:00:00 <  >  الانصراف" }));
}

QTEST_MAIN(tst_NewUserFlow)
#include "tst_NewUserFlow.moc"
