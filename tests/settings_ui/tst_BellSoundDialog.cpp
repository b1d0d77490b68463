/*
 * Tests the dialog that chooses the sound of one bell, from its menu action in the day's grid to
 * the choice stored in the timetable. The fixture holds two Saturday bells, and openForSecondRow()
 * opens the dialog on the second, whose sequence number is 2. Tests put the wave files they need
 * in the school's sound folder, choose a kind and a file, and press save or play. Results are read
 * from BellSoundStore, from the boxes recorded by MessageBox, and for playing from a recording of
 * what is really heard.
 */
#include "SettingsWindowFixture.h"
#include "engine/BellService.h"
#include "engine/SchoolSounds.h"
#include "schedule/BellSoundStore.h"
#include "schedule/Connection.h"
#include "schedule/ScheduleStore.h"
#include "settings_ui/BellSoundDialog.h"
#include "settings_ui/DataGrid.h"
#include "settings_ui/Form1.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"
#include "tests/support/SoundRecorder.h"
#include "tests/support/TestWave.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {
QPushButton* button(QWidget* window, const char* name)
{
    return window->findChild<QPushButton*>(QLatin1String(name));
}

using Kind = BellSoundStore::Kind;
} // namespace

// The sound of one bell chosen from the settings window, in edit mode on a day.
class tst_BellSoundDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void theActionWaitsForEditModeOnADay();
    void aFileChosenForTheCurrentRowIsStored();
    void withNoFilesInTheFolderNothingIsStored();
    void playIsHeardUntilStopped();
    void theLengthOfTheChosenFileIsShown();
    void aFileThatWouldPassTheNextBellIsStoredOnlyWhenMeant_data();
    void aFileThatWouldPassTheNextBellIsStoredOnlyWhenMeant();

private:
    // In edit mode on Saturday, with the grid's second row current, the dialog opened.
    BellSoundDialog* openForSecondRow(Form1* form);

    // Made in init() and deleted in cleanup(). Tests may still add rows and files to it before
    // they call start().
    SettingsWindowFixture* m_fixture = nullptr;
};

void tst_BellSoundDialog::init()
{
    m_fixture = new SettingsWindowFixture;
    m_fixture->writeSettings();
    m_fixture->setRow(QStringLiteral("sabt"), 1, QStringLiteral("07:00:00"), QStringLiteral("الطابور"));
    // The second bell is the last of the day here, so no next bell can be run over. The test about
    // the next bell adds a third row itself.
    m_fixture->setRow(QStringLiteral("sabt"), 2, QStringLiteral("07:30:00"), QStringLiteral("الحصة الأولى"));
}

void tst_BellSoundDialog::cleanup()
{
    delete m_fixture;
}

BellSoundDialog* tst_BellSoundDialog::openForSecondRow(Form1* form)
{
    button(form, "Com44")->click();
    DataGrid* saturday = form->Datd(SettingsWindowFixture::SaturdaySlot);
    // Row index 1 is sequence number 2, the number under which tests look the choice up. The
    // dialog works on the grid's current row, so this must come before the action is triggered.
    saturday->view()->setCurrentIndex(saturday->view()->model()->index(1, 2));
    form->findChild<QAction*>(QStringLiteral("ActionBellSound%1").arg(SettingsWindowFixture::SaturdaySlot))->trigger();
    return form->findChild<BellSoundDialog*>(QStringLiteral("BellSoundDialog"));
}

// Com44 switches edit mode on and off, and the action must follow it both ways. It is looked up by
// the day's slot number, as the grids' actions differ in that number.
void tst_BellSoundDialog::theActionWaitsForEditModeOnADay()
{
    Form1* form = m_fixture->start();
    QVERIFY(form);
    auto* sound
        = form->findChild<QAction*>(QStringLiteral("ActionBellSound%1").arg(SettingsWindowFixture::SaturdaySlot));
    QVERIFY(sound);
    // In the menu of the grid's rows.
    QVERIFY(form->Datd(SettingsWindowFixture::SaturdaySlot)->view()->actions().contains(sound));
    QVERIFY(!sound->isEnabled());
    button(form, "Com44")->click();
    QVERIFY(sound->isEnabled());
    button(form, "Com44")->click();
    QVERIFY(!sound->isEnabled());
}

