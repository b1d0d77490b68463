#pragma once

#include "engine/BellEngine.h"
#include "engine/BellService.h"
#include "engine/SerialLine.h"
#include "engine/VirtualBellDevice.h"
#include "runtime/Form2.h"
#include "schedule/ScheduleStore.h"
#include "settings/IntervalTimer.h"
#include "settings/Settings.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"
#include "tests/support/ManualTimeline.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestMachine.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

// A timer window on a machine of the test's own: a timetable file, settings with COM1 on the
// virtual bell device, the test clock and timers on virtual time, message boxes answered in
// advance, and the bell service the window runs. The default start is a Saturday (day slot 6,
// table sabt).
class TimerWindowFixture
{
public:
    explicit TimerWindowFixture(const QDateTime& start = QDateTime(QDate(2026, 12, 19), QTime(7, 29, 57)),
                                const QString& com1 = QStringLiteral("virtual"))
        : clock(start)
        , timeline(&clock)
    {
        machine.createDatabase();
        writeSettings(com1);
        Settings::Registry = std::make_unique<clsRegistry>();
        Settings::PortNumber = Settings::read(Settings::comm);
        MessageBox::setAnswerInAdvance(true);
    }

    ~TimerWindowFixture()
    {
        QList<QPointer<QWidget>> windows;
        for (QWidget* widget : QApplication::topLevelWidgets())
            windows.append(widget);
        for (const QPointer<QWidget>& widget : windows)
            delete widget.data();
        MessageBox::setAnswerInAdvance(false);
        VirtualBellDevice::forgetSupplySwitches();
        Module1::Reset();
    }

    // Settings of a machine that starts with the timer window; COM1 (and COM2 when given) name
    // their devices, `comm` is the chosen port.
    void writeSettings(const QString& com1, const QString& comm = QStringLiteral("1"), const QString& com2 = {}) const
    {
        QString text = QStringLiteral("; Zorvat machine-wide settings (HKEY_LOCAL_MACHINE)\n\n"
                                      "[Software\\Zorvat]\n\"Test\"=\"ddd\"\n\"star1\"=\"True\"\n"
                                      "\"comm\"=\"%1\"\n\"adad\"=\"3\"\n\"modh\"=\"20\"\n\"ftrh\"=\"50\"\n"
                                      "\n[Software\\Zorvat\\Ports]\n\"COM1\"=\"%2\"\n")
                           .arg(comm, com1);
        if (!com2.isEmpty())
            text += QStringLiteral("\"COM2\"=\"%1\"\n").arg(com2);
        machine.writeSettingsFile(text.toUtf8());
    }

    void addBell(const QString& table, const QString& time, const QString& message) const
    {
        machine.execSql(
            QStringLiteral("INSERT INTO %1 (sw1, ta3, sw2) VALUES (30, '%2', '%3')").arg(table, time, message));
    }

    // The start path of the timer window: store, today's slot, then the window, shown.
    Form2* open()
    {
        Module1::ShowTimerWindow();
        window = new Form2(service);
        window->show();
        QCoreApplication::processEvents();
        return window;
    }

    // Lets the link test of the load read the device's answer.
    void finishLinkTest()
    {
        QCoreApplication::processEvents();
        timeline.advance(BellService::LinkTestWaitMilliseconds);
        QCoreApplication::processEvents();
    }

    // Advances virtual time to `time` of the clock's day (or of `date`), tick by tick.
    void runUntil(const QTime& time, const QDate& date = {})
    {
        const QDateTime target(date.isValid() ? date : Clock::currentDate(), time);
        const qint64 ms = Clock::currentDateTime().msecsTo(target);
        if (ms > 0)
            timeline.advance(ms);
        QCoreApplication::processEvents();
    }

    template<typename T> T* child(const char* name) const
    {
        return window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
    }

    static QWidget* topLevel(const char* name)
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String(name))
                return widget;
        }
        return nullptr;
    }

    TestMachine machine;
    TestClock clock;
    ManualTimeline timeline;
    BellService service;
    QPointer<Form2> window;
};
