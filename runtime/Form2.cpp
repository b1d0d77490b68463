#include "runtime/Form2.h"

#include "engine/BellEngine.h"
#include "engine/BellService.h"
#include "engine/RunList.h"
#include "runtime/Form3.h"
#include "runtime/RingNowDialog.h"
#include "schedule/AppError.h"
#include "schedule/Clock.h"
#include "schedule/ScheduleStore.h"
#include "settings/BidiText.h"
#include "startup/Controls.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

const QString Form2::InitialCaption = QStringLiteral("عرض الأوقات المتوفرة,       انتظر حتى يتم اختبار المنفذ");
const QColor Form2::NotesNormal(224, 239, 255);
const QColor Form2::NotesFailure(241, 192, 192);

namespace {
const QString HelpIdle = QStringLiteral("تعليمات:");
const QString HelpCommand1 = QStringLiteral("هذا الزر للخروج من هذة النافذة ");
const QString HelpCommand5 = QStringLiteral("هذا الزر لتصغير النافذة ");
const QString HelpCheck1 = QStringLiteral("هذا الزر  لجعل النافذة فوق كل النوافذ الأحرى ");
const QString HelpList1 = QStringLiteral("هنا  توجد جميع  الأوقات مرتبة حسب الزمن ");
const QString HelpRingNow = QStringLiteral("هذا الزر لقرع الجرس الآن خارج جدول اليوم ");

const QString StopQuestion = QStringLiteral("هل تريد ايقاف المؤقت والرجوع الى نافذة الأعدادات");
const QString StopTitle = QStringLiteral("تحذير");

// The usual colour of an inactive title bar; the window and its list wear it.
const QColor InactiveTitleBar(191, 205, 219);

const QString NoAnswerNotes = QStringLiteral(
    " اذهب الى خيارات في نافذة الاعدادات ثم اختر المنفذ الصحيح ,وكذلك يمكنك اختبار المنفذ من هناك , علما بأن "
    "المؤقت لايعمل 000 ");
// Built when needed: the link test's text is a static of another file.
QString wrongAnswerNotes()
{
    return LinkTest::WrongAnswerText + QStringLiteral("علما بأن المؤقت لايعمل") + QStringLiteral("       وشكرا ");
}
const QString NoSupplyNotes = QStringLiteral("لم يتم ايصال الجهد 12 فولت, علما بأن المؤقت لايعمل");
const QString SuccessNotes = QStringLiteral("تم ارسال البيانات واستقبلت بشكل سليم ,  وعلية فأن المؤقت يعمل بشكل سليم");

const QString StopToolTip = QStringLiteral(" ايقاف تشغيل المؤقت والرجوع الى نافذة الأعدادات");
const QString RingNowToolTip = QStringLiteral("قرع الجرس الآن خارج جدول اليوم، بعد التأكيد");
const QString ServiceRingsCaption = QStringLiteral(" - تقرع خدمة الجرس");
const QString NoControlText
    = QStringLiteral("تقرع خدمة الجرس في النظام، وهذا الحساب ليس من مجموعة الجرس فلا يمكنه ايقافها ولا قرع الجرس");

} // namespace

