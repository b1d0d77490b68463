/*
 * Drives the timer window through its fixture and checks when a bell may be rung by hand. A test
 * opens the window, usually completes the link test, then asks through the button's dialog or
 * calls ringNow() on the service directly. Success shows as a visible Form3, and a refusal as a
 * text returned by ringNow() or shown in a message box. The fixture's clock moves only as far as a
 * test runs it, so the order of finishLinkTest() and runUntil() decides which state a request
 * meets.
 */
#include "tst_Form2Fixture.h"

#include "runtime/Form3.h"
#include "runtime/RingNowDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {
// Returns the row texts from top to bottom, so comparisons also check the order. The list must not
// be null.
QStringList items(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

// Counts only visible windows: a Form3 that still exists but is hidden does not count as ringing.
// Other top-level widgets drop out because qobject_cast gives null for them.
QList<Form3*> ringWindows()
{
    QList<Form3*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* ring = qobject_cast<Form3*>(widget); ring && ring->isVisible())
            windows.append(ring);
    }
    return windows;
}

// Presses the ring-now button and answers its question.
RingNowDialog* askToRing(Form2* window)
{
    // The click returns while the question is still open, so the dialog can be looked up as a
    // child of the window and handed to the caller, who presses ring or cancel. The result is null
    // if no dialog was created.
    window->findChild<QPushButton*>(QStringLiteral("CommandRingNow"))->click();
    return window->findChild<RingNowDialog*>();
}
} // namespace

// Ringing by hand from the timer window: the question, the same hand-over as a scheduled bell,
// and the refusals with their reasons.
class tst_RingNow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theButtonAsksAndRingsTheTypedMessageThenTheDayGoesOn();
    void anEmptyMessageRingsTheDefaultOne();
    void cancellingRingsNothing();
    void refusedDuringTheLinkTestWithTheReason();
    void refusedAfterAFailedLinkTest();
    void refusedWhileABellRingsAndTheDayIsNotDisturbed();
    void aScheduledBellTakesTheQuestionAway();
};

