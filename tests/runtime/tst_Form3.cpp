#include "tst_Form2Fixture.h"

#include "Form3.h"

#include <QLabel>
#include <QListWidget>
#include <QtTest>

// The stand-in ring window: it shows the bell message and then gives the timer window back its
// run list, tick and port.
class tst_Form3 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheBellMessageUnderItsCaption()
    {
        TimerWindowFixture fixture;
        Form2* timerWindow = fixture.open();
        Module1::BellMessage = QStringLiteral("نهاية الحصة الثالثة");
        auto* ring = new Form3(timerWindow);
        ring->show();
        QCOMPARE(ring->windowTitle(), QStringLiteral("رسالة"));
        QCOMPARE(ring->findChild<QLabel*>(QStringLiteral("Label8"))->text(), QStringLiteral("نهاية الحصة الثالثة"));
        QCOMPARE(ring->layoutDirection(), Qt::RightToLeft);
    }

    void handsBackOnThePortTheTimerWindowLastHad()
    {
        // The timer window tested COM2; the options name COM1 by the time the bell has rung.
        TimerWindowFixture fixture(QDateTime(QDate(2026, 12, 19), QTime(7, 29, 57)), QStringLiteral("virtual"));
        fixture.writeSettings(QStringLiteral("virtual"), QStringLiteral("2"), QStringLiteral("virtual"));
        Module1::PortNumber = QStringLiteral("2");
        fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:45:00"), QStringLiteral("next"));
        Form2* timerWindow = fixture.open();
        fixture.finishLinkTest();
        QCOMPARE(timerWindow->MSCom1()->CommPort(), qint16(2));
        fixture.writeSettings(QStringLiteral("virtual"), QStringLiteral("1"), QStringLiteral("virtual"));

        // What the tick does at a due bell.
        timerWindow->MSCom1()->setPortOpen(false);
        timerWindow->Timer1()->setInterval(0);
        timerWindow->hide();
        timerWindow->findChild<QListWidget*>(QStringLiteral("List1"))->clear();
        QPointer<Form3> ring = new Form3(timerWindow);
        ring->show();

        fixture.timeline.advance(Form3::FinishMilliseconds - 1);
        QVERIFY(!timerWindow->isVisible());
        fixture.timeline.advance(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(ring.isNull());
        QVERIFY(timerWindow->isVisible());
        QCOMPARE(timerWindow->Timer1()->interval(), 1);
        QVERIFY(timerWindow->MSCom1()->PortOpen());
        QCOMPARE(timerWindow->MSCom1()->CommPort(), qint16(2));
        // The reload ran on the connection the ring window opened, and read the settings again.
        QCOMPARE(timerWindow->findChild<QListWidget*>(QStringLiteral("List1"))->count(), 1);
        QCOMPARE(Module1::PortNumber, QStringLiteral("1"));
    }

    void aRingWindowWithoutTimerWindowJustCloses()
    {
        TimerWindowFixture fixture;
        Module1::ShowTimerWindow();
        QPointer<Form3> ring = new Form3(nullptr);
        ring->show();
        fixture.timeline.advance(Form3::FinishMilliseconds);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(ring.isNull());
    }
};

QTEST_MAIN(tst_Form3)
#include "tst_Form3.moc"
