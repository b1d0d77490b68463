/*
 * Drives the announcement dialog against a test microphone: a take is recorded, listened to, kept
 * as a sound file of the school, or thrown away. Before a test, init() builds a fresh settings
 * window fixture and the sound folder; afterwards cleanup() takes the microphone away and waits
 * until the recorder sees none, which the test without a microphone depends on. One test goes the
 * whole way from a bell's row to its stored choice. Two others start from recordedDialog(), queue
 * an answer in MessageBox before the click that asks, then check the recorder's state and the
 * files.
 */
#include "settings_ui/AnnouncementDialog.h"

#include "SettingsWindowFixture.h"
#include "engine/SchoolSounds.h"
#include "schedule/BellSoundStore.h"
#include "schedule/ScheduleStore.h"
#include "settings_ui/BellSoundDialog.h"
#include "settings_ui/DataGrid.h"
#include "settings_ui/Form1.h"
#include "startup/MessageBox.h"
#include "tests/support/TestMicrophone.h"
#include "tests/support/TestWave.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTime>

#include <memory>

namespace {
// The recorder and the sound server are other threads and another process, and a first start
// of the media framework reads its plugins.
constexpr int WaitMilliseconds = 30000;
// In milliseconds. Nothing presses stop in recordedDialog(), so this limit is what ends the take
// there. The dialog opened from the bell's sound dialog does not get it and shows 01:00 as its
// limit.
constexpr qint64 Limit = 1500;

QPushButton* button(QWidget* window, const char* name)
{
    return window->findChild<QPushButton*>(QLatin1String(name));
}

using State = AnnouncementRecorder::State;

// The buttons a user may press, by name, in the dialog's order.
QStringList enabledButtons(QWidget* dialog)
{
    QStringList names;
    // The names must all exist in the dialog, since the button found is used at once. The result
    // keeps this order, so a test can compare the whole list and notice a button wrongly enabled
    // as well as one wrongly disabled.
    for (const char* name :
         { "CommandRecord", "CommandStopRecording", "CommandListen", "CommandKeep", "CommandDiscard", "CommandClose" })
        if (button(dialog, name)->isEnabled())
            names.append(QLatin1String(name));
    return names;
}
} // namespace

// An announcement recorded from the bell's sound dialog, as staff record one.
class tst_AnnouncementDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void aKeptAnnouncementBecomesTheBellsFile();
    void replacingASchoolFileAsksWithNoFirst();
    void closingWithATakeNotKeptAsksWithNoFirst();
    void withNoMicrophoneTheDialogSaysSo();

private:
    // A dialog over a microphone that hears a noise, with a finished take.
    AnnouncementDialog* recordedDialog();
    bool useMicrophone(TestMicrophone::Hears hears);

    // Made in init() and deleted in cleanup(), so tests do not share a settings window.
    SettingsWindowFixture* m_fixture = nullptr;
    // Stays null in a test that does not call useMicrophone().
    std::unique_ptr<TestMicrophone> m_microphone;
};

void tst_AnnouncementDialog::init()
{
    m_fixture = new SettingsWindowFixture;
    m_fixture->writeSettings();
    m_fixture->setRow(QStringLiteral("sabt"), 1, QStringLiteral("07:00:00"), QStringLiteral("الطابور"));
    QVERIFY(QDir().mkpath(SchoolSounds::folder()));
}

void tst_AnnouncementDialog::cleanup()
{
    // Removing the microphone is not seen by the recorder at once, hence the wait. Without it the
    // next test could still find this test's microphone.
    m_microphone.reset();
    QTRY_VERIFY_WITH_TIMEOUT(AnnouncementRecorder::microphone().isEmpty(), WaitMilliseconds);
    delete m_fixture;
}

bool tst_AnnouncementDialog::useMicrophone(TestMicrophone::Hears hears)
{
    m_microphone = std::make_unique<TestMicrophone>(hears);
    // False when the recorder has not seen the microphone within the wait; callers must check it
    // before they record.
    return m_microphone->seenBy(&AnnouncementRecorder::microphone, WaitMilliseconds);
}

