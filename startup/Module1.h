#pragma once

#include <QLocale>
#include <QString>

#include <functional>

class AppError;
class StartWindows;

// The start-up module: the process-wide state and the start-up sequence with its three start
// paths. Everything here runs on the GUI thread.
class Module1
{
public:
    enum ExitStatus
    {
        Started = 0,
        Failed = 1,
        AlreadyRunning = 2
    };

    static const QString AppTitle;
    // The size of the cache of drawn controls, for a day of ring windows.
    static constexpr int PixmapCacheKilobytes = 1024;

    static QString TodayDate;
    static QString TodayLongDate;
    static QString ExePath;
    static bool SettingsLoaded;
    static bool EditMode;
    // The Hijri reckoning and the weekend the settings choose, and TodayLongDate again in that
    // reckoning.
    static void readCalendarChoices();

    // Sets up the application, runs Main and then the event loop; the program's exit status.
    static int Run(StartWindows& windows);
    // The start-up sequence. Started once a first window is shown; otherwise the program ends
    // with the returned status, after its message has been shown.
    static int Main(StartWindows& windows);

    static void ShowSettingsFirstRun();
    static void ShowSettingsWindow();
    static void ShowTimerWindow();
    // The timer window from the settings window's Run, as the settings window leaves the store.
    static void OpenTimerWindow();

    // The user's locale for date and time texts; Arabic (Saudi Arabia) where none is set.
    static QLocale locale();

    // Runs an event handler; an error that reaches it ends the program after its message.
    static void Guarded(const std::function<void()>& handler);
    // Shows the error's number, description and what the user can do, then ends the program.
    static void EndProgram(const AppError& error);
    static void ShowError(const AppError& error);
    // What an account outside the group that shares the settings is told above error 11001: it is
    // not meant to ring the bell, and the command the machine's administrator adds it with.
    static QString outsideGroupText(const QString& account, const QString& group);

    // Forgets the state of a run (between tests, and at the end of the program).
    static void Reset();
};