void tst_BellSoundDialog::aFileChosenForTheCurrentRowIsStored()
{
    QVERIFY(QDir().mkpath(SchoolSounds::folder()));
    QVERIFY(writeTestWave(SchoolSounds::pathOf(QStringLiteral("anthem.wav")), 0.5));
    QVERIFY(writeTestWave(SchoolSounds::pathOf(QStringLiteral("period.wav")), 0.5));
    Form1* form = m_fixture->start();
    BellSoundDialog* dialog = openForSecondRow(form);
    QVERIFY(dialog && dialog->isVisible());
    auto* file = dialog->findChild<QComboBox*>(QStringLiteral("ComboFile"));
    QCOMPARE(BellSoundDialog::schoolFiles(), (QStringList { "anthem.wav", "period.wav" }));
    // The bell as always, until another sound is chosen.
    QVERIFY(!file->isEnabled());

    auto* kind = dialog->findChild<QComboBox*>(QStringLiteral("ComboKind"));
    // The entry is found by the kind it carries, not by its position, so the order of the combo
    // box may change without breaking the test.
    kind->setCurrentIndex(kind->findData(int(Kind::BellThenFile)));
    QVERIFY(file->isEnabled());
    file->setCurrentText(QStringLiteral("period.wav"));
    button(dialog, "CommandSave")->click();
    QVERIFY(!dialog->isVisible());

    const BellSoundStore store(*ScheduleStore::ScheduleConnection);
    const BellSoundStore::Choice expected { Kind::BellThenFile, QStringLiteral("period.wav") };
    QCOMPARE(store.choice(BellTable::day(SettingsWindowFixture::SaturdaySlot), 2), expected);
    // One choice in the whole day: the first bell must not have been given a sound along with the
    // second.
    QCOMPARE(store.choices(BellTable::day(SettingsWindowFixture::SaturdaySlot)).size(), 1);

    // Opened again, the dialog shows what is stored.
    dialog = openForSecondRow(form);
    QVERIFY(dialog);
    QCOMPARE(dialog->choice(), expected);
}

// No test file is written here, so a kind that needs a file has nothing to offer. Play must be
// disabled, and save must explain itself in one box and leave the dialog open with nothing stored.
void tst_BellSoundDialog::withNoFilesInTheFolderNothingIsStored()
{
    Form1* form = m_fixture->start();
    BellSoundDialog* dialog = openForSecondRow(form);
    QVERIFY(dialog);
    auto* kind = dialog->findChild<QComboBox*>(QStringLiteral("ComboKind"));
    kind->setCurrentIndex(kind->findData(int(Kind::File)));
    QVERIFY(!button(dialog, "CommandPlay")->isEnabled());
    // Boxes are counted from here, so one shown while the window opened would not disturb the
    // check.
    const int boxes = int(MessageBox::shown().size());
    button(dialog, "CommandSave")->click();

    QCOMPARE(int(MessageBox::shown().size()), boxes + 1);
    QVERIFY(MessageBox::shown().last().text.startsWith(QStringLiteral("لا ملفات في مجلد أصوات المدرسة")));
    QVERIFY(dialog->isVisible());
    QVERIFY(!BellSoundStore(*ScheduleStore::ScheduleConnection).stored());
}

