/*
 * Takes one recording from the microphone and stores it as a named file among the school's sounds.
 * Button clicks go to a single recorder, whose signals come back to showState, showDuration and
 * say, so the widgets mirror the recorder's state and keep none of their own. Closing the window
 * or recording again asks before an unsaved take is lost; the discard button does not ask.
 * Handlers that may show a question or raise an error run inside Module1::Guarded.
 */
#include "settings_ui/AnnouncementDialog.h"

#include "engine/SchoolSounds.h"
#include "settings/BidiText.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"

#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

const QString AnnouncementDialog::Caption = QStringLiteral("تسجيل اعلان");

namespace {
const QString ListenText = QStringLiteral("ا&ستماع");
const QString StopListeningText = QStringLiteral("إيقاف الا&ستماع");

// Counts from midnight and prints minutes and seconds: 65000 gives "01:05", and 1999 gives "00:01"
// because the fraction is dropped. The format has no hours, so it suits durations under 60
// minutes.
QString minutesAndSeconds(qint64 milliseconds)
{
    return QTime(0, 0).addMSecs(int(milliseconds)).toString(QStringLiteral("mm:ss"));
}
} // namespace

// `limit` is in milliseconds and goes straight to the recorder. The recorder is a child of the
// dialog, so Qt deletes it with the window.
AnnouncementDialog::AnnouncementDialog(QWidget* parent, qint64 limit)
    : QDialog(parent)
    , m_recorder(new AnnouncementRecorder(limit, this))
{
    setObjectName(QStringLiteral("AnnouncementDialog"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(Caption);
    // Room for the introduction and the folder's path on a few lines.
    setMinimumWidth(460);

    // Whole seconds by integer division: a limit of 90500 reads as 90.
    auto* intro = new QLabel(QStringLiteral("سجل اعلانا قصيرا (حتى %1 ثانية) من ميكروفون الجهاز، واستمع اليه، ثم احفظه "
                                            "في مجلد أصوات المدرسة %2 ليذاع في جرس.")
                                 .arg(limit / 1000)
                                 .arg(BidiText::isolated(SchoolSounds::folder())),
                             this);
    intro->setObjectName(QStringLiteral("RecordIntro"));
    intro->setWordWrap(true);

    // Asked once, when the window is built, so the label does not follow a device plugged in
    // later. An empty name means there is no microphone.
    const QString microphone = AnnouncementRecorder::microphone();
    m_microphone = new QLabel(microphone.isEmpty() ? QStringLiteral("لا يوجد ميكروفون في هذا الجهاز.")
                                                   : BidiText::isolated(microphone),
                              this);
    m_microphone->setObjectName(QStringLiteral("LabelMicrophone"));
    m_elapsed = new QLabel(this);
    m_elapsed->setObjectName(QStringLiteral("LabelElapsed"));
    m_notes = new QLabel(this);
    m_notes->setObjectName(QStringLiteral("LabelRecordNotes"));
    m_notes->setWordWrap(true);

    m_record = new QPushButton(QStringLiteral("&تسجيل"), this);
    m_record->setObjectName(QStringLiteral("CommandRecord"));
    m_stop = new QPushButton(QStringLiteral("إي&قاف التسجيل"), this);
    m_stop->setObjectName(QStringLiteral("CommandStopRecording"));
    m_listen = new QPushButton(ListenText, this);
    m_listen->setObjectName(QStringLiteral("CommandListen"));
    // Only a suggestion the user may overwrite; the text becomes a file name in keepClicked.
    m_name = new QLineEdit(AnnouncementRecorder::freeName(), this);
    m_name->setObjectName(QStringLiteral("TextName"));
    m_keep = new QPushButton(QStringLiteral("&حفظ في أصوات المدرسة"), this);
    m_keep->setObjectName(QStringLiteral("CommandKeep"));
    m_discard = new QPushButton(QStringLiteral("&حذف التسجيل"), this);
    m_discard->setObjectName(QStringLiteral("CommandDiscard"));
    auto* close = new QPushButton(QStringLiteral("إ&غلاق"), this);
    close->setObjectName(QStringLiteral("CommandClose"));

    auto* takeRow = new QHBoxLayout;
    takeRow->addWidget(m_record);
    takeRow->addWidget(m_stop);
    takeRow->addWidget(m_listen);
    takeRow->addStretch();
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("الميكروفون:"), m_microphone);
    form->addRow(QStringLiteral("المدة:"), m_elapsed);
    form->addRow(QStringLiteral("الاسم:"), m_name);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_keep);
    buttons->addWidget(m_discard);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(takeRow);
    layout->addLayout(form);
    layout->addWidget(m_notes);
    layout->addLayout(buttons);

    connect(m_record, &QPushButton::clicked, this, [this] { Module1::Guarded([this] { recordClicked(); }); });
    connect(m_stop, &QPushButton::clicked, m_recorder, &AnnouncementRecorder::stop);
    connect(m_listen, &QPushButton::clicked, this, [this] { Module1::Guarded([this] { listenClicked(); }); });
    connect(m_keep, &QPushButton::clicked, this, [this] { Module1::Guarded([this] { keepClicked(); }); });
    connect(m_discard, &QPushButton::clicked, this, [this] { Module1::Guarded([this] { discardClicked(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_recorder, &AnnouncementRecorder::stateChanged, this, &AnnouncementDialog::showState);
    connect(m_recorder, &AnnouncementRecorder::durationChanged, this, &AnnouncementDialog::showDuration);
    // The end of playback needs its own connection: listening is not one of the states showState
    // compares, yet the listen button's text depends on it.
    connect(m_recorder, &AnnouncementRecorder::listeningEnded, this, &AnnouncementDialog::showState);
    // A note appears only when the limit ended the take; with a limit of 60000 it names 60
    // seconds. A take stopped by hand leaves the notes as they are.
    connect(m_recorder, &AnnouncementRecorder::recorded, this, [this](bool atLimit) {
        if (atLimit)
            say(QStringLiteral("انتهى التسجيل عند %1 ثانية، أطول ما يسجل.").arg(m_recorder->limit() / 1000));
    });
    connect(m_recorder, &AnnouncementRecorder::problem, this, &AnnouncementDialog::say);
    // Until the recorder sends its first signal, nothing else fills the time or disables the
    // buttons that need a take, so both are set here by hand.
    showDuration(0);
    showState();
}

AnnouncementDialog::~AnnouncementDialog() = default;

// The one place that enables and disables the buttons. Idle leaves only recording possible,
// Recording only stopping, and Recorded everything except stopping.
void AnnouncementDialog::showState()
{
    const AnnouncementRecorder::State state = m_recorder->state();
    const bool recording = state == AnnouncementRecorder::State::Recording;
    const bool recorded = state == AnnouncementRecorder::State::Recorded;
    m_record->setEnabled(!recording);
    m_record->setText(recorded ? QStringLiteral("&تسجيل من جديد") : QStringLiteral("&تسجيل"));
    m_stop->setEnabled(recording);
    m_listen->setEnabled(recorded);
    m_listen->setText(m_recorder->isListening() ? StopListeningText : ListenText);
    m_keep->setEnabled(recorded);
    m_discard->setEnabled(recorded);
    // The button just clicked may have been disabled above, so keyboard focus is put on the likely
    // next step instead of wherever Qt would move it.
    if (recording)
        m_stop->setFocus();
    else if (recorded)
        m_listen->setFocus();
}

// Shows the time against the limit: 5000 with a limit of 60000 gives "00:05 / 01:00".
void AnnouncementDialog::showDuration(qint64 milliseconds)
{
    m_elapsed->setText(BidiText::isolated(
        QStringLiteral("%1 / %2").arg(minutesAndSeconds(milliseconds), minutesAndSeconds(m_recorder->limit()))));
}

void AnnouncementDialog::recordClicked()
{
    // Only a finished take can be lost here, since the button is disabled while recording.
    // Answering No leaves the take and its notes untouched.
    if (m_recorder->state() == AnnouncementRecorder::State::Recorded
        && !MessageBox::confirmed(this, QStringLiteral("التسجيل الحالي لم يحفظ. هل تريد حذفه والتسجيل من جديد؟"),
                                  Caption))
        return;
    // Cleared before recording starts, because a problem the recorder reports during record() is
    // written to the same label and would be wiped by clearing afterwards.
    say({});
    m_recorder->record();
}

// One button starts and stops playback. listen() returns an empty text when it has started,
// otherwise the reason to show; the button's text is refreshed in either case.
void AnnouncementDialog::listenClicked()
{
    if (m_recorder->isListening()) {
        m_recorder->stopListening();
    } else {
        const QString problem = m_recorder->listen();
        if (!problem.isEmpty())
            MessageBox::show(this, problem, Caption, MessageBox::Icon::Warning);
    }
    showState();
}

void AnnouncementDialog::keepClicked()
{
    // The typed text is turned into the final file name once, and that same name serves the check,
    // the file, the note and the signal.
    const QString name = AnnouncementRecorder::keptName(m_name->text());
    // No returns with the take still held, so another name can be typed and tried.
    if (QFile::exists(SchoolSounds::pathOf(name))
        && !MessageBox::confirmed(this,
                                  QStringLiteral("في أصوات المدرسة ملف باسم «%1». هل تريد أن يحل التسجيل محله؟ "
                                                 "الأجراس التي تذيعه تذيع التسجيل بعده.")
                                      .arg(name),
                                  Caption))
        return;
    const QString refusal = m_recorder->keep(name);
    if (!refusal.isEmpty()) {
        MessageBox::show(this, refusal, Caption, MessageBox::Icon::Warning);
        return;
    }
    say(QStringLiteral("حفظ التسجيل في أصوات المدرسة باسم «%1».").arg(name));
    // The name just used is now taken, so a new free one is suggested for the next take.
    m_name->setText(AnnouncementRecorder::freeName());
    Q_EMIT kept(name);
}

// The time is reset by hand; the buttons are left to the recorder's stateChanged signal.
void AnnouncementDialog::discardClicked()
{
    m_recorder->discard();
    say({});
    showDuration(0);
}

void AnnouncementDialog::say(const QString& text)
{
    m_notes->setText(text);
}

// Accept, reject, Escape and the window's close button all end here, so one question covers them.
// Returning without calling the base class keeps the dialog open. The test is for anything but
// Idle, so a recording still running is asked about too.
void AnnouncementDialog::done(int result)
{
    if (m_recorder->state() != AnnouncementRecorder::State::Idle
        && !MessageBox::confirmed(this, QStringLiteral("التسجيل لم يحفظ. هل تريد حذفه والخروج؟"), Caption))
        return;
    m_recorder->discard();
    QDialog::done(result);
}