AnnouncementDialog* tst_AnnouncementDialog::recordedDialog()
{
    if (!useMicrophone(TestMicrophone::Hears::Noise))
        return nullptr;
    auto* dialog = new AnnouncementDialog(nullptr, Limit);
    // The dialog has no parent to delete it, so closing it has to. A test that needs to know when
    // it is gone holds a QPointer to it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    // The spy is connected before the click, so the signal cannot slip past between starting the
    // take and waiting for its end. With a limit of 1500 ms the signal is due well inside the
    // wait.
    QSignalSpy recorded(&dialog->recorder(), &AnnouncementRecorder::recorded);
    button(dialog, "CommandRecord")->click();
    if (!recorded.wait(WaitMilliseconds)) {
        delete dialog;
        return nullptr;
    }
    return dialog;
}

void tst_AnnouncementDialog::aKeptAnnouncementBecomesTheBellsFile()
{
    QVERIFY(useMicrophone(TestMicrophone::Hears::Noise));
    Form1* form = m_fixture->start();
    QVERIFY(form);
    button(form, "Com44")->click();
    DataGrid* saturday = form->Datd(SettingsWindowFixture::SaturdaySlot);
    // Grid row 0 is the bell with sequence number 1, the one init() wrote; the last check of this
    // test reads the stored choice by that number.
    saturday->view()->setCurrentIndex(saturday->view()->model()->index(0, 2));
    // The dialogs opened here do not block: trigger() and the click on CommandRecordAnnouncement
    // return with the new dialog open, so the test can go on to drive it directly.
    form->findChild<QAction*>(QStringLiteral("ActionBellSound%1").arg(SettingsWindowFixture::SaturdaySlot))->trigger();
    auto* sound = form->findChild<BellSoundDialog*>(QStringLiteral("BellSoundDialog"));
    QVERIFY(sound);
    button(sound, "CommandRecordAnnouncement")->click();
    auto* dialog = sound->findChild<AnnouncementDialog*>(QStringLiteral("AnnouncementDialog"));
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("LabelMicrophone"))->text(), TestMicrophone::NoiseDescription);
    QCOMPARE(enabledButtons(dialog), (QStringList { "CommandRecord", "CommandClose" }));

    button(dialog, "CommandRecord")->click();
    QCOMPARE(dialog->recorder().state(), State::Recording);
    QCOMPARE(enabledButtons(dialog), (QStringList { "CommandStopRecording", "CommandClose" }));
    // The time recorded counts up against the minute.
    auto* elapsed = dialog->findChild<QLabel*>(QStringLiteral("LabelElapsed"));
    // Waits for a full second so that the label has something other than 00:00 to show. A take of
    // 1234 ms, for example, becomes 00:00:01.234 as a QTime and is expected as "00:01 / 01:00".
    QTRY_VERIFY_WITH_TIMEOUT(dialog->recorder().milliseconds() >= 1000, WaitMilliseconds);
    const QString counted
        = QTime(0, 0).addMSecs(int(dialog->recorder().milliseconds())).toString(QStringLiteral("mm:ss"));
    QVERIFY2(elapsed->text().contains(counted + QStringLiteral(" / 01:00")), qPrintable(elapsed->text()));
    QSignalSpy recorded(&dialog->recorder(), &AnnouncementRecorder::recorded);
    button(dialog, "CommandStopRecording")->click();
    // Checked without waiting: the take must be finished, and the signal sent, by the time the
    // click on stop returns.
    QCOMPARE(recorded.size(), 1);
    QCOMPARE(enabledButtons(dialog),
             (QStringList { "CommandRecord", "CommandListen", "CommandKeep", "CommandDiscard", "CommandClose" }));

    button(dialog, "CommandListen")->click();
    QVERIFY(dialog->recorder().isListening());
    // The same button starts and stops the playing, so a second click ends it.
    button(dialog, "CommandListen")->click();
    QVERIFY(!dialog->recorder().isListening());

    // Typed without an extension; the file kept is expected with ".wav" added.
    dialog->findChild<QLineEdit*>(QStringLiteral("TextName"))->setText(QStringLiteral("اعلان الطابور"));
    button(dialog, "CommandKeep")->click();
    QCOMPARE(dialog->recorder().state(), State::Idle);
    QCOMPARE(BellSoundDialog::schoolFiles(), QStringList { QStringLiteral("اعلان الطابور.wav") });
    button(dialog, "CommandClose")->click();
    QVERIFY(!dialog->isVisible());

    // The bell's dialog shows the new file as this bell's, in place of the rings.
    QCOMPARE(sound->choice(),
             (BellSoundStore::Choice { BellSoundStore::Kind::File, QStringLiteral("اعلان الطابور.wav") }));
    // Until this click the new file is a choice in the dialog; the check after it reads the choice
    // back through the schedule's connection.
    button(sound, "CommandSave")->click();
    QCOMPARE(BellSoundStore(*ScheduleStore::ScheduleConnection)
                 .choice(BellTable::day(SettingsWindowFixture::SaturdaySlot), 1),
             (BellSoundStore::Choice { BellSoundStore::Kind::File, QStringLiteral("اعلان الطابور.wav") }));
}

