#include "SettingsWindowFixture.h"
#include "runtime/SettingsLinkTest.h"
#include "settings_ui/Form1.h"
#include "startup/AutostartFolder.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"
#include "startup/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {
template<typename T> T* child(QWidget* window, const QString& name)
{
    auto* widget = window->findChild<T*>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

QString setting(const QByteArray& settings, const char* name)
{
    const QByteArray prefix = QByteArray("\"") + name + "\"=";
    for (const QByteArray& line : settings.split('\n')) {
        if (line.startsWith(prefix))
            return QString::fromUtf8(line.mid(prefix.size()));
    }
    return QStringLiteral("absent");
}

const QString OtherCopy = QStringLiteral("/opt/old copy/zorvat");
} // namespace

class tst_OptionsPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstRunShowsTheDefaults();
    void loadingWritesNothingAndAsksNothing();
    void autostartOption_data();
    void autostartOption();
    void startWindowOptionIsStoredAtOnce();
    void pickingCom2StoresTheTextTwo();
    void keyFilter_data();
    void keyFilter();
    void applyStoresTheTextsEmptyIncluded();
    void pastedTextIsStoredAsTheBoxHoldsIt();
    void portTestButtonReportsTheLink();
    void speakerChoicesAreStoredAtOnce();

private:
    SettingsWindowFixture* m_fixture = nullptr;
};

void tst_OptionsPanel::init()
{
    m_fixture = new SettingsWindowFixture;
}

void tst_OptionsPanel::cleanup()
{
    delete m_fixture;
}