void tst_BellSoundDialog::playIsHeardUntilStopped()
{
    QVERIFY(QDir().mkpath(SchoolSounds::folder()));
    // Five seconds leave time to hear the start and press stop while the file is still playing.
    // With a short file the silence checked below could simply be its end.
    QVERIFY(writeTestWave(SchoolSounds::pathOf(QStringLiteral("anthem.wav")), 5.0));
    Form1* form = m_fixture->start();
    BellSoundDialog* dialog = openForSecondRow(form);
    QVERIFY(dialog);
    auto* kind = dialog->findChild<QComboBox*>(QStringLiteral("ComboKind"));
    kind->setCurrentIndex(kind->findData(int(Kind::File)));
    SoundRecorder recorder;
    QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
    // The sound server's answers come from another process.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.samples() > 0, 10000);
    QPushButton* play = button(dialog, "CommandPlay");

    play->click();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.soundFrom(0), 10000);
    // The second click on the same button stops the sound.
    play->click();
    const qsizetype stopped = recorder.samples();
    constexpr qsizetype Fifth = SoundRecorder::SampleRate / 5;
    // Waits for more than two fifths of a second after the stop and then asks for silence in the
    // last fifth. What was already on its way to the sound server may therefore still be heard in
    // the first fifth.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.samples() > stopped + 2 * Fifth, 10000);
    QVERIFY(recorder.silentAtEnd(Fifth));
    // Hearing a file stores nothing.
    QVERIFY(!BellSoundStore(*ScheduleStore::ScheduleConnection).stored());
}

void tst_BellSoundDialog::theLengthOfTheChosenFileIsShown()
{
    QVERIFY(QDir().mkpath(SchoolSounds::folder()));
    QVERIFY(writeTestWave(SchoolSounds::pathOf(QStringLiteral("anthem.wav")), 105.0));
    QFile broken(SchoolSounds::pathOf(QStringLiteral("broken.wav")));
    // The file has the right extension and is not empty, but holds no sound, so its length cannot
    // be read.
    QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("not a sound") > 0);
    broken.close();
    // The second bell's file is gone from the folder.
    {
        // Written before the window starts, through a connection that ends with this block, so the
        // dialog finds the choice already stored. setChoice() returns a text that is empty when it
        // succeeded.
        Connection connection;
        connection.Open(Connection::connectionTextFor(m_fixture->machine.databaseFile(), QStringLiteral(";")));
        QVERIFY(BellSoundStore(connection)
                    .setChoice(BellTable::day(SettingsWindowFixture::SaturdaySlot), 2,
                               { Kind::File, QStringLiteral("gone.wav") })
                    .isEmpty());
    }
    Form1* form = m_fixture->start();
    BellSoundDialog* dialog = openForSecondRow(form);
    QVERIFY(dialog);
    auto* file = dialog->findChild<QComboBox*>(QStringLiteral("ComboFile"));
    auto* length = dialog->findChild<QLabel*>(QStringLiteral("LabelFileLength"));
    QVERIFY(length);
    // The stored file is missing from the folder, and the dialog has to say so instead of showing
    // a length.
    QCOMPARE(length->text(), BellSoundDialog::missingText());

    // The label follows the choice of file.
    file->setCurrentText(QStringLiteral("anthem.wav"));
    // 105 seconds are one minute and 45 seconds.
    QCOMPARE(length->text(), QStringLiteral("المدة: 1:45"));
    file->setCurrentText(QStringLiteral("broken.wav"));
    // A length of -1 stands for a file that could not be read. Going back to the good file
    // afterwards shows that the message does not stick.
    QCOMPARE(length->text(), BellSoundDialog::lengthText(-1));
    QVERIFY(length->text().contains(QStringLiteral("تعذرت قراءة")));
    file->setCurrentText(QStringLiteral("anthem.wav"));
    QCOMPARE(length->text(), QStringLiteral("المدة: 1:45"));
}

