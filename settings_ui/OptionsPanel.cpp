/*
 * Builds the options tab and ties its controls to stored settings. strrr() fills the controls from
 * the store; after that a user's click, pick or edit is written back at once, or, for the three
 * ring values, when the apply button is pressed. The handlers that write hang on signals that
 * strrr() does not set off by filling the controls, so loading the panel stores nothing. Several
 * of them also leave the store alone until Module1::SettingsLoaded is true. Settings::PortNumber
 * and the ring copies are kept in step with the store here.
 */
#include "settings_ui/OptionsPanel.h"

#include "schedule/HijriCalendar.h"
#include "schedule/Weekend.h"
#include "settings/BidiText.h"
#include "settings/Settings.h"
#include "settings_ui/AutostartChoice.h"
#include "settings_ui/ListChooser.h"
#include "settings_ui/RingKeyFilter.h"
#include "startup/Controls.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

const QString OptionsPanel::ChooserText = QStringLiteral("اختر اليوم الذي تريد عرضة");

namespace {
const QString ApplyHint = QStringLiteral("لا تنسى الضغط على تطبيق بعد تغير الأعدادات");

// Radio buttons with the same parent exclude each other, so each yes/no pair needs a frame of its
// own as parent; in one common frame, answering one question would clear the answer to the other.
QRadioButton* makeOption(const QString& name, const QString& text, QWidget* parent)
{
    auto* option = new QRadioButton(text, parent);
    option->setObjectName(name);
    return option;
}

// The most characters a box holds before a typed one is let in.
int limitOf(const QObject* box)
{
    return box->objectName() == QLatin1String("tim1edit") ? 1 : 2;
}
} // namespace

OptionsPanel::OptionsPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("OptionsPanel"));
    buildControls();
}