void tst_OptionsPanel::firstRunShowsTheDefaults()
{
    Form1* form = m_fixture->start();
    QVERIFY(form);
    QVERIFY(child<QRadioButton>(form, "Option10")->isChecked());
    QVERIFY(child<QRadioButton>(form, "Option21")->isChecked());
    QCOMPARE(child<QComboBox>(form, "Combo1")->currentText(), QStringLiteral("COM1"));
    QCOMPARE(child<QLineEdit>(form, "tim1edit")->text(), QStringLiteral("3"));
    QCOMPARE(child<QLineEdit>(form, "tim2edit")->text(), QStringLiteral("20"));
    QCOMPARE(child<QLineEdit>(form, "tim3edit")->text(), QStringLiteral("50"));
    QVERIFY(!child<QPushButton>(form, "Comw33")->isEnabled());
    QCOMPARE(child<QComboBox>(form, "Combo2")->currentText(), QStringLiteral("اختر اليوم الذي تريد عرضة"));
    QCOMPARE(
        child<QLabel>(form, "Label3")->text(),
        QStringLiteral("  ملاحظة :الزمن مقدر بعشرة اجزاء من الثانية اي اذا وضعت  الرقم 10 فهذا يساوي ثانية واحدة ,اما "
                       "اذا وضعت 25 فهذا يساوي ثانيتان ونصف الثانية وهكذا."));
    QCOMPARE(child<QGroupBox>(form, "Frame1")->toolTip(), QStringLiteral("لا تنسى الضغط على تطبيق بعد تغير الأعدادات"));
    QCOMPARE(child<QGroupBox>(form, "Frame4")->toolTip(), QStringLiteral("اغلب الأجهزة تحتوي على COM1 , COM2"));
    QCOMPARE((QStringList { Settings::RingCount, Settings::RingLength, Settings::RingGap, Settings::PortNumber }),
             (QStringList { "3", "20", "50", "1" }));
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_OptionsPanel::loadingWritesNothingAndAsksNothing()
{
    // Started with star1 "True" the timer window opens first; the settings window comes after.
    m_fixture->writeSettings("True");
    QString problem;
    QVERIFY(AutostartFolder::write(QStringLiteral("zorvat"), OtherCopy, &problem));
    QVERIFY(m_fixture->start() == nullptr);
    MessageBox::clearShown();
    const QByteArray before = m_fixture->settingsText();

    Form1* form = m_fixture->reopen();
    QVERIFY(form);
    QVERIFY(child<QRadioButton>(form, "Option11")->isChecked());
    QVERIFY(child<QRadioButton>(form, "Option20")->isChecked());
    QCOMPARE(m_fixture->settingsText(), before);
    QCOMPARE(AutostartFolder::read(QStringLiteral("zorvat")).value_or(QString()), OtherCopy);
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_OptionsPanel::autostartOption_data()
{
    QTest::addColumn<QString>("entry"); // "absent", "this" (the program's path) or another path
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("entryAfter");

    const QString add = QStringLiteral("هل تريد   تشغيل البرنامج عند تشغيل الوندز");
    const QString remove = QStringLiteral("هل تريد الغاء تشغيل البرنامج عند تشغيل الوندز");
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    QTest::newRow("yes while the entry is this program asks nothing") << "this"
                                                                      << "Option10" << yes << ""
                                                                      << "this";
    QTest::newRow("yes without an entry asks, and Yes writes it") << "absent"
                                                                  << "Option10" << yes << add << "this";
    QTest::newRow("yes without an entry asks, and No leaves it absent") << "absent"
                                                                        << "Option10" << no << add << "absent";
    QTest::newRow("yes over another copy's entry asks, and Yes replaces it")
        << OtherCopy << "Option10" << yes << add << "this";
    QTest::newRow("no while the entry is this program asks, and Yes removes it")
        << "this"
        << "Option11" << yes << remove << "absent";
    QTest::newRow("no while the entry is this program asks, and No keeps it") << "this"
                                                                              << "Option11" << no << remove << "this";
    QTest::newRow("no over another copy's entry asks nothing and leaves it")
        << OtherCopy << "Option11" << yes << "" << OtherCopy;
    QTest::newRow("no without an entry asks nothing") << "absent"
                                                      << "Option11" << yes << ""
                                                      << "absent";
}

void tst_OptionsPanel::autostartOption()
{
    QFETCH(QString, entry);
    QFETCH(QString, clicked);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QString, entryAfter);

    m_fixture->writeSettings();
    Form1* form = m_fixture->start();
    const QString exePath = Module1::ExePath;
    const auto resolve = [&](const QString& text) { return text == QLatin1String("this") ? exePath : text; };
    QString problem;
    if (entry != QLatin1String("absent"))
        QVERIFY(AutostartFolder::write(QStringLiteral("zorvat"), resolve(entry), &problem));
    MessageBox::queueAnswer(static_cast<QMessageBox::StandardButton>(answer));

    auto* option = child<QRadioButton>(form, clicked);
    option->click();

    if (question.isEmpty()) {
        QVERIFY(MessageBox::shown().isEmpty());
    } else {
        QCOMPARE(MessageBox::shown().size(), 1);
        const MessageBox::Request box = MessageBox::shown().first();
        QCOMPARE(box.text, question);
        QCOMPARE(box.title, QStringLiteral("استفسار"));
        QCOMPARE(box.icon, MessageBox::Icon::Question);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.reading, MessageBox::Reading::RightToLeft);
    }
    const std::optional<QString> stored = AutostartFolder::read(QStringLiteral("zorvat"));
    QCOMPARE(stored.value_or(QStringLiteral("absent")), resolve(entryAfter));
    // Whatever was stored, the button the user clicked stays selected.
    QVERIFY(option->isChecked());
}

void tst_OptionsPanel::startWindowOptionIsStoredAtOnce()
{
    m_fixture->writeSettings();
    Form1* form = m_fixture->start();
    child<QRadioButton>(form, "Option20")->click();
    QCOMPARE(setting(m_fixture->settingsText(), "star1"), QStringLiteral("\"True\""));
    child<QRadioButton>(form, "Option21")->click();
    QCOMPARE(setting(m_fixture->settingsText(), "star1"), QStringLiteral("\"False\""));
    QVERIFY(MessageBox::shown().isEmpty());
}

