#include "SettingsWindowFixture.h"
#include "settings_ui/Form1.h"
#include "settings_ui/frmAbout.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class tst_frmAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void keyClosesTheAboutBox_data();
    void keyClosesTheAboutBox();
    void aboutBoxIsLoadedAfreshEachTime();
    void helpSaysWhereToAsk();

private:
    SettingsWindowFixture* m_fixture = nullptr;
};

namespace {
struct Seen
{
    QPointer<frmAbout> box;
    QString caption;
    QString title;
    bool stillOpenAfterKey = true;
};

// Opens the about box from the settings window and presses `key` in it.
Seen openAndPress(Form1* form, Qt::Key key)
{
    Seen seen;
    QTimer::singleShot(0, [&seen, key] {
        auto* box = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.box = box;
        seen.caption = box->windowTitle();
        seen.title = box->findChild<QLabel*>(QStringLiteral("lblTitle"))->text();
        QTest::keyClick(box, key);
        seen.stillOpenAfterKey = box->isVisible();
        // Never leave the test waiting in the box's loop.
        if (box->isVisible())
            box->reject();
    });
    form->findChild<QPushButton*>(QStringLiteral("Command4"))->click();
    return seen;
}
} // namespace

void tst_frmAbout::init()
{
    m_fixture = new SettingsWindowFixture;
    m_fixture->writeSettings();
}

void tst_frmAbout::cleanup()
{
    delete m_fixture;
}

void tst_frmAbout::keyClosesTheAboutBox_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("Enter") << int(Qt::Key_Return);
}

void tst_frmAbout::keyClosesTheAboutBox()
{
    QFETCH(int, key);
    Form1* form = m_fixture->start();
    const Seen seen = openAndPress(form, static_cast<Qt::Key>(key));
    QVERIFY(!seen.caption.isEmpty());
    QVERIFY(!seen.stillOpenAfterKey);
    // Closed means unloaded.
    QVERIFY(!seen.box);
    QVERIFY(form->isVisible());
}

void tst_frmAbout::aboutBoxIsLoadedAfreshEachTime()
{
    Form1* form = m_fixture->start();
    const Seen first = openAndPress(form, Qt::Key_Escape);
    const Seen second = openAndPress(form, Qt::Key_Return);
    for (const Seen& seen : { first, second }) {
        QCOMPARE(seen.caption, QStringLiteral("حول برنامج ") + Module1::AppTitle);
        QCOMPARE(seen.title, Module1::AppTitle);
    }
    QVERIFY(form->findChildren<frmAbout*>().isEmpty());
}

void tst_frmAbout::helpSaysWhereToAsk()
{
    Form1* form = m_fixture->start();
    form->findChild<QPushButton*>(QStringLiteral("Command5"))->click();
    QCOMPARE(MessageBox::shown().size(), 1);
    const MessageBox::Request box = MessageBox::shown().first();
    QCOMPARE(box.text, frmAbout::ContactAddress + QStringLiteral("    يمكنك طلب التعليمات  على البريد الألكتروني"));
    QCOMPARE(box.title, QStringLiteral("نأسف لعدم توفر التعليمات"));
    QCOMPARE(box.icon, MessageBox::Icon::Information);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.reading, MessageBox::Reading::RightToLeft);
}

QTEST_MAIN(tst_frmAbout)
#include "tst_frmAbout.moc"
