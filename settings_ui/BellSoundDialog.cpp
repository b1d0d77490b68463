/*
 * Lets the user choose what one bell plays, the bell itself, a school file, or the bell and then a
 * file, where the bell is given by its table and sequence number. The two combo boxes hold the
 * working choice, which choice() reads for the other methods. A SoundAudition plays the chosen
 * file on request, and stopPlaying ends that and resets the button. The bell's choice is stored
 * only by saveClicked, after its checks have passed.
 */
#include "settings_ui/BellSoundDialog.h"

#include "engine/BellService.h"
#include "engine/BellSound.h"
#include "engine/FileOverrun.h"
#include "engine/SchoolSounds.h"
#include "engine/SoundAudition.h"
#include "schedule/ScheduleStore.h"
#include "settings/BidiText.h"
#include "settings_ui/AnnouncementDialog.h"
#include "settings_ui/DataGrid.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

const QString BellSoundDialog::Caption = QStringLiteral("صوت الجرس");

namespace {
const QString PlayText = QStringLiteral("&تشغيل");
const QString StopText = QStringLiteral("إي&قاف");
} // namespace

BellSoundDialog::BellSoundDialog(const BellTable& table, const QVariant& sequence, QWidget* parent)
    : QDialog(parent)
    , m_table(table)
    , m_sequence(sequence)
{
    setObjectName(QStringLiteral("BellSoundDialog"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(Caption);

    auto* intro = new QLabel(QStringLiteral("ما يسمع في هذا الجرس. ملفات المدرسة (WAV أو OGG أو MP3 أو FLAC) في "
                                            "المجلد %1.")
                                 .arg(BidiText::isolated(SchoolSounds::folder())),
                             this);
    intro->setObjectName(QStringLiteral("SoundIntro"));
    intro->setWordWrap(true);

    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("ComboKind"));
    // Each item carries its Kind as data, and both loading and choice() go by that data, so the
    // rows can be reordered or reworded without changing what is stored.
    m_kind->addItem(QStringLiteral("الجرس"), int(BellSoundStore::Kind::Bell));
    m_kind->addItem(QStringLiteral("ملف من أصوات المدرسة بدل الرنات"), int(BellSoundStore::Kind::File));
    m_kind->addItem(QStringLiteral("الرنات ثم ملف من أصوات المدرسة"), int(BellSoundStore::Kind::BellThenFile));
    m_file = new QComboBox(this);
    m_file->setObjectName(QStringLiteral("ComboFile"));
    m_file->addItems(schoolFiles());
    m_play = new QPushButton(PlayText, this);
    m_play->setObjectName(QStringLiteral("CommandPlay"));
    auto* record = new QPushButton(QStringLiteral("تسجيل ا&علان..."), this);
    record->setObjectName(QStringLiteral("CommandRecordAnnouncement"));
    m_length = new QLabel(this);
    m_length->setObjectName(QStringLiteral("LabelFileLength"));
    m_length->setWordWrap(true);

    const BellSoundStore::Choice stored = BellSoundStore(*ScheduleStore::ScheduleConnection).choice(table, sequence);
    m_kind->setCurrentIndex(m_kind->findData(int(stored.kind)));
    // For a plain bell the file box just keeps its first entry, which choice() ignores.
    if (stored.kind != BellSoundStore::Kind::Bell) {
        // A file gone from the folder is still shown, so the choice is seen as it is stored.
        if (m_file->findText(stored.file) < 0)
            m_file->addItem(stored.file);
        m_file->setCurrentText(stored.file);
    }

    m_save = new QPushButton(QStringLiteral("&حفظ"), this);
    m_save->setObjectName(QStringLiteral("CommandSave"));
    m_save->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("إل&غاء"), this);
    cancel->setObjectName(QStringLiteral("CommandCancel"));

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_play);
    fileRow->addWidget(record);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("الصوت:"), m_kind);
    form->addRow(QStringLiteral("الملف:"), fileRow);
    form->addRow(QString(), m_length);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // The signals are connected after the boxes have been filled, so filling them runs no handler.
    // The two calls at the end of the constructor then set the enabled state and the length once.
    m_audition = new SoundAudition(this);
    connect(m_audition, &SoundAudition::ended, this, [this] { stopPlaying(); });
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] { kindChanged(); });
    connect(m_file, &QComboBox::currentTextChanged, this, [this] { showLength(); });
    connect(m_play, &QPushButton::clicked, this, [this] { Module1::Guarded([this] { playClicked(); }); });
    connect(record, &QPushButton::clicked, this, [this] { Module1::Guarded([this] { recordClicked(); }); });
    connect(m_save, &QPushButton::clicked, this, [this] { Module1::Guarded([this] { saveClicked(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // finished is sent for accept and reject alike, so a file being tried goes silent however the
    // dialog ends.
    connect(this, &QDialog::finished, this, [this] { stopPlaying(); });
    kindChanged();
    showLength();
}

BellSoundDialog::~BellSoundDialog() = default;

// The names offered are readable files in the school's folder, sorted by name. A folder that is
// missing or has no sound files gives an empty list.
QStringList BellSoundDialog::schoolFiles()
{
    QStringList files;
    const QStringList found
        = QDir(SchoolSounds::folder())
              .entryList({ QStringLiteral("*.wav"), QStringLiteral("*.ogg"), QStringLiteral("*.mp3"),
                           QStringLiteral("*.flac"), QStringLiteral("*.WAV"), QStringLiteral("*.OGG"),
                           QStringLiteral("*.MP3"), QStringLiteral("*.FLAC") },
                         QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : found) {
        // Names the store would refuse are left out here, so the user is not offered a file that
        // cannot be saved; a name is also listed only once.
        if (BellSoundStore::nameRefusal(name).isEmpty() && !files.contains(name))
            files.append(name);
    }
    return files;
}

// Adds the entry to the grid's right-click menu and returns it for the caller to connect. It
// starts disabled, and the caller has to enable it when rows may be edited. The view owns the
// action, so the caller must not delete it.
QAction* BellSoundDialog::addRowAction(DataGrid& grid, const QString& name)
{
    auto* action = new QAction(QStringLiteral("صوت الجرس..."), grid.view());
    action->setObjectName(name);
    action->setToolTip(QStringLiteral("في وضع التعديل: الصوت الذي يسمع في جرس هذا الصف"));
    action->setEnabled(false);
    grid.view()->addAction(action);
    // With this policy Qt builds the context menu from the view's own actions, so the action added
    // above appears without further code.
    grid.view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    return action;
}

void BellSoundDialog::openForCurrentRow(const BellTable& table, DataGrid& grid, QWidget* parent)
{
    // The cell being edited is written first, since the sequence number is read from the model
    // below. If that fails, the dialog is not opened.
    if (!grid.writeOpenCell())
        return;
    // The bell is the grid's current row, named by its sequence number.
    const QModelIndex current = grid.view()->currentIndex();
    // Column 0 holds the sequence number; the edit role asks for the stored value rather than its
    // display text. No current row, or a row without a number yet, leads to the message below.
    const QVariant sequence
        = current.isValid() ? grid.view()->model()->index(current.row(), 0).data(Qt::EditRole) : QVariant();
    if (!sequence.isValid() || sequence.isNull()) {
        MessageBox::show(parent, QStringLiteral("اختر صف الجرس في الجدول أولا، ثم «صوت الجرس...» من قائمته."),
                         Module1::AppTitle, MessageBox::Icon::Information);
        return;
    }
    // open() returns at once, so the dialog lives on the heap and deletes itself when closed. The
    // caller continues before the user has chosen anything.
    auto* dialog = new BellSoundDialog(table, sequence, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// For the plain bell the file box is ignored, so a name still shown there is not stored with it.
BellSoundStore::Choice BellSoundDialog::choice() const
{
    const auto kind = BellSoundStore::Kind(m_kind->currentData().toInt());
    if (kind == BellSoundStore::Kind::Bell)
        return {};
    return { kind, m_file->currentText() };
}

// A negative length means the file could not be read. Past the school file limit the text adds how
// much is played after the bell; a file exactly at the limit gets no addition. The limit is
// widened to 64 bits before it is turned into milliseconds.
QString BellSoundDialog::lengthText(qint64 milliseconds)
{
    if (milliseconds < 0)
        return QStringLiteral("المدة: غير معروفة، فقد تعذرت قراءة صوت الملف، ويقرع الجرس بدلًا منه.");
    QString text = QStringLiteral("المدة: %1").arg(BellService::durationText(milliseconds));
    if (milliseconds > qint64(BellSound::MaxSchoolFileSeconds) * 1000)
        text += QStringLiteral("، ولا يذاع منه بعد الجرس إلا أول %1")
                    .arg(BellService::durationText(qint64(BellSound::MaxSchoolFileSeconds) * 1000));
    return text;
}

QString BellSoundDialog::missingText()
{
    return QStringLiteral("المدة: غير معروفة، فالملف غير موجود في مجلد أصوات المدرسة، ويقرع الجرس بدلًا منه.");
}

// Trying a file needs both a kind that uses one and at least one name in the box. Only a change of
// kind triggers this by signal, so code that refills the file box must call it as well.
void BellSoundDialog::kindChanged()
{
    const bool file = choice().kind != BellSoundStore::Kind::Bell;
    m_file->setEnabled(file);
    m_play->setEnabled(file && m_file->count() > 0);
    m_length->setEnabled(file);
}

void BellSoundDialog::showLength()
{
    const QString name = m_file->currentText();
    // An empty box has no file to describe, which differs from a named file that is gone; that one
    // gets its own text below.
    if (name.isEmpty()) {
        m_length->clear();
        return;
    }
    const QString path = SchoolSounds::pathOf(name);
    // The file is measured only once it is known to exist, so a missing file and an unreadable one
    // are told apart. An empty path counts as missing.
    m_length->setText(path.isEmpty() || !QFileInfo::exists(path) ? missingText()
                                                                 : lengthText(SchoolSounds::lengthOf(name)));
}

// The same button starts and stops. It changes to the stop text only when play() reports no
// problem, so a failed start leaves it ready for another try.
void BellSoundDialog::playClicked()
{
    if (m_audition->isPlaying()) {
        stopPlaying();
        return;
    }
    const QString name = m_file->currentText();
    const QString problem = m_audition->play(SchoolSounds::pathOf(name), name);
    if (!problem.isEmpty()) {
        MessageBox::show(this, problem, Caption, MessageBox::Icon::Warning);
        return;
    }
    m_play->setText(StopText);
}

// Reached from the button, the end of the sound, recording, saving and closing, so it also runs
// when nothing is playing.
void BellSoundDialog::stopPlaying()
{
    m_audition->stop();
    m_play->setText(PlayText);
}

void BellSoundDialog::recordClicked()
{
    // The file being tried is stopped first, so it does not sound while the microphone records.
    stopPlaying();
    auto* dialog = new AnnouncementDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A kept announcement is this bell's file at once; «حفظ» still stores the choice.
    connect(dialog, &AnnouncementDialog::kept, this, [this](const QString& name) {
        // A new name means the folder has changed, so the list is read again. This also drops an
        // entry that was shown only because the stored file is gone.
        if (m_file->findText(name) < 0) {
            m_file->clear();
            m_file->addItems(schoolFiles());
        }
        m_file->setCurrentText(name);
        // Only the plain bell is switched to the file. If the bell followed by a file was already
        // chosen, that stays.
        if (choice().kind == BellSoundStore::Kind::Bell)
            m_kind->setCurrentIndex(m_kind->findData(int(BellSoundStore::Kind::File)));
        // Called even when the kind stayed the same: the list may just have gone from empty to one
        // file, which makes the play button usable.
        kindChanged();
        // A recording kept under the name already chosen is a new length all the same.
        showLength();
    });
    dialog->open();
}

void BellSoundDialog::saveClicked()
{
    // Taken once, so the overrun check and the store see the same choice.
    const BellSoundStore::Choice chosen = choice();
    // The file box has no current name when the list is empty; storing a file kind then would name
    // no file.
    if (chosen.kind != BellSoundStore::Kind::Bell && chosen.file.isEmpty()) {
        MessageBox::show(this,
                         QStringLiteral("لا ملفات في مجلد أصوات المدرسة %1. ضع الملف فيه أولا.")
                             .arg(BidiText::isolated(SchoolSounds::folder())),
                         Caption, MessageBox::Icon::Warning);
        return;
    }
    // A file that would pass the next bell is stored only when the user means it; No is the
    // default, and the dialog stays open to choose again.
    const std::optional<FileOverrun::Passed> passed
        = FileOverrun::nextBellPassed(*ScheduleStore::ScheduleConnection, m_table, m_sequence, chosen,
                                      chosen.playsFile() ? SchoolSounds::lengthOf(chosen.file) : -1);
    // No value means the next bell is not passed, and no question is asked. The -1 given above for
    // a choice without a file is the same kind of negative "unknown" length that lengthText
    // handles.
    if (passed && !MessageBox::confirmed(this, FileOverrun::question(*passed), Caption))
        return;
    // A refusal is shown and the dialog stays open, with neither saved() nor a close following.
    const QString refusal = BellSoundStore(*ScheduleStore::ScheduleConnection).setChoice(m_table, m_sequence, chosen);
    if (!refusal.isEmpty()) {
        MessageBox::show(this, refusal, Caption, MessageBox::Icon::Warning);
        return;
    }
    // Closing would stop the sound too, through finished, but only after the listeners of saved()
    // had run.
    stopPlaying();
    Q_EMIT saved();
    accept();
}