void tst_BellSoundDialog::aFileThatWouldPassTheNextBellIsStoredOnlyWhenMeant_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("seconds");
    // The answer queued for the question; NoButton when none is asked.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("stored");

    const int file = int(Kind::File);
    const int both = int(Kind::BellThenFile);
    // The bell at 07:30:00 has 60 seconds until the one at 07:31:00. A file of 50 seconds fits and
    // one of 65 does not.
    QTest::newRow("a file that ends before the next bell is stored without a question")
        << file << 50.0 << int(QMessageBox::NoButton) << true;
    QTest::newRow("a file that runs over the next bell, answered No, is not stored and the dialog stays")
        << file << 65.0 << int(QMessageBox::No) << false;
    QTest::newRow("a file that runs over the next bell, answered Yes, is stored")
        << file << 65.0 << int(QMessageBox::Yes) << true;
    // The file alone would fit with its 55 seconds; 8.3 seconds of rings before it make 63.3,
    // which is past the next bell.
    QTest::newRow("the rings before a file that push it over the next bell are counted")
        << both << 55.0 << int(QMessageBox::No) << false;
}

void tst_BellSoundDialog::aFileThatWouldPassTheNextBellIsStoredOnlyWhenMeant()
{
    QFETCH(int, kind);
    QFETCH(double, seconds);
    QFETCH(int, answer);
    QFETCH(bool, stored);

    // The next bell a minute after the second: the stored rings (3 of 21 ticks, gaps of 51) last
    // 8.3 s.
    m_fixture->setRow(QStringLiteral("sabt"), 3, QStringLiteral("07:31:00"), QStringLiteral("الحصة الثانية"));
    QVERIFY(QDir().mkpath(SchoolSounds::folder()));
    QVERIFY(writeTestWave(SchoolSounds::pathOf(QStringLiteral("anthem.wav")), seconds));
    Form1* form = m_fixture->start();
    BellSoundDialog* dialog = openForSecondRow(form);
    QVERIFY(dialog);
    auto* kindBox = dialog->findChild<QComboBox*>(QStringLiteral("ComboKind"));
    kindBox->setCurrentIndex(kindBox->findData(kind));
    const qsizetype boxes = MessageBox::shown().size();
    // In the row without a question nothing is queued, and the count of boxes below shows that
    // none was asked.
    if (answer != QMessageBox::NoButton)
        MessageBox::queueAnswer(QMessageBox::StandardButton(answer));
    button(dialog, "CommandSave")->click();

    if (answer == QMessageBox::NoButton) {
        QCOMPARE(MessageBox::shown().size(), boxes);
    } else {
        QCOMPARE(MessageBox::shown().size(), boxes + 1);
        const MessageBox::Request& asked = MessageBox::shown().last();
        QVERIFY(asked.buttons == (QMessageBox::Yes | QMessageBox::No));
        QCOMPARE(asked.defaultButton, QMessageBox::No);
        // The next bell's time and message, and how long the file lasts.
        QVERIFY2(asked.text.contains(QStringLiteral("07:31 «الحصة الثانية»")), qPrintable(asked.text));
        // The length named is that of the file alone: in the row with rings before it, 55 seconds
        // and not 63.3.
        QVERIFY2(asked.text.contains(BellService::durationText(qint64(seconds * 1000))), qPrintable(asked.text));
        // The words say that the next bell is missed and does not ring, which is what the user
        // agrees to with Yes.
        QVERIFY2(asked.text.contains(QStringLiteral("فيفوت ولا يقرع")), qPrintable(asked.text));
    }
    QCOMPARE(dialog->isVisible(), !stored);
    const BellSoundStore::Choice kept = BellSoundStore(*ScheduleStore::ScheduleConnection)
                                            .choice(BellTable::day(SettingsWindowFixture::SaturdaySlot), 2);
    // When nothing was stored, the store must give back a default choice, the same as for a bell
    // that was never given a sound.
    const BellSoundStore::Choice expected
        = stored ? BellSoundStore::Choice { Kind(kind), QStringLiteral("anthem.wav") } : BellSoundStore::Choice {};
    QCOMPARE(kept, expected);
}

QTEST_MAIN(tst_BellSoundDialog)
#include "tst_BellSoundDialog.moc"
