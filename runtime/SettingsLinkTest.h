#pragma once

#include "engine/LinkTest.h"

#include <QObject>
#include <QString>

class QWidget;
class SerialLine;

// The settings window's form of the link test (its button "اختبار المنفذ"): a 500 ms wait, one
// message box per outcome, and the port closed afterwards so the timer window can open it.
class SettingsLinkTest : public QObject
{
    Q_OBJECT

public:
    static constexpr int WaitMilliseconds = 500;

    static const QString NoAnswerText;
    static const QString NoAnswerTitle;
    static const QString WrongAnswerTitle;
    static const QString NoSupplyText;
    static const QString NoSupplyTitle;
    static const QString SuccessText;
    static const QString SuccessTitle;

    // A box's title with the port tested, which the port box may no longer show: "اتصال ناجح (COM2)".
    static QString titleFor(const QString& title, qint16 port);

    // `line` is the window's serial control (MSCom1); `window` the parent of the boxes.
    SettingsLinkTest(SerialLine* line, QWidget* window, QObject* parent = nullptr);

    // Starts the test; the box follows when the wait is over.
    void start();
    LinkTest* linkTest() const { return m_test; }

private:
    void report(LinkTest::Outcome outcome);

    SerialLine* m_line;
    QWidget* m_window;
    LinkTest* m_test;
};