Form2::Form2(BellServiceView& service, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_clockLocale(Module1::locale())
{
    setObjectName(QStringLiteral("Form2"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    // A title bar with the caption but no buttons, and no task-bar button.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(InitialCaption);
    setAutoFillBackground(true);
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, InactiveTitleBar);
    setPalette(windowPalette);
    setMouseTracking(true);

    // Trouble that lasts is the service's; this window shows it from its first look on.
    m_soundProblem = m_service.soundProblem();
    m_clockProblem = m_service.clockProblem();
    m_settingsProblem = m_service.settingsProblem();
    m_timetableProblem = m_service.timetableProblem();
    m_serviceProblem = m_service.serviceProblem();
    m_downtimeNote = m_service.takeDowntimeNote();

    BellServiceView* engine = &m_service;
    connect(engine, &BellServiceView::listFilled, this, &Form2::ddw1);
    connect(engine, &BellServiceView::noTimes, this, &Form2::showNoTimes);
    connect(engine, &BellServiceView::dayPlanned, this, &Form2::showDayPlan);
    connect(engine, &BellServiceView::recordsetClosed, this, [this] {
        MessageBox::showModeless(this,
                                 { QStringLiteral("السجل مغلق"), QStringLiteral("4444444"), MessageBox::Icon::None,
                                   QMessageBox::Ok, MessageBox::Reading::Default });
    });
    connect(engine, &BellServiceView::ticked, this, &Form2::tick);
    connect(engine, &BellServiceView::bellPassed, this, &Form2::reportPassed);
    connect(engine, &BellServiceView::settingsProblemChanged, this, [this](const QString& problem) {
        m_settingsProblem = problem;
        showNotes();
    });
    connect(engine, &BellServiceView::timetableProblemChanged, this, [this](const QString& problem) {
        m_timetableProblem = problem;
        showNotes();
    });
    connect(&m_service, &BellServiceView::failed, this, [](const AppError& error) { Module1::EndProgram(error); });
    connect(&m_service, &BellServiceView::journalProblem, this,
            [this](const QString& problem) { setNotes(problem, NotesFailure); });
    connect(&m_service, &BellServiceView::linkTestReported, this, &Form2::reportLinkTest);
    connect(&m_service, &BellServiceView::carrierIndicatorChanged, this,
            [this](const QString& indicator) { m_label8->setText(indicator); });
    connect(&m_service, &BellServiceView::soundProblemChanged, this, [this](const QString& problem) {
        m_soundProblem = problem;
        showNotes();
    });
    connect(&m_service, &BellServiceView::clockProblemChanged, this, [this](const QString& problem) {
        m_clockProblem = problem;
        showNotes();
    });
    connect(&m_service, &BellServiceView::bellHandedOver, this, &Form2::beeelonn);
    connect(&m_service, &BellServiceView::bellEnded, this, &Form2::showBellEnded);
    connect(&m_service, &BellServiceView::bellTakenBack, this, [this] { show(); });
    connect(&m_service, &BellServiceView::commandRefused, this, [this](const QString& refusal) {
        MessageBox::showModeless(this,
                                 { refusal, RingNowDialog::Caption, MessageBox::Icon::Warning, QMessageBox::Ok,
                                   MessageBox::Reading::RightToLeft });
    });
    connect(&m_service, &BellServiceView::serviceProblemChanged, this, [this](const QString& problem) {
        m_serviceProblem = problem;
        showNotes();
    });

    buildControls();
    showControl(m_service.mayControl());
    connect(&m_service, &BellServiceView::mayControlChanged, this, &Form2::showControl);
    // Larger fonts may need more than the usual size, or the notes' bottom is cut; the window is
    // placed at the size it gets, frame included, so that its bottom edge is not lost under a
    // panel.
    const QSize needed = QSize(400, 310).expandedTo(m_frame2->minimumSizeHint());
    m_frame2->resize(needed);
    resize(needed);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(placement(screen->availableGeometry(), size(), FrameAllowance));

    Module1::Guarded([this] { load(); });
}

Form2::~Form2() = default;

QPoint Form2::placement(const QRect& available, const QSize& size, const QMargins& frame)
{
    const QSize outer = size.grownBy(frame);
    return { available.left() + qMax(0, (available.width() - outer.width()) / 2),
             available.top() + qMax(0, (available.height() - outer.height()) / 2) };
}

void Form2::buildControls()
{
    m_frame2 = new QFrame(this);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    m_frame2->setFrameShape(QFrame::NoFrame);
    m_frame2->setGeometry(0, 0, 400, 310);
    // A press on the frame or a control must not reach the window surface, which drags.
    m_frame2->setAttribute(Qt::WA_NoMousePropagation);
    m_frame2->setMouseTracking(true);
    m_frame2->installEventFilter(this);

    m_label3 = Controls::label(QStringLiteral("Label3"), QStringLiteral("الأوقــــــات المتوفرة ليوم"), m_frame2);
    m_label6 = Controls::label(QStringLiteral("Label6"), QString(), m_frame2);
    m_label5 = Controls::label(QStringLiteral("Label5"), QStringLiteral("="), m_frame2);
    m_label4 = Controls::label(QStringLiteral("Label4"), QString(), m_frame2);
    m_timetableLabel = Controls::label(QStringLiteral("LabelTimetable"), QString(), m_frame2);
    m_timetableLabel->hide();

    m_list1 = new QListWidget(m_frame2);
    m_list1->setObjectName(QStringLiteral("List1"));
    QPalette listPalette = m_list1->palette();
    listPalette.setColor(QPalette::Base, InactiveTitleBar);
    // On this background the tooltip's own light yellow would read at 1.6:1; its text colour, the
    // partner of that yellow, reads at more than 4.5:1.
    listPalette.setColor(QPalette::Text, QApplication::palette().color(QPalette::ToolTipText));
    m_list1->setPalette(listPalette);
    m_list1->setMouseTracking(true);
    m_list1->viewport()->setMouseTracking(true);
    m_list1->viewport()->installEventFilter(this);

    m_check1 = new QCheckBox(QStringLiteral("فوق كل النوافذ"), m_frame2);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_check1->setToolTip(QStringLiteral("اجعل النافذة فوق كل النوافذ"));
    connect(m_check1, &QCheckBox::toggled, this, [this](bool on) { alwaysontop(this, on); });

    m_command5 = new QPushButton(QStringLiteral("تصغير"), m_frame2);
    m_command5->setObjectName(QStringLiteral("Command5"));
    m_command5->setToolTip(QStringLiteral("تصغير النافذة"));
    connect(m_command5, &QPushButton::clicked, this, [this] {
        setWindowState((windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
        m_minimizedFlag = true;
    });

    m_command1 = new QPushButton(QStringLiteral("ايقـاف تشغيل المؤقت "), m_frame2);
    m_command1->setObjectName(QStringLiteral("Command1"));
    connect(m_command1, &QPushButton::clicked, this, &QWidget::close);

    m_commandRingNow = new QPushButton(RingNowDialog::Caption, m_frame2);
    m_commandRingNow->setObjectName(QStringLiteral("CommandRingNow"));
    connect(m_commandRingNow, &QPushButton::clicked, this,
            [this] { Module1::Guarded([this] { CommandRingNowClick(); }); });

    m_labww = Controls::label(QStringLiteral("Labww"), QStringLiteral("ملاحظات :"), m_frame2);
    m_labww->setFrameShape(QFrame::Box);
    m_labww->setWordWrap(true);
    m_labww->setAutoFillBackground(true);
    m_labww->setMinimumHeight(60);
    setNotes(m_labww->text(), NotesNormal);

    m_label7 = Controls::label(QStringLiteral("Label7"), HelpIdle, m_frame2);
    m_label7->setFrameShape(QFrame::Box);

    for (QWidget* control :
         { static_cast<QWidget*>(m_command1), static_cast<QWidget*>(m_command5), static_cast<QWidget*>(m_check1),
           static_cast<QWidget*>(m_list1), static_cast<QWidget*>(m_commandRingNow) }) {
        control->setMouseTracking(true);
        control->installEventFilter(this);
    }

    // Never shown: the clock text whose change drives the countdown, and the carrier-detect
    // indicator of the device link.
    m_label2 = Controls::label(QStringLiteral("Label2"), QStringLiteral("Label2"), m_frame2);
    // The clock label is written every second and never seen: it is spared what a label on the
    // screen needs at each new text (the guess at rich text, the notice to screen readers that
    // its text is its name, the screen's safe area in its margins).
    m_label2->setTextFormat(Qt::PlainText);
    m_label2->setAccessibleName(QStringLiteral("Label2"));
    m_label2->setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    m_label2->hide();
    m_label8 = Controls::label(QStringLiteral("Label8"), QStringLiteral("Label8"), m_frame2);
    m_label8->hide();

    auto* header = new QHBoxLayout;
    header->addWidget(m_label3);
    header->addWidget(m_label6);
    header->addWidget(m_timetableLabel);
    header->addWidget(m_label5);
    header->addStretch();
    header->addWidget(m_label4);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_check1);
    buttons->addStretch();
    buttons->addWidget(m_command5);
    buttons->addStretch();
    buttons->addWidget(m_command1);

    auto* layout = new QVBoxLayout(m_frame2);
    layout->addLayout(header);
    layout->addWidget(m_list1, 1);
    layout->addLayout(buttons);
    // A row of its own: a bell out of the timetable is a different kind of act.
    layout->addWidget(m_commandRingNow);
    layout->addWidget(m_labww);
    layout->addWidget(m_label7);
}

void Form2::showControl(bool may)
{
    m_command1->setEnabled(may);
    m_command1->setToolTip(may ? StopToolTip : NoControlText);
    m_commandRingNow->setEnabled(may);
    m_commandRingNow->setToolTip(may ? RingNowToolTip : NoControlText);
}

void Form2::load()
{
    m_loading = true;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("Form1") && window != this)
            window->close();
    }
    // The minimizing before the first show is not counted as the user's: the window opens in
    // normal state, where the user sees the outcome of the link test.
    setWindowState(Qt::WindowMinimized);
    m_service.run();
    m_loading = false;
    setWindowState(m_minimizedFlag ? Qt::WindowMinimized : Qt::WindowNoState);
    m_label6->setText(QStringLiteral(" "));
    m_label4->setText(QStringLiteral(" "));
}

void Form2::ddw1(const QStringList& items)
{
    m_list1->clear();
    m_list1->addItems(items);
    if (!items.isEmpty())
        m_check1->setChecked(true);
}

void Form2::showNoTimes(const QString& message)
{
    // One box at a time: an unattended week must not pile them up.
    if (m_noTimesBox) {
        m_noTimesBox->setText(BidiText::isolated(message));
        m_noTimesBox->raise();
        return;
    }
    // Modeless: a reload runs from the tick, which must go on while nobody answers the box. It
    // opens once this window is shown, above it, where it is seen.
    const auto show = [this, message] {
        m_noTimesBox = MessageBox::showModeless(
            this, { message, Module1::AppTitle, MessageBox::Icon::None, QMessageBox::Ok, MessageBox::Reading::Default },
            windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    };
    if (isVisible())
        show();
    else
        QMetaObject::invokeMethod(this, show, Qt::QueuedConnection);
}

void Form2::showDayPlan(const DayPlan& plan)
{
    m_timetableLabel->setText(plan.headerText());
    m_timetableLabel->setVisible(!plan.headerText().isEmpty());
    m_dayNotice = plan.notice();
    showNotes();
}

void Form2::CommandRingNowClick()
{
    if (m_ringNowDialog) {
        m_ringNowDialog->raise();
        m_ringNowDialog->activateWindow();
        return;
    }
    m_ringNowDialog = new RingNowDialog(this);
    connect(m_ringNowDialog, &RingNowDialog::confirmed, this, [this](const QString& message) {
        Module1::Guarded([this, message] {
            const QString refusal = m_service.ringNow(message);
            // Modeless: the tick goes on while nobody answers the box.
            if (!refusal.isEmpty())
                MessageBox::showModeless(this,
                                         { refusal, RingNowDialog::Caption, MessageBox::Icon::Warning, QMessageBox::Ok,
                                           MessageBox::Reading::RightToLeft });
        });
    });
    m_ringNowDialog->open();
}

void Form2::tick(const QDateTime& now)
{
    const QString clockText = m_clockLocale.toString(now.time(), QStringLiteral("HH:mm:ss"));
    if (m_label2->text() != clockText) {
        m_label2->setText(clockText);
        countdown(now.time());
    }
    m_label4->setText(QString::number(m_list1->count()));
    m_label6->setText(ScheduleStore::TodayName);
}

void Form2::beeelonn(const Bell& bell)
{
    // A question about ringing by hand is out of date once a bell rings.
    if (m_ringNowDialog)
        m_ringNowDialog->reject();
    hide();
    (new Form3(m_service, bell))->show();
}

void Form2::showBellEnded(const RingOutcome& outcome)
{
    switch (outcome.ending) {
    case RingOutcome::Ending::Finished:
        // A bell the device confirmed puts earlier failures of bells behind us.
        m_downtimeNote.clear();
        setNotes(SuccessNotes, NotesNormal);
        break;
    case RingOutcome::Ending::NotConfirmed:
        setNotes(BellService::notConfirmedText(outcome.bell.time), NotesFailure);
        break;
    case RingOutcome::Ending::Closed:
        break;
    case RingOutcome::Ending::PortNotOpened:
        setNotes(BellService::portNotOpenedText(outcome.bell.time, outcome.problem), NotesFailure);
        break;
    }
    // The bell rang in place of its school file: said after how the bell ended.
    if (!outcome.soundProblem.isEmpty())
        setNotes(outcome.soundProblem, NotesFailure);
}

void Form2::reportPassed(const Bell& bell, BellEngine::PassReason reason)
{
    // While the link test has failed its report stays first: the passed bell goes under it.
    if (reason == BellEngine::PassReason::LinkTestFailed) {
        m_passedNote = BellEngine::passedText(bell, reason);
        showNotes();
        return;
    }
    setNotes(BellEngine::passedText(bell, reason), NotesFailure);
}

void Form2::countdown(const QTime& now)
{
    // The text depends on the minute and on position 1 only: the tick, once a second, makes it
    // anew when one of them has changed.
    const QString& next = m_service.nextBellTime();
    const int minute = now.hour() * 60 + now.minute();
    if (next != m_countdownNext || minute != m_countdownMinute) {
        m_countdownText = RunList::countdownText(next, now);
        m_countdownNext = next;
        m_countdownMinute = minute;
    }
    // Who rings is said where the user looks: a bell service of the system rings on when this
    // window is gone.
    setWindowTitle(m_service.ringsElsewhere() ? m_countdownText + ServiceRingsCaption : m_countdownText);
}

void Form2::reportLinkTest(LinkTest::Outcome outcome)
{
    switch (outcome) {
    case LinkTest::Outcome::NoAnswer:
        // A port that could not be opened says why, under the usual report.
        setNotes(m_service.portProblem().isEmpty() ? NoAnswerNotes
                                                   : NoAnswerNotes + QLatin1Char('\n') + m_service.portProblem(),
                 NotesFailure);
        setWindowTitle(QStringLiteral("خطاء في المنفذ"));
        break;
    case LinkTest::Outcome::WrongAnswer:
        setNotes(wrongAnswerNotes(), NotesFailure);
        setWindowTitle(QStringLiteral("خطاء في الكيبل او في المنفذ"));
        break;
    case LinkTest::Outcome::NoSupply:
        // The sound bell's supply is an audio output: the speakers, not an adapter, are to see to.
        if (m_service.bellIsSpeakers()) {
            setNotes(LinkTest::NoAudioOutputText + QStringLiteral(", علما بأن المؤقت لايعمل"), NotesFailure);
            setWindowTitle(QStringLiteral("لا يوجد مخرج صوت"));
            break;
        }
        setNotes(NoSupplyNotes, NotesFailure);
        setWindowTitle(QStringLiteral("يوجد مشكلةفي المحول"));
        break;
    case LinkTest::Outcome::Success:
        setNotes(SuccessNotes, NotesNormal);
        break;
    }
    // Why the port could not be opened, where the user points at the notes.
    m_labww->setToolTip(BidiText::isolated(m_service.portProblem()));
}

void Form2::setNotes(const QString& text, const QColor& background)
{
    m_note = text;
    m_noteBackground = background;
    m_passedNote.clear();
    showNotes();
}

void Form2::showNotes()
{
    // Trouble that lasts (a settings file or a timetable that cannot be read) stays in view
    // under the latest report until it is mended.
    // So does what today is by the school's calendar (a day off, a special timetable).
    QStringList lines { m_note };
    if (!m_passedNote.isEmpty())
        lines.append(m_passedNote);
    if (!m_downtimeNote.isEmpty())
        lines.append(m_downtimeNote);
    if (!m_dayNotice.isEmpty())
        lines.append(m_dayNotice);
    bool trouble = false;
    for (const QString& problem :
         { m_serviceProblem, m_soundProblem, m_settingsProblem, m_timetableProblem, m_clockProblem }) {
        if (!problem.isEmpty()) {
            lines.append(problem);
            trouble = true;
        }
    }
    m_labww->setText(BidiText::isolated(lines.join(QLatin1Char('\n'))));
    QPalette notesPalette = m_labww->palette();
    notesPalette.setColor(QPalette::Window, trouble ? NotesFailure : m_noteBackground);
    m_labww->setPalette(notesPalette);
}

void Form2::alwaysontop(QWidget* window, bool on)
{
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    const QRect geometry = window->geometry();
    const Qt::WindowStates state = window->windowState();
    const bool visible = window->isVisible();
    // Changing a window's flags hides it; it comes back where and as it was.
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    window->setGeometry(geometry);
    window->setWindowState(state);
    if (visible)
        window->show();
}

void Form2::closeEvent(QCloseEvent* event)
{
    if (windowState().testFlag(Qt::WindowMinimized)) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        event->ignore();
        return;
    }
    if (m_service.isTicking()) {
        m_wasOnTop = m_check1->isChecked();
        if (m_wasOnTop)
            m_check1->setChecked(false);
        // No is the default: a stray Enter must not stop the day's bells.
        const auto answer
            = MessageBox::show(this,
                               { StopQuestion, StopTitle, MessageBox::Icon::Critical,
                                 QMessageBox::Yes | QMessageBox::No, MessageBox::Reading::Default, QMessageBox::No });
        if (answer != QMessageBox::Yes) {
            event->ignore();
            if (m_wasOnTop)
                m_check1->setChecked(true);
            return;
        }
    }
    event->accept();
    m_service.stop();
    // The settings window opens once this one has gone.
    QMetaObject::invokeMethod(
        qApp, [] { Module1::Guarded(&Module1::ShowSettingsWindow); }, Qt::QueuedConnection);
}

void Form2::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        windowStateChanged();
}