void tst_OptionsPanel::pickingCom2StoresTheTextTwo()
{
    m_fixture->writeSettings();
    Form1* form = m_fixture->start();
    auto* ports = child<QComboBox>(form, "Combo1");
    // Typing a port name is not a pick: nothing is stored.
    ports->setEditText(QStringLiteral("COM2"));
    QCOMPARE(setting(m_fixture->settingsText(), "comm"), QStringLiteral("\"1\""));

    QTest::keyClick(ports, Qt::Key_Down);
    QCOMPARE(ports->currentText(), QStringLiteral("COM2"));
    QCOMPARE(setting(m_fixture->settingsText(), "comm"), QStringLiteral("\"2\""));
    QCOMPARE(Settings::PortNumber, QStringLiteral("2"));
    QVERIFY(!child<QPushButton>(form, "Comw33")->isEnabled());
}

void tst_OptionsPanel::keyFilter_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("key"); // one character, or "BS" for Backspace
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<bool>("focusOnApply");

    QTest::newRow("a digit goes into the count box") << "tim1edit"
                                                     << "" << false << "5"
                                                     << "5" << false;
    QTest::newRow("the count box takes a second digit") << "tim1edit"
                                                        << "1" << false << "2"
                                                        << "12" << false;
    QTest::newRow("a third digit in the count box is refused and Apply gets the focus") << "tim1edit"
                                                                                        << "12" << false << "3"
                                                                                        << "12" << true;
    QTest::newRow("the length box takes a third digit") << "tim2edit"
                                                        << "12" << false << "3"
                                                        << "123" << false;
    QTest::newRow("a fourth digit in the gap box is refused and Apply gets the focus") << "tim3edit"
                                                                                       << "999" << false << "1"
                                                                                       << "999" << true;
    QTest::newRow("a letter is refused") << "tim2edit"
                                         << "20" << false << "a"
                                         << "20" << false;
    QTest::newRow("a letter in a full box is refused and Apply gets the focus") << "tim1edit"
                                                                                << "12" << false << "x"
                                                                                << "12" << true;
    QTest::newRow("a letter over the whole text empties the box") << "tim2edit"
                                                                  << "20" << true << "x"
                                                                  << "" << false;
    QTest::newRow("a digit over the whole text replaces it") << "tim3edit"
                                                             << "999" << true << "7"
                                                             << "7" << false;
    QTest::newRow("Backspace deletes the last digit") << "tim3edit"
                                                      << "50" << false << "BS"
                                                      << "5" << false;
    QTest::newRow("Backspace works in a full box") << "tim1edit"
                                                   << "12" << false << "BS"
                                                   << "1" << false;
    QTest::newRow("an Arabic-Indic digit goes in as the digit") << "tim2edit"
                                                                << "2" << false << "٥"
                                                                << "25" << false;
}

void tst_OptionsPanel::keyFilter()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(bool, selectAll);
    QFETCH(QString, key);
    QFETCH(QString, textAfter);
    QFETCH(bool, focusOnApply);

    m_fixture->writeSettings();
    Form1* form = m_fixture->start();
    auto* edit = child<QLineEdit>(form, box);
    auto* apply = child<QPushButton>(form, "Comw33");
    edit->setText(text);
    QVERIFY(!apply->isEnabled());
    edit->setFocus();
    if (selectAll)
        edit->selectAll();

    if (key == QLatin1String("BS"))
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        SettingsWindowFixture::typeText(edit, key);

    QCOMPARE(edit->text(), textAfter);
    QVERIFY(apply->isEnabled());
    QCOMPARE(form->focusWidget() == apply, focusOnApply);
    // Typing stores nothing until Apply.
    QCOMPARE(setting(m_fixture->settingsText(), "adad"), QStringLiteral("\"3\""));
}

