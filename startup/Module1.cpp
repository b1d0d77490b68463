#include "startup/Module1.h"

#include "schedule/AppError.h"
#include "schedule/Clock.h"
#include "schedule/DaySlots.h"
#include "schedule/HijriCalendar.h"
#include "schedule/ScheduleStore.h"
#include "schedule/Weekend.h"
#include "settings/Account.h"
#include "settings/BuildSettings.h"
#include "settings/RegistryStore.h"
#include "settings/RingerLock.h"
#include "settings/Settings.h"
#include "startup/DesktopLook.h"
#include "startup/MessageBox.h"
#include "startup/StartWindows.h"

#include <QApplication>
#include <QPixmapCache>
#include <QTextStream>
#include <QWidget>

const QString Module1::AppTitle = QString::fromUtf8(ZORVAT_APP_TITLE);

QString Module1::TodayDate;
QString Module1::TodayLongDate;
QString Module1::ExePath;
bool Module1::SettingsLoaded = false;
bool Module1::EditMode = false;

namespace {
StartWindows* windows = nullptr;
// Said once, as the values are stored from now on, and without waiting for an answer, so that a
// timer window opened at logon watches for the bells meanwhile.
void reportFilledValues(const QList<const Settings::Value*>& filled)
{
    if (filled.isEmpty())
        return;
    QStringList lines;
    for (const Settings::Value* value : filled)
        lines.append(QStringLiteral("%1 (%2) = %3").arg(value->label, value->name, value->firstRunDefault));
    MessageBox::showModeless(
        nullptr,
        { QStringLiteral("لم تكن هذه الإعدادات محفوظة في ملف الإعدادات %1، فحفظ البرنامج لها قيمها "
                         "الأولى:\n%2\nيمكنك تغييرها من صفحة الخيارات في نافذة الأعدادات.")
              .arg(RegistryStore::filePath(), lines.join(QLatin1Char('\n'))),
          Module1::AppTitle, MessageBox::Icon::Information });
}

void showWindow(void (StartWindows::*show)())
{
    if (windows)
        (windows->*show)();
}
} // namespace

int Module1::Run(StartWindows& startWindows)
{
    QApplication::setLayoutDirection(Qt::RightToLeft);
    DesktopLook::apply();
    // No display name: the platform would append it to every window title, and the titles are
    // exactly the windows' own. The program's name shows in the menu entry and the about box.
    // Windows replace one another (the ring window hides the timer window); the program ends
    // only when the user asks for it.
    QApplication::setQuitOnLastWindowClosed(false);
    // Each ring window's controls come with palettes of their own keys, so the style's cache of
    // drawn buttons would gain one set per bell, up to Qt's 10 MB: a program watching all day
    // keeps it small instead.
    QPixmapCache::setCacheLimit(PixmapCacheKilobytes);
    int status = Main(startWindows);
    if (status == Started)
        status = QApplication::exec();
    Reset();
    return status;
}

int Module1::Main(StartWindows& startWindows)
{
    windows = &startWindows;
    // One ringer per machine: the system's bell service, or this program. While the service
    // rings, this program is its face and rings nothing itself.
    if (RingerLock::take()) {
        startWindows.startServices();
    } else if (!startWindows.attachToBellService()) {
        MessageBox::show(nullptr, QStringLiteral("لا يمكن تشغيل اكثر من نسخة للبرنامج, يوجد نسخة اخرى تعمل"), AppTitle);
        return AlreadyRunning;
    }

    const QDateTime now = Clock::currentDateTime();
    TodayDate = locale().toString(now.date(), QLocale::ShortFormat);
    ExePath = QCoreApplication::applicationFilePath();
    SettingsLoaded = false;
    Settings::Registry = std::make_unique<clsRegistry>();
    // The Hijri date in the reckoning and adjustment the school chose; a first run, or a store
    // that cannot be read, has Umm al-Qura as it is.
    readCalendarChoices();

    try {
        const RegistryValue marker
            = Settings::Registry->GetValue(clsRegistry::HKEY_LOCAL_MACHINE, Settings::Key, Settings::Test.name);
        if (marker.equalsZero()) {
            Settings::writeFirstRun(ExePath);
            ShowSettingsFirstRun();
        } else {
            reportFilledValues(Settings::fillMissingValues());
            const QString startWithTimer = Settings::read(Settings::star1);
            Settings::refreshCopies();
            if (startWithTimer == Settings::True)
                ShowTimerWindow();
            else
                ShowSettingsWindow();
        }
    } catch (const AppError& error) {
        ShowError(error);
        return Failed;
    }
    return Started;
}