void tst_RingNow::theButtonAsksAndRingsTheTypedMessageThenTheDayGoesOn()
{
    // 19 December 2026 is a Saturday, so the "sabt" bell belongs to this day. Its time, 10:00, is
    // far enough away not to ring during the test.
    TimerWindowFixture fixture(QDateTime(QDate(2026, 12, 19), QTime(9, 10, 0)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("10:00:00"), QStringLiteral("الحصة الرابعة"));
    Form2* window = fixture.open();
    fixture.finishLinkTest();
    auto* button = fixture.child<QPushButton>("CommandRingNow");
    // Checks the pointer before the next line uses it.
    QVERIFY(button && button->isVisible());
    QCOMPARE(button->text(), QStringLiteral("اقرع الجرس الآن"));

    RingNowDialog* question = askToRing(window);
    QVERIFY(question && question->isVisible());
    QVERIFY(ringWindows().isEmpty());
    // The tick goes on while the question waits.
    fixture.runUntil(QTime(9, 10, 2));
    QVERIFY(fixture.service.Timer1()->isActive());
    question->MessageText()->setText(QStringLiteral("تجمع في الساحة"));
    question->CommandRing()->click();

    // The hand-over has two sides: the timer window hides and its port closes while Form3 rings.
    // Both are checked again, reversed, after the ring.
    QVERIFY(!window->isVisible());
    QVERIFY(!fixture.service.MSCom1()->PortOpen());
    QCOMPARE(ringWindows().size(), 1);
    Form3* ring = ringWindows().first();
    QVERIFY(ring->bell().manual);
    // The bell carries the moment of the ring press as HHmmss, 09:10:02, and not the 09:10:00 at
    // which the window opened.
    QCOMPARE(ring->bell().time, QStringLiteral("091002"));
    QCOMPARE(ring->findChild<QLabel*>(QStringLiteral("Label8"))->text(), QStringLiteral("تجمع في الساحة"));

    // Three rings with the fixture's settings, then the hand-back: the day's list as it was.
    fixture.runUntil(QTime(9, 10, 12));
    QVERIFY(window->isVisible());
    QVERIFY(fixture.service.Timer1()->isActive());
    QVERIFY(fixture.service.MSCom1()->PortOpen());
    QCOMPARE(items(fixture.child<QListWidget>("List1")),
             QStringList { QStringLiteral("10:00:00 <  >  الحصة الرابعة") });
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_RingNow::anEmptyMessageRingsTheDefaultOne()
{
    TimerWindowFixture fixture(QDateTime(QDate(2026, 12, 19), QTime(9, 10, 0)));
    Form2* window = fixture.open();
    fixture.finishLinkTest();
    // The text field is left untouched. No bell is scheduled either, so ringing by hand does not
    // need a day's list.
    askToRing(window)->CommandRing()->click();
    QCOMPARE(ringWindows().size(), 1);
    QCOMPARE(ringWindows().first()->findChild<QLabel*>(QStringLiteral("Label8"))->text(),
             BellEngine::ManualBellMessage);
}

void tst_RingNow::cancellingRingsNothing()
{
    TimerWindowFixture fixture(QDateTime(QDate(2026, 12, 19), QTime(9, 10, 0)));
    Form2* window = fixture.open();
    fixture.finishLinkTest();
    askToRing(window)->CommandCancel()->click();
    // Delivers posted events first, since a ring started through the event queue would otherwise
    // be missed by the check for no windows.
    QCoreApplication::processEvents();
    QVERIFY(ringWindows().isEmpty());
    QVERIFY(window->isVisible());
    QVERIFY(fixture.service.Timer1()->isActive());
}

void tst_RingNow::refusedDuringTheLinkTestWithTheReason()
{
    TimerWindowFixture fixture(QDateTime(QDate(2026, 12, 19), QTime(9, 10, 0)));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("10:00:00"), QStringLiteral("x"));
    Form2* window = fixture.open();
    // The device has not answered yet.
    askToRing(window)->CommandRing()->click();
    QVERIFY(ringWindows().isEmpty());
    QCOMPARE(MessageBox::shown().size(), 1);
    QVERIFY2(MessageBox::shown().first().text.contains(QStringLiteral("اختبار الاتصال بجهاز الجرس جار الآن")),
             qPrintable(MessageBox::shown().first().text));
    QCOMPARE(MessageBox::shown().first().title, RingNowDialog::Caption);
    // Once the link is confirmed the same request rings.
    fixture.finishLinkTest();
    // An empty return means the request was accepted. The earlier refusal leaves nothing behind
    // that blocks this one.
    QCOMPARE(fixture.service.ringNow(QString()), QString());
    QCOMPARE(ringWindows().size(), 1);
}

void tst_RingNow::refusedAfterAFailedLinkTest()
{
    // The device never answers, so finishLinkTest() ends in failure here and the timer stays
    // stopped.
    TimerWindowFixture fixture(QDateTime(QDate(2026, 12, 19), QTime(9, 10, 0)), QStringLiteral("virtual:answer=none"));
    fixture.open();
    fixture.finishLinkTest();
    QVERIFY(!fixture.service.Timer1()->isActive());
    // Calling the service directly returns the reason as text, without going through the dialog.
    const QString refusal = fixture.service.ringNow(QString());
    QVERIFY2(refusal.contains(QStringLiteral("لم يتأكد الاتصال بجهاز الجرس")), qPrintable(refusal));
    QVERIFY(ringWindows().isEmpty());
}

void tst_RingNow::refusedWhileABellRingsAndTheDayIsNotDisturbed()
{
    TimerWindowFixture fixture;
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("الحصة الأولى"));
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("08:15:00"), QStringLiteral("الحصة الثانية"));
    Form2* window = fixture.open();
    fixture.finishLinkTest();
    // One second past 07:30 the scheduled bell is still ringing, which is the state the request
    // has to meet.
    fixture.runUntil(QTime(7, 30, 1));
    QCOMPARE(ringWindows().size(), 1);
    const QString refusal = fixture.service.ringNow(QStringLiteral("again"));
    QVERIFY2(refusal.contains(QStringLiteral("الجرس يقرع الآن (جرس الساعة 07:30:00)")), qPrintable(refusal));
    // Still one window: the refused request neither opened a second ring nor ended the running
    // one.
    QCOMPARE(ringWindows().size(), 1);
    fixture.runUntil(QTime(7, 30, 10));
    QVERIFY(window->isVisible());
    // The 08:15 bell is in its place in the run list after the 07:30 one has rung, so the refusal
    // did not cost the day a bell.
    QCOMPARE(fixture.service.engine()->runList().RunTimes(1), QStringLiteral("081500"));
}

void tst_RingNow::aScheduledBellTakesTheQuestionAway()
{
    TimerWindowFixture fixture;
    fixture.addBell(QStringLiteral("sabt"), QStringLiteral("07:30:00"), QStringLiteral("الحصة الأولى"));
    Form2* window = fixture.open();
    fixture.finishLinkTest();
    // QPointer turns null if the dialog is deleted, so the later check can accept either a deleted
    // or a hidden question without touching freed memory.
    QPointer<RingNowDialog> question = askToRing(window);
    fixture.runUntil(QTime(7, 30, 1));
    QCoreApplication::processEvents();
    QVERIFY(!question || !question->isVisible());
    QCOMPARE(ringWindows().size(), 1);
    // Shows that the schedule started this ring, and that the open question was not taken as a
    // request.
    QVERIFY(!ringWindows().first()->bell().manual);
}

QTEST_MAIN(tst_RingNow)
#include "tst_RingNow.moc"