void Form2::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    windowStateChanged();
}

void Form2::windowStateChanged()
{
    if (m_loading)
        return;
    m_minimizedFlag = (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
    if (windowState().testFlag(Qt::WindowMaximized))
        setWindowState(windowState() & ~Qt::WindowMaximized);
}

void Form2::mousePressEvent(QMouseEvent* event)
{
    const Qt::MouseButtons buttons = event->buttons();
    if (buttons == Qt::RightButton || buttons == Qt::MiddleButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    beginSystemMove();
    event->accept();
}

bool Form2::beginSystemMove()
{
    QWindow* window = windowHandle();
    return window && window->startSystemMove();
}

void Form2::mouseMoveEvent(QMouseEvent* event)
{
    m_label7->setText(HelpIdle);
    QWidget::mouseMoveEvent(event);
}

bool Form2::overControl(const QPoint& framePosition) const
{
    // Moves a control ignores reach the frame too; they keep the control's help text.
    for (QWidget* child = m_frame2->childAt(framePosition); child && child != m_frame2; child = child->parentWidget()) {
        if (child == m_command1 || child == m_command5 || child == m_check1 || child == m_list1
            || child == m_commandRingNow)
            return true;
    }
    return false;
}

bool Form2::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        if (watched == m_command1)
            m_label7->setText(HelpCommand1);
        else if (watched == m_command5)
            m_label7->setText(HelpCommand5);
        else if (watched == m_check1)
            m_label7->setText(HelpCheck1);
        else if (watched == m_list1 || watched == m_list1->viewport())
            m_label7->setText(HelpList1);
        else if (watched == m_commandRingNow)
            m_label7->setText(HelpRingNow);
        else if (watched == m_frame2 && !overControl(static_cast<QMouseEvent*>(event)->position().toPoint()))
            m_label7->setText(HelpIdle);
    }
    return QWidget::eventFilter(watched, event);
}