void Module1::ShowSettingsFirstRun()
{
    ScheduleStore::Open();
    ScheduleStore::DaySlot = DaySlots::OptionsTab;
    showWindow(&StartWindows::showSettingsWindow);
}

void Module1::ShowSettingsWindow()
{
    ScheduleStore::Open();
    ScheduleStore::SelectToday();
    showWindow(&StartWindows::showSettingsWindow);
}

void Module1::ShowTimerWindow()
{
    ScheduleStore::Open();
    ScheduleStore::SelectToday();
    showWindow(&StartWindows::showTimerWindow);
}

void Module1::OpenTimerWindow()
{
    showWindow(&StartWindows::showTimerWindow);
}

void Module1::readCalendarChoices()
{
    HijriCalendar::choose(Settings::hijriCalendar());
    Weekend::choose(Settings::weekend());
    TodayLongDate = HijriCalendar::chosen().longText(Clock::currentDate(), locale());
}

QLocale Module1::locale()
{
    const QLocale system = QLocale::system();
    return system.language() == QLocale::C ? QLocale(QLocale::Arabic, QLocale::SaudiArabia) : system;
}

void Module1::Guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const AppError& error) {
        EndProgram(error);
    }
}

void Module1::ShowError(const AppError& error)
{
    QString text = QStringLiteral("خطأ رقم %1\n%2").arg(error.number()).arg(error.description());
    // Every account starts the program at logon; one outside the group that shares the settings
    // learns that it is not meant to, and who can change that.
    const QString group = Account::groupOf(RegistryStore::folder());
    if (error.number() == clsRegistry::SetValueError && !group.isEmpty() && group != QLatin1String("root")
        && !Account::isMemberOf(group))
        text = outsideGroupText(Account::name(), group) + text;
    if (!error.detail().isEmpty())
        text += QStringLiteral("\n\n") + error.detail();
    // Also where a terminal, or the session's log of a start at logon, keeps it.
    QTextStream(stderr) << "zorvat: " << text << Qt::endl;
    MessageBox::show(nullptr, text, AppTitle, MessageBox::Icon::Critical);
}

QString Module1::outsideGroupText(const QString& account, const QString& group)
{
    return QStringLiteral("لا يُسمح لهذا الحساب (%1) بتشغيل جرس المدرسة: ليس عضوًا في المجموعة %2.\n"
                          "اطلب من مسؤول الجهاز أن يضيفه إليها بالأمر التالي، ثم اخرج من الجلسة وادخل من جديد:\n"
                          "sudo adduser %1 %2\n\n")
        .arg(account, group);
}

void Module1::EndProgram(const AppError& error)
{
    ShowError(error);
    // Hidden, not closed: closing the timer window would lead back to the settings window.
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    // Queued, so that an error met before the event loop runs still ends the program once it does.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(Failed); }, Qt::QueuedConnection);
}

void Module1::Reset()
{
    ScheduleStore::release();
    ScheduleStore::DaySlot = 0;
    ScheduleStore::TodayName.clear();
    Settings::reset();
    TodayDate.clear();
    TodayLongDate.clear();
    ExePath.clear();
    SettingsLoaded = false;
    EditMode = false;
    HijriCalendar::choose(HijriCalendar());
    Weekend::choose(Weekend::Days::FridaySaturday);
    RingerLock::release();
    windows = nullptr;
}