void tst_AnnouncementDialog::replacingASchoolFileAsksWithNoFirst()
{
    QVERIFY(writeTestWave(SchoolSounds::pathOf(QStringLiteral("النشيد.wav")), 0.5));
    // The bytes before the dialog touches the file. They must be the same after No and different
    // after Yes.
    const QByteArray anthem = [] {
        QFile file(SchoolSounds::pathOf(QStringLiteral("النشيد.wav")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    AnnouncementDialog* dialog = recordedDialog();
    QVERIFY(dialog);
    dialog->findChild<QLineEdit*>(QStringLiteral("TextName"))->setText(QStringLiteral("النشيد"));

    MessageBox::clearShown();
    // The question is asked and answered inside the click, so its answer must be queued
    // beforehand.
    MessageBox::queueAnswer(QMessageBox::No);
    button(dialog, "CommandKeep")->click();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().at(0).defaultButton, QMessageBox::No);
    QVERIFY(MessageBox::shown().at(0).text.contains(QStringLiteral("«النشيد.wav»")));
    QCOMPARE(dialog->recorder().state(), State::Recorded);
    QFile file(SchoolSounds::pathOf(QStringLiteral("النشيد.wav")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), anthem);
    // An open QFile cannot be opened again, and reopening also starts the second read from the
    // beginning of the new content.
    file.close();

    MessageBox::queueAnswer(QMessageBox::Yes);
    button(dialog, "CommandKeep")->click();
    QCOMPARE(dialog->recorder().state(), State::Idle);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() != anthem);
    // The take was kept and the recorder is idle, so no answer is queued for this close.
    dialog->close();
}

void tst_AnnouncementDialog::closingWithATakeNotKeptAsksWithNoFirst()
{
    AnnouncementDialog* dialog = recordedDialog();
    QVERIFY(dialog);
    // Read while the recorder still exists; the path is needed after the dialog has closed.
    const QString take = dialog->recorder().takePath();
    QPointer<AnnouncementDialog> alive(dialog);

    MessageBox::clearShown();
    MessageBox::queueAnswer(QMessageBox::No);
    button(dialog, "CommandClose")->click();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().at(0).defaultButton, QMessageBox::No);
    QVERIFY(dialog->isVisible());
    QVERIFY(QFile::exists(take));

    MessageBox::queueAnswer(QMessageBox::Yes);
    // Escape has to go through the same question as the close button. This time the answer is Yes,
    // so the take's file must go too.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QVERIFY(!QFile::exists(take));
    // A dialog deleted on close goes when the event loop next runs, which is why the pointer is
    // polled and not checked once.
    QTRY_VERIFY(alive.isNull());
    QVERIFY(QDir(SchoolSounds::folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void tst_AnnouncementDialog::withNoMicrophoneTheDialogSaysSo()
{
    AnnouncementDialog dialog(nullptr, Limit);
    dialog.show();
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("LabelMicrophone"))->text(),
             QStringLiteral("لا يوجد ميكروفون في هذا الجهاز."));
    // The record button stays enabled with no microphone, so that pressing it can explain what to
    // do. The recorder must remain idle.
    button(&dialog, "CommandRecord")->click();
    QCOMPARE(dialog.recorder().state(), State::Idle);
    QVERIFY(
        dialog.findChild<QLabel*>(QStringLiteral("LabelRecordNotes"))->text().contains(QStringLiteral("صل ميكروفونا")));
    QCOMPARE(enabledButtons(&dialog), (QStringList { "CommandRecord", "CommandClose" }));
}

QTEST_MAIN(tst_AnnouncementDialog)
#include "tst_AnnouncementDialog.moc"