// Called once, from the constructor. The settings shown here are only starting values, which
// strrr() replaces with the stored ones. The frames are put into the tab's layout at the end, so
// the order there, not the order of creation, decides which is on top.
void OptionsPanel::buildControls()
{
    // Autostart.
    m_frame2 = new QGroupBox(this);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    m_option1[0] = makeOption(QStringLiteral("Option10"), QStringLiteral("نعم"), m_frame2);
    m_option1[1] = makeOption(QStringLiteral("Option11"), QStringLiteral("لا"), m_frame2);
    m_option1[0]->setChecked(true);
    auto* frame2Layout = new QHBoxLayout(m_frame2);
    frame2Layout->addWidget(Controls::label(
        QStringLiteral("Label4"), QStringLiteral("هل تريد تشغيل البرنامج عند تشغل جهاز الكمبيوتر"), m_frame2));
    frame2Layout->addStretch();
    frame2Layout->addWidget(m_option1[0]);
    frame2Layout->addWidget(m_option1[1]);

    // Start window.
    m_frame3 = new QGroupBox(this);
    m_frame3->setObjectName(QStringLiteral("Frame3"));
    m_option2[0] = makeOption(QStringLiteral("Option20"), QStringLiteral("نعم"), m_frame3);
    m_option2[1] = makeOption(QStringLiteral("Option21"), QStringLiteral("لا"), m_frame3);
    auto* frame3Layout = new QHBoxLayout(m_frame3);
    frame3Layout->addWidget(Controls::label(QStringLiteral("Label40"),
                                            QStringLiteral("هل تريد اظهارنافذة المؤقت عند تشغيل البرنامج"), m_frame3));
    frame3Layout->addStretch();
    frame3Layout->addWidget(m_option2[0]);
    frame3Layout->addWidget(m_option2[1]);

    // clicked() is not sent by setChecked(), while toggled() would be, and strrr() would then
    // write to the store while loading from it. Index 0 is yes and 1 is no in both pairs; the
    // handlers rely on that.
    for (int i = 0; i < 2; ++i) {
        connect(m_option1[i], &QRadioButton::clicked, this,
                [this, i] { Module1::Guarded([this, i] { Option1Click(i); }); });
        connect(m_option2[i], &QRadioButton::clicked, this,
                [this, i] { Module1::Guarded([this, i] { Option2Click(i); }); });
    }

    // Port and its test.
    m_frame4 = new QGroupBox(QStringLiteral("اختيار المنفذ الذي تم توصيل الجهاز الية"), this);
    m_frame4->setObjectName(QStringLiteral("Frame4"));
    m_frame4->setToolTip(BidiText::isolated(QStringLiteral("اغلب الأجهزة تحتوي على COM1 , COM2")));
    // Picking a port stores it at once, with the arrow keys too; a typed name stores nothing.
    m_combo1 = new ListChooser(ListChooser::ArrowKeys::Pick, m_frame4);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->addItems({ QStringLiteral("COM1"), QStringLiteral("COM2") });
    m_combo1->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    connect(m_combo1, &ListChooser::picked, this,
            [this](int index) { Module1::Guarded([this, index] { Combo1Click(index); }); });
    connect(m_combo1, &ListChooser::typingEnded, this, &OptionsPanel::showStoredPort);
    m_command2 = new QPushButton(QStringLiteral("اختبار المنفذ"), m_frame4);
    m_command2->setObjectName(QStringLiteral("Command2"));
    // The test tries the stored port: the box says which, whatever was typed into it. Connected
    // before the settings window starts the test on the same click.
    connect(m_command2, &QPushButton::clicked, this, &OptionsPanel::showStoredPort);
    auto* frame4Layout = new QHBoxLayout(m_frame4);
    frame4Layout->addWidget(m_combo1, 1);
    frame4Layout->addWidget(m_command2);

    // Day preview chooser.
    m_frame5 = new QGroupBox(QStringLiteral("معاينة ترتيب الأوقات والحصص"), this);
    m_frame5->setObjectName(QStringLiteral("Frame5"));
    // The preview is modal: the arrow keys only move through the days, Enter or a click opens one.
    m_combo2 = new ListChooser(ListChooser::ArrowKeys::Move, m_frame5);
    m_combo2->setObjectName(QStringLiteral("Combo2"));
    m_combo2->setEditText(ChooserText);
    auto* frame5Layout = new QHBoxLayout(m_frame5);
    frame5Layout->addWidget(m_combo2);

    // Ring parameters.
    m_frame1 = new QGroupBox(QStringLiteral("اعداد الفترات التشغيلية"), this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setToolTip(ApplyHint);
    struct BoxSpec
    {
        QLineEdit** box;
        const char* name;
        const char* label;
        QString caption;
        QString tooltip;
        QString text;
    };
    // The two times count tenths of a second, as the note below the boxes tells the user. The
    // starting texts 3, 20 and 50 thus stand for three rings of 2 seconds with 5 seconds between
    // them: 3 x 2 + 2 x 5 = 16 seconds in all.
    const BoxSpec boxes[] = {
        { &m_tim1edit, "tim1edit", "Law0", QStringLiteral("عدد مرات التشغيل"),
          QStringLiteral("تضع هنا كم من المرات تريد الجرس ان يرن"), QStringLiteral("3") },
        { &m_tim2edit, "tim2edit", "Law1", QStringLiteral("مدة التشغيلة الواحدة(زمن)"),
          QStringLiteral("تضع هنا مدة تشغيل الجرس انظر الملاحظة اسفل النافذة"), QStringLiteral("20") },
        { &m_tim3edit, "tim3edit", "Law2", QStringLiteral("الفترة بين كل تشغيلة واخرى(زمن)"),
          QStringLiteral("تضع هنا الفترة الزمنيةبين رنات الجرس  انظر الملاحظة اسفل النافذة"), QStringLiteral("50") },
    };
    auto* grid = new QGridLayout;
    int row = 0;
    for (const BoxSpec& spec : boxes) {
        auto* box = new QLineEdit(spec.text, m_frame1);
        box->setObjectName(QLatin1String(spec.name));
        box->setToolTip(spec.tooltip);
        box->setFixedWidth(70);
        box->setAlignment(Qt::AlignCenter);
        box->installEventFilter(this);
        // Text that arrives without typing (a paste) is kept as it comes but may still be applied.
        connect(box, &QLineEdit::textEdited, this, [this] { m_comw33->setEnabled(true); });
        *spec.box = box;
        grid->addWidget(Controls::label(QLatin1String(spec.label), spec.caption, m_frame1), row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    }
    grid->setColumnStretch(2, 1);
    m_comw33 = new QPushButton(QStringLiteral("تطبيق"), m_frame1);
    m_comw33->setObjectName(QStringLiteral("Comw33"));
    m_comw33->setToolTip(ApplyHint);
    m_comw33->setEnabled(false);
    connect(m_comw33, &QPushButton::clicked, this, [this] { Module1::Guarded([this] { Comw33Click(); }); });
    grid->addWidget(m_comw33, 0, 3, row, 1, Qt::AlignVCenter);
    m_label3
        = Controls::label(QStringLiteral("Label3"),
                          QStringLiteral("  ملاحظة :الزمن مقدر بعشرة اجزاء من الثانية اي اذا وضعت  الرقم 10 فهذا يساوي "
                                         "ثانية واحدة ,اما اذا وضعت 25 فهذا يساوي ثانيتان ونصف الثانية وهكذا."),
                          m_frame1);
    m_label3->setFrameShape(QFrame::Box);
    m_label3->setWordWrap(true);
    m_label3->setMargin(4);
    auto* frame1Layout = new QVBoxLayout(m_frame1);
    frame1Layout->addLayout(grid);
    frame1Layout->addWidget(m_label3);

    auto* portRow = new QHBoxLayout;
    portRow->addWidget(m_frame4, 1);
    portRow->addWidget(m_frame5, 1);
    auto* layout = new QVBoxLayout(this);
    // Close together, so that the whole tab shows without scrolling where the screen has room.
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    layout->addWidget(m_frame2);
    layout->addWidget(m_frame3);
    layout->addLayout(portRow);
    layout->addWidget(m_frame1);
    layout->addWidget(buildSoundControls());
    layout->addWidget(buildCalendarControls());
    layout->addStretch();
}

QGroupBox* OptionsPanel::buildSoundControls()
{
    auto* frame = new QGroupBox(QStringLiteral("الجرس عبر سماعات الكمبيوتر"), this);
    frame->setObjectName(QStringLiteral("FrameSound"));
    frame->setToolTip(
        BidiText::isolated(QStringLiteral("لتشغيل الجرس عبر السماعات وحدها اختر للمنفذ الجهاز sound في الاعدادات")));
    m_speakersToo = new QCheckBox(QStringLiteral("الرنين عبر السماعات ايضا"), frame);
    m_speakersToo->setObjectName(QStringLiteral("SpeakersToo"));
    connect(m_speakersToo, &QCheckBox::clicked, this, [](bool on) {
        Module1::Guarded([on] {
            if (Module1::SettingsLoaded)
                Settings::write(Settings::SpeakersToo, on ? Settings::True : Settings::False);
        });
    });
    m_soundFile = new QLineEdit(frame);
    m_soundFile->setObjectName(QStringLiteral("SoundFileEdit"));
    m_soundFile->setPlaceholderText(QStringLiteral("صوت الجرس المدمج في البرنامج"));
    m_soundFile->setToolTip(BidiText::isolated(QStringLiteral("ملف صوت (WAV او OGG) يرن به الجرس عبر السماعات")));
    m_soundFile->setLayoutDirection(Qt::LeftToRight);
    // editingFinished() comes on Enter and also when the field loses the focus, so it can come
    // without a change; storeSoundFile() compares with the store and then skips the write.
    connect(m_soundFile, &QLineEdit::editingFinished, this, [this] { storeSoundFile(m_soundFile->text()); });
    auto* choose = new QPushButton(QStringLiteral("اختيار ملف صوت..."), frame);
    choose->setObjectName(QStringLiteral("SoundFileButton"));
    connect(choose, &QPushButton::clicked, this, &OptionsPanel::chooseSoundFile);
    auto* builtIn = new QPushButton(QStringLiteral("الصوت المدمج"), frame);
    builtIn->setObjectName(QStringLiteral("BuiltInSoundButton"));
    connect(builtIn, &QPushButton::clicked, this, [this] { storeSoundFile(QString()); });
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_soundFile, 1);
    fileRow->addWidget(choose);
    fileRow->addWidget(builtIn);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(m_speakersToo);
    frameLayout->addLayout(fileRow);
    return frame;
}

QGroupBox* OptionsPanel::buildCalendarControls()
{
    auto* frame = new QGroupBox(QStringLiteral("التقويم الهجري وعطلة الأسبوع"), this);
    frame->setObjectName(QStringLiteral("FrameCalendar"));
    frame->setToolTip(QStringLiteral("طابق التاريخ الهجري هنا مع تقويم المدرسة المطبوع. الأيام المسجلة في "
                                     "التقويم تبقى في أيامها مهما تغير التقويم الهجري."));
    // Choosers that act only on a pick from their list: never on the wheel, nor on typed text.
    m_hijriReckoning = new ListChooser(ListChooser::ArrowKeys::Pick, frame);
    m_hijriReckoning->setObjectName(QStringLiteral("HijriReckoningChoice"));
    // Each item shows a readable name and carries the stored key as its data. Finding and storing
    // go by the data, so display names can change without touching the store.
    for (const HijriCalendar::Reckoning reckoning :
         { HijriCalendar::Reckoning::UmmAlQura, HijriCalendar::Reckoning::Civil })
        m_hijriReckoning->addItem(HijriCalendar::displayName(reckoning), HijriCalendar::key(reckoning));
    m_hijriAdjustment = new ListChooser(ListChooser::ArrowKeys::Pick, frame);
    m_hijriAdjustment->setObjectName(QStringLiteral("HijriAdjustmentChoice"));
    // The number is kept as text, since showCalendarChoices() looks it up as text and the store is
    // compared as text. Any value above 1 takes the two-day wording and any below -1 its
    // counterpart, so -2 reads as taking off two days. A range beyond 2 would need further
    // wordings.
    for (int days = HijriCalendar::MinAdjustment; days <= HijriCalendar::MaxAdjustment; ++days) {
        // A school ahead of the calendar adds days to the Hijri date; one behind takes them off.
        const QString text = days == 0 ? QStringLiteral("بدون تعديل")
            : days > 0 ? (days == 1 ? QStringLiteral("زيادة يوم") : QStringLiteral("زيادة يومين"))
                       : (days == -1 ? QStringLiteral("إنقاص يوم") : QStringLiteral("إنقاص يومين"));
        m_hijriAdjustment->addItem(text, QString::number(days));
    }
    m_weekend = new ListChooser(ListChooser::ArrowKeys::Pick, frame);
    m_weekend->setObjectName(QStringLiteral("WeekendChoice"));
    for (const Weekend::Days days : { Weekend::Days::FridaySaturday, Weekend::Days::ThursdayFriday })
        m_weekend->addItem(Weekend::displayName(days), Weekend::key(days));
    m_hijriToday = Controls::label(QStringLiteral("HijriToday"), QString(), frame);
    // Only a pick stores; the choosers set from the store by strrr() write nothing.
    for (ListChooser* chooser : { m_hijriReckoning, m_hijriAdjustment, m_weekend }) {
        connect(chooser, &ListChooser::picked, this, [this] { Module1::Guarded([this] { storeCalendarChoices(); }); });
        connect(chooser, &ListChooser::typingEnded, this, &OptionsPanel::showCalendarChoices);
    }

    auto* grid = new QGridLayout(frame);
    grid->addWidget(Controls::label(QStringLiteral("LabelHijriReckoning"), QStringLiteral("التقويم الهجري:"), frame), 0,
                    0);
    grid->addWidget(m_hijriReckoning, 0, 1);
    grid->addWidget(Controls::label(QStringLiteral("LabelHijriAdjustment"), QStringLiteral("تعديل التاريخ:"), frame), 0,
                    2);
    grid->addWidget(m_hijriAdjustment, 0, 3);
    grid->addWidget(Controls::label(QStringLiteral("LabelWeekend"), QStringLiteral("عطلة الأسبوع:"), frame), 1, 0);
    grid->addWidget(m_weekend, 1, 1);
    grid->addWidget(m_hijriToday, 2, 0, 1, 4);
    grid->setColumnStretch(4, 1);
    return frame;
}

// Shows the choices in force, also after typed text: setCurrentIndex() puts the item's text back
// even when the index stays the same. A value with no item gives -1 from findData(), which qMax()
// turns into the first item. Today's date comes ready-made from Module1, so readCalendarChoices()
// has to run before this whenever a choice has changed.
void OptionsPanel::showCalendarChoices()
{
    const HijriCalendar& hijri = HijriCalendar::chosen();
    m_hijriReckoning->setCurrentIndex(qMax(0, m_hijriReckoning->findData(HijriCalendar::key(hijri.reckoning()))));
    m_hijriAdjustment->setCurrentIndex(qMax(0, m_hijriAdjustment->findData(QString::number(hijri.adjustment()))));
    m_weekend->setCurrentIndex(qMax(0, m_weekend->findData(Weekend::key(Weekend::chosen()))));
    m_hijriToday->setText(QStringLiteral("اليوم بهذا التقويم: %1").arg(Module1::TodayLongDate));
}

// Serves a pick in any of the three choosers: all three are compared with the store and only those
// that differ are written.
void OptionsPanel::storeCalendarChoices()
{
    if (!Module1::SettingsLoaded)
        return;
    const struct
    {
        const Settings::Value& value;
        QString text;
    } choices[] = {
        { Settings::HijriReckoning, m_hijriReckoning->currentData().toString() },
        { Settings::HijriAdjustment, m_hijriAdjustment->currentData().toString() },
        { Settings::WeekendDays, m_weekend->currentData().toString() },
    };
    for (const auto& choice : choices) {
        if (Settings::read(choice.value) != choice.text)
            Settings::write(choice.value, choice.text);
    }
    // The order matters: the choices are read back from the store first, then shown, and the
    // signal goes out last, so a receiver finds the panel already up to date.
    Module1::readCalendarChoices();
    showCalendarChoices();
    Q_EMIT calendarChosen();
}

QFileDialog* OptionsPanel::soundFileDialog(QWidget* parent, const QString& current)
{
    auto* dialog = new QFileDialog(parent, QStringLiteral("اختيار ملف صوت الجرس"), current,
                                   QStringLiteral("ملفات الصوت (*.wav *.ogg *.oga *.mp3 *.flac)"));
    dialog->setObjectName(QStringLiteral("SoundFileDialog"));
    // Qt's own dialog rather than the platform's: only then are the buttons child widgets that the
    // loop below can find and widen.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLayoutDirection(Qt::RightToLeft);
    // The button box sizes its buttons for Latin labels; the Arabic ones were cut at both ends.
    for (auto* button : dialog->findChildren<QPushButton*>()) {
        const QFontMetrics metrics = button->fontMetrics();
        const int margin = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const int text = metrics.size(Qt::TextShowMnemonic, button->text()).width();
        // Room for the label, the style's margin and two average characters. With a label of 60
        // pixels, a PM_ButtonMargin of 6 and characters of 7, that is 60 + 12 + 14 = 86; a larger
        // minimum already set is kept.
        button->setMinimumWidth(qMax(button->minimumWidth(), text + margin + metrics.averageCharWidth() * 2));
    }
    return dialog;
}

void OptionsPanel::chooseSoundFile()
{
    QFileDialog* dialog = soundFileDialog(window(), m_soundFile->text());
    // A cancelled dialog leaves the path empty and stores nothing; passing the empty path on would
    // clear the chosen file, as the built-in sound button does. The path is copied out before the
    // dialog is deleted.
    const bool chosen = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    const QString path = chosen ? dialog->selectedFiles().constFirst() : QString();
    delete dialog;
    if (!path.isEmpty())
        storeSoundFile(path);
}

// The common end of typing a path, choosing a file and going back to the built-in sound. The field
// gets the trimmed path first and is then what is compared and stored, so store and screen hold
// the same text: " bell.wav " becomes "bell.wav".
void OptionsPanel::storeSoundFile(const QString& path)
{
    m_soundFile->setText(path.trimmed());
    Module1::Guarded([this] {
        if (Module1::SettingsLoaded && Settings::read(Settings::SoundFile) != m_soundFile->text())
            Settings::write(Settings::SoundFile, m_soundFile->text());
    });
}

// strrr() compares this with Module1::ExePath, so an entry for a copy in another folder shows as
// no. Option1Click() reads it anew at each click and does not rely on what the option showed.
QString OptionsPanel::autostartEntry() const
{
    // The entry as it is: an account that may not change it still sees whether it is there.
    return Settings::autostartAsInstalled();
}

// Loads the panel from the store. Order counts in three places: PortNumber is set before
// showStoredPort() builds its text from it, the ring boxes are filled before their texts go to
// setRingCopies(), and the calendar choices are read before they are shown.
void OptionsPanel::strrr()
{
    (autostartEntry() == Module1::ExePath ? m_option1[0] : m_option1[1])->setChecked(true);
    // Choosing would fail for an account that may not change the entry, and that failure would
    // end the program and the day's bells: the option only shows the state, and says who sets it.
    const bool mayChange = Settings::mayChangeAutostart();
    const QString setBy
        = mayChange ? QString() : BidiText::isolated(AutostartChoice::setByAdministrator(Module1::ExePath));
    m_frame2->setToolTip(setBy);
    for (QRadioButton* option : m_option1) {
        option->setEnabled(mayChange);
        option->setToolTip(setBy);
    }
    (Settings::read(Settings::star1) == Settings::True ? m_option2[0] : m_option2[1])->setChecked(true);
    Settings::PortNumber = Settings::read(Settings::comm);
    showStoredPort();
    m_tim1edit->setText(Settings::read(Settings::adad));
    m_tim2edit->setText(Settings::read(Settings::modh));
    m_tim3edit->setText(Settings::read(Settings::ftrh));
    Settings::setRingCopies(m_tim1edit->text(), m_tim2edit->text(), m_tim3edit->text());
    m_speakersToo->setChecked(Settings::read(Settings::SpeakersToo) == Settings::True);
    m_soundFile->setText(Settings::read(Settings::SoundFile));
    Module1::readCalendarChoices();
    showCalendarChoices();
}

// Three ways out leave the entry untouched: settings not yet loaded, nothing to do according to
// decide(), and an answer other than yes.
void OptionsPanel::Option1Click(int index)
{
    if (!Module1::SettingsLoaded)
        return;
    const AutostartChoice::Action action = AutostartChoice::decide(index == 0, autostartEntry(), Module1::ExePath);
    if (action == AutostartChoice::Action::Nothing)
        return;
    const QMessageBox::StandardButton answer
        = MessageBox::show(window(), AutostartChoice::question(action), AutostartChoice::QuestionTitle,
                           MessageBox::Icon::Question, QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // Nothing was ruled out above, so each action other than AskToAdd ends in the removal; a new
    // action would need its own branch here.
    if (action == AutostartChoice::Action::AskToAdd)
        Settings::writeAutostart(Module1::ExePath);
    else
        Settings::deleteAutostart();
}

void OptionsPanel::Option2Click(int index)
{
    if (!Module1::SettingsLoaded)
        return;
    Settings::write(Settings::star1, index == 0 ? Settings::True : Settings::False);
}

// The port number is the place in the list plus one, so the items must stay in the order COM1,
// COM2 and so on: picking COM2 gives index 1 and port 2. The store gets it as a 16-bit number,
// PortNumber as text for showStoredPort().
void OptionsPanel::Combo1Click(int index)
{
    if (!Module1::SettingsLoaded)
        return;
    const qint16 port = static_cast<qint16>(index + 1);
    Settings::write(Settings::comm, QVariant::fromValue(port));
    Settings::PortNumber = QString::number(port);
}

// Overwrites whatever is in the field: PortNumber "2" shows as COM2. setEditText() changes the
// text alone, so no pick is reported and nothing is stored.
void OptionsPanel::showStoredPort()
{
    m_combo1->setEditText(QStringLiteral("COM") + Settings::PortNumber);
}

// Carries out RingKeyFilter's decision on one typed character. The result goes back through
// eventFilter(): true means the key is used up and the box never sees it, also for a refused
// character; false, given for Backspace, lets the box handle the key itself.
bool OptionsPanel::ringKeyPress(QLineEdit* box, int limit, QChar typed)
{
    const int selectionLength = box->hasSelectedText() ? static_cast<int>(box->selectedText().size()) : 0;
    const RingKeyFilter::Decision decision = RingKeyFilter::decide(box->text(), selectionLength, typed, limit);
    // Comes before the focus step below, as a disabled button cannot take the focus.
    if (decision.enableApply)
        m_comw33->setEnabled(true);
    if (decision.character.unicode() == RingKeyFilter::Backspace)
        return false;
    // del() removes the selected text, but without a selection it takes the character right of the
    // cursor, so it runs only when the decision asks for it.
    if (decision.deleteSelection)
        box->del();
    if (decision.accept)
        box->insert(decision.character);
    else if (decision.moveFocusToApply)
        m_comw33->setFocus(Qt::OtherFocusReason);
    return true;
}

// Only key presses in the three ring boxes are filtered. A key for which characterOf() gives no
// character goes on to the box in the normal way; any other goes to ringKeyPress() with the limit
// for that box.
bool OptionsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress
        && (watched == m_tim1edit || watched == m_tim2edit || watched == m_tim3edit)) {
        auto* box = static_cast<QLineEdit*>(watched);
        if (const std::optional<QChar> typed = RingKeyFilter::characterOf(*static_cast<QKeyEvent*>(event)))
            return ringKeyPress(box, limitOf(box), *typed);
    }
    return QWidget::eventFilter(watched, event);
}

// Stores the three texts as they stand in the boxes, then passes the same texts on as the ring
// copies. Disabling the button comes last, so it stays ready for another try if a write throws; a
// later edit enables it again.
void OptionsPanel::Comw33Click()
{
    Settings::write(Settings::adad, m_tim1edit->text());
    Settings::write(Settings::modh, m_tim2edit->text());
    Settings::write(Settings::ftrh, m_tim3edit->text());
    Settings::setRingCopies(m_tim1edit->text(), m_tim2edit->text(), m_tim3edit->text());
    m_comw33->setEnabled(false);
}