void tst_OptionsPanel::applyStoresTheTextsEmptyIncluded()
{
    m_fixture->writeSettings();
    Form1* form = m_fixture->start();
    auto* count = child<QLineEdit>(form, "tim1edit");
    auto* length = child<QLineEdit>(form, "tim2edit");
    auto* gap = child<QLineEdit>(form, "tim3edit");
    count->setCursorPosition(1);
    QTest::keyClick(count, Qt::Key_Backspace);
    SettingsWindowFixture::typeText(count, "5");
    length->setCursorPosition(2);
    QTest::keyClick(length, Qt::Key_Backspace);
    QTest::keyClick(length, Qt::Key_Backspace);
    gap->setCursorPosition(2);
    SettingsWindowFixture::typeText(gap, "0");

    child<QPushButton>(form, "Comw33")->click();
    const QByteArray settings = m_fixture->settingsText();
    QCOMPARE(setting(settings, "adad"), QStringLiteral("\"5\""));
    QCOMPARE(setting(settings, "modh"), QStringLiteral("\"\""));
    QCOMPARE(setting(settings, "ftrh"), QStringLiteral("\"500\""));
    QCOMPARE((QStringList { Settings::RingCount, Settings::RingLength, Settings::RingGap }),
             (QStringList { "5", "", "500" }));
    QVERIFY(!child<QPushButton>(form, "Comw33")->isEnabled());
}

void tst_OptionsPanel::pastedTextIsStoredAsTheBoxHoldsIt()
{
    m_fixture->writeSettings();
    Form1* form = m_fixture->start();
    auto* count = child<QLineEdit>(form, "tim1edit");
    QApplication::clipboard()->setText(QStringLiteral("4a21"));
    count->selectAll();
    count->paste();
    QCOMPARE(count->text(), QStringLiteral("4a21"));
    auto* apply = child<QPushButton>(form, "Comw33");
    QVERIFY(apply->isEnabled());
    apply->click();
    QCOMPARE(setting(m_fixture->settingsText(), "adad"), QStringLiteral("\"4a21\""));
}

void tst_OptionsPanel::portTestButtonReportsTheLink()
{
    m_fixture->writeSettings();
    Form1* form = m_fixture->start();
    child<QPushButton>(form, "Command2")->click();
    QCoreApplication::processEvents();
    m_fixture->timeline.advance(SettingsLinkTest::WaitMilliseconds);
    QCoreApplication::processEvents();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().text, SettingsLinkTest::SuccessText);
    QCOMPARE(MessageBox::shown().first().title, SettingsLinkTest::SuccessTitle);
}

void tst_OptionsPanel::speakerChoicesAreStoredAtOnce()
{
    m_fixture->writeSettings();
    Form1* form = m_fixture->start();
    auto* speakersToo = child<QCheckBox>(form, "SpeakersToo");
    auto* file = child<QLineEdit>(form, "SoundFileEdit");
    // An older store has neither value: off, and the built-in bell.
    QVERIFY(!speakersToo->isChecked());
    QVERIFY(file->text().isEmpty());
    QCOMPARE(setting(m_fixture->settingsText(), "SpeakersToo"), QStringLiteral("absent"));

    speakersToo->click();
    QCOMPARE(setting(m_fixture->settingsText(), "SpeakersToo"), QStringLiteral("\"True\""));
    file->setFocus();
    SettingsWindowFixture::typeText(file, QStringLiteral("/srv/bell.ogg"));
    QTest::keyClick(file, Qt::Key_Return);
    QCOMPARE(setting(m_fixture->settingsText(), "SoundFile"), QStringLiteral("\"/srv/bell.ogg\""));

    form = m_fixture->reopen();
    QVERIFY(child<QCheckBox>(form, "SpeakersToo")->isChecked());
    QCOMPARE(child<QLineEdit>(form, "SoundFileEdit")->text(), QStringLiteral("/srv/bell.ogg"));
    child<QPushButton>(form, "BuiltInSoundButton")->click();
    QCOMPARE(setting(m_fixture->settingsText(), "SoundFile"), QStringLiteral("\"\""));
    child<QCheckBox>(form, "SpeakersToo")->click();
    QCOMPARE(setting(m_fixture->settingsText(), "SpeakersToo"), QStringLiteral("\"False\""));
    QVERIFY(MessageBox::shown().isEmpty());
}

QTEST_MAIN(tst_OptionsPanel)
#include "tst_OptionsPanel.moc"
