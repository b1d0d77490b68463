#include "runtime/Form2.h"

#include "runtime/Form3.h"
#include "runtime/SerialLine.h"
#include "schedule/Clock.h"
#include "schedule/DayQueries.h"
#include "schedule/DaySlots.h"
#include "schedule/ScheduleStore.h"
#include "startup/BidiText.h"
#include "startup/IntervalTimer.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"
#include "startup/Settings.h"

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

namespace {
const QString HelpIdle = QStringLiteral("تعليمات:");
const QString HelpCommand1 = QStringLiteral("هذا الزر للخروج من هذة النافذة ");
const QString HelpCommand5 = QStringLiteral("هذا الزر لتصغير النافذة ");
const QString HelpCheck1 = QStringLiteral("هذا الزر  لجعل النافذة فوق كل النوافذ الأحرى ");
const QString HelpList1 = QStringLiteral("هنا  توجد جميع  الأوقات مرتبة حسب الزمن ");

const QString StopQuestion = QStringLiteral("هل تريد ايقاف المؤقت والرجوع الى نافذة الأعدادات");
const QString StopTitle = QStringLiteral("تحذير");

const QColor NotesNormal(224, 239, 255);
const QColor NotesFailure(241, 192, 192);
// The usual colour of an inactive title bar; the window and its list wear it.
const QColor InactiveTitleBar(191, 205, 219);

const QString NoAnswerNotes = QStringLiteral(
    " اذهب الى خيارات في نافذة الاعدادات ثم اختر المنفذ الصحيح ,وكذلك يمكنك اختبار المنفذ من هناك , علما بأن "
    "المؤقت لايعمل 000 ");
const QString WrongAnswerNotes
    = QStringLiteral("  تم ارسال البيات  ولكن استقبلت بشكل غير سليم,  ربما يكون هذا المنفذ مستعمل من قبل جهاز "
                     "مويم او نحوه,او ربما تم فصل كيبل البيانات واعيد مرة اخرى تاكدمن التوصيلات جيدااو اختر "
                     "المنفذ الذي تم وصل الجهاز اليه 000")
    + QStringLiteral("علما بأن المؤقت لايعمل") + QStringLiteral("       وشكرا ");
const QString NoSupplyNotes = QStringLiteral("لم يتم ايصال الجهد 12 فولت, علما بأن المؤقت لايعمل");
const QString SuccessNotes = QStringLiteral("تم ارسال البيانات واستقبلت بشكل سليم ,  وعلية فأن المؤقت يعمل بشكل سليم");

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}
} // namespace

Form2::Form2(QWidget* parent)
    : QWidget(parent)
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

    m_timer1 = new IntervalTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    connect(m_timer1, &IntervalTimer::timeout, this, [this] {
        Module1::Guarded([this] {
            try {
                tick();
            } catch (...) {
                // The error's message box waits for its answer in an event loop of its own: the
                // tick must not run into the same error again meanwhile.
                m_timer1->setInterval(0);
                throw;
            }
        });
    });

    m_comm = new SerialLine(this);
    m_comm->setObjectName(QStringLiteral("MSCom1"));
    connect(m_comm, &SerialLine::OnComm, this, [this] { Module1::Guarded([this] { carrierChanged(); }); });

    m_linkTest = new LinkTest(m_comm, LinkTestWaitMilliseconds, this);
    m_linkTest->setObjectName(QStringLiteral("LinkTest"));
    connect(m_linkTest, &LinkTest::finished, this,
            [this](LinkTest::Outcome outcome) { Module1::Guarded([this, outcome] { reportLinkTest(outcome); }); });

    buildControls();
    resize(400, 310);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Module1::Guarded([this] { load(); });
}

Form2::~Form2() = default;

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

    m_label3 = makeLabel(QStringLiteral("Label3"), QStringLiteral("الأوقــــــات المتوفرة ليوم"), m_frame2);
    m_label6 = makeLabel(QStringLiteral("Label6"), QString(), m_frame2);
    m_label5 = makeLabel(QStringLiteral("Label5"), QStringLiteral("="), m_frame2);
    m_label4 = makeLabel(QStringLiteral("Label4"), QString(), m_frame2);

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
    m_command1->setToolTip(QStringLiteral(" ايقاف تشغيل المؤقت والرجوع الى نافذة الأعدادات"));
    connect(m_command1, &QPushButton::clicked, this, &QWidget::close);

    m_labww = makeLabel(QStringLiteral("Labww"), QStringLiteral("ملاحظات :"), m_frame2);
    m_labww->setFrameShape(QFrame::Box);
    m_labww->setWordWrap(true);
    m_labww->setAutoFillBackground(true);
    m_labww->setMinimumHeight(60);
    setNotes(m_labww->text(), NotesNormal);

    m_label7 = makeLabel(QStringLiteral("Label7"), HelpIdle, m_frame2);
    m_label7->setFrameShape(QFrame::Box);

    for (QWidget* control : { static_cast<QWidget*>(m_command1), static_cast<QWidget*>(m_command5),
                              static_cast<QWidget*>(m_check1), static_cast<QWidget*>(m_list1) }) {
        control->setMouseTracking(true);
        control->installEventFilter(this);
    }

    // Never shown: the clock text whose change drives the countdown, and the carrier-detect
    // indicator of the device link.
    m_label2 = makeLabel(QStringLiteral("Label2"), QStringLiteral("Label2"), m_frame2);
    m_label2->hide();
    m_label8 = makeLabel(QStringLiteral("Label8"), QStringLiteral("Label8"), m_frame2);
    m_label8->hide();

    auto* header = new QHBoxLayout;
    header->addWidget(m_label3);
    header->addWidget(m_label6);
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
    layout->addWidget(m_labww);
    layout->addWidget(m_label7);
}

void Form2::load()
{
    m_loading = true;
    m_linkTest->setSupplyMissing(false);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("Form1") && window != this)
            window->close();
    }
    testing();
    // The minimizing before the first show is not counted as the user's: the window opens in
    // normal state, where the user sees the outcome of the link test.
    setWindowState(Qt::WindowMinimized);
    ladd2();
    m_loading = false;
    setWindowState(m_minimizedFlag ? Qt::WindowMinimized : Qt::WindowNoState);
    m_label6->setText(QStringLiteral(" "));
    m_label4->setText(QStringLiteral(" "));
}

void Form2::testing()
{
    m_linkTest->start();
}

void Form2::ladd2()
{
    const QDate today = Clock::currentDate();
    // A window left running past midnight goes on with the new day, as a fresh start would; so
    // does one opened from a settings window that was left open past midnight. The first run's
    // options slot is not a day and stays as it is.
    const bool dayChanged = m_listDate.isValid() ? today != m_listDate
                                                 : DaySlots::isDay(ScheduleStore::DaySlot)
            && ScheduleStore::DaySlot != DaySlots::slotForWeekday(static_cast<Qt::DayOfWeek>(today.dayOfWeek()));
    if (dayChanged)
        ScheduleStore::SelectToday();
    m_listDate = today;

    Connection& connection = *ScheduleStore::ScheduleConnection;
    if (connection.State() == Connection::adStateClosed)
        connection.Open(ScheduleStore::ConnectionString, QString(), QString(), -1);
    Recordset& runList = *ScheduleStore::DayRecordsets[ScheduleStore::RunListSlot];
    if (runList.State() == Recordset::adStateOpen)
        runList.Close();
    if (DaySlots::isDay(ScheduleStore::DaySlot)) {
        runList.Open(DayQueries::RunListQuery(ScheduleStore::DaySlot), connection, Recordset::adOpenStatic,
                     Recordset::adLockOptimistic, -1);
        ddw1();
    }
    Settings::refreshCopies();
}

void Form2::ddw1()
{
    m_runList.clear();
    m_list1->clear();
    Recordset& rows = *ScheduleStore::DayRecordsets[ScheduleStore::RunListSlot];
    // Both boxes are modeless (see showNoTimes).
    if (rows.State() == Recordset::adStateOpen && rows.AtEOF()) {
        showNoTimes();
        return;
    }
    if (rows.State() == Recordset::adStateOpen)
        rows.MoveFirst();
    if (rows.State() != Recordset::adStateOpen) {
        MessageBox::showModeless(this,
                                 { QStringLiteral("السجل مغلق"), QStringLiteral("4444444"), MessageBox::Icon::None,
                                   QMessageBox::Ok, MessageBox::Reading::Default });
        return;
    }

    const QString now = RunList::timeText(Clock::currentTime());
    const QString rungThrough = m_rungDate == m_listDate ? m_rungTime : QString();
    m_list1->addItems(m_runList.fill(rows, now, rungThrough));
    ScheduleStore::ScheduleConnection->Close();
    // Rows that are all behind us leave the day as empty as no rows at all, and say so alike.
    if (m_list1->count() == 0) {
        showNoTimes();
        return;
    }
    m_check1->setChecked(true);
}

void Form2::showNoTimes()
{
    // Modeless: a reload runs from the tick, which must go on while nobody answers the box.
    MessageBox::showModeless(this,
                             { ScheduleStore::NoTimesMessages.value(ScheduleStore::DaySlot), Module1::AppTitle,
                               MessageBox::Icon::None, QMessageBox::Ok, MessageBox::Reading::Default });
}

void Form2::tick()
{
    const QDateTime now = Clock::currentDateTime();
    if (now.date() != m_listDate)
        ladd2();
    const QString nowText = RunList::timeText(now.time());
    // A bell whose second went by without a tick is passed over, not rung late: the reload from
    // now on brings the next bell to position 1.
    if (m_runList.isPassed(nowText))
        ladd2();
    if (m_runList.isDue(nowText)) {
        m_comm->setPortOpen(false);
        Module1::BellMessage = m_runList.RunMessages(1);
        beeelonn();
    }
    // The clock text, and with it the countdown, changes once a second: the other ticks of the
    // second skip the locale's formatting.
    if (nowText != m_clockSecond) {
        m_clockSecond = nowText;
        const QString clockText = Module1::locale().toString(now.time(), QStringLiteral("HH:mm:ss"));
        if (m_label2->text() != clockText) {
            m_label2->setText(clockText);
            countdown();
        }
    }
    m_label4->setText(QString::number(m_list1->count()));
    m_label6->setText(ScheduleStore::TodayName);
}

void Form2::beeelonn()
{
    m_timer1->setInterval(0);
    // A re-test still waiting would read a port the ring window now drives.
    m_linkTest->cancel();
    m_rungDate = m_listDate;
    m_rungTime = m_runList.RunTimes(1);
    hide();
    (new Form3(this))->show();
    Q_EMIT bellHandedOver(m_rungTime);
}

void Form2::countdown()
{
    setWindowTitle(RunList::countdownText(m_runList.RunRawTimes(1), Clock::currentTime()));
}

void Form2::reportLinkTest(LinkTest::Outcome outcome)
{
    switch (outcome) {
    case LinkTest::Outcome::NoAnswer:
        setNotes(NoAnswerNotes, NotesFailure);
        setWindowTitle(QStringLiteral("خطاء في المنفذ"));
        m_timer1->setInterval(0);
        break;
    case LinkTest::Outcome::WrongAnswer:
        setNotes(WrongAnswerNotes, NotesFailure);
        setWindowTitle(QStringLiteral("خطاء في الكيبل او في المنفذ"));
        m_timer1->setInterval(0);
        break;
    case LinkTest::Outcome::NoSupply:
        setNotes(NoSupplyNotes, NotesFailure);
        setWindowTitle(QStringLiteral("يوجد مشكلةفي المحول"));
        m_timer1->setInterval(0);
        break;
    case LinkTest::Outcome::Success:
        setNotes(SuccessNotes, NotesNormal);
        m_timer1->setInterval(TickMilliseconds);
        break;
    }
    // Why the port could not be opened, where the user points at the notes.
    m_labww->setToolTip(BidiText::isolated(m_linkTest->portProblem()));
}

void Form2::carrierChanged()
{
    const QString indicator = m_comm->CDHolding() ? QStringLiteral("0") : QStringLiteral("1");
    if (m_label8->text() == indicator)
        return;
    m_label8->setText(indicator);
    if (isVisible())
        testing();
}

void Form2::reportNote(const QString& text, const QColor& background)
{
    setNotes(text, background);
}

void Form2::setNotes(const QString& text, const QColor& background)
{
    m_labww->setText(BidiText::isolated(text));
    QPalette notesPalette = m_labww->palette();
    notesPalette.setColor(QPalette::Window, background);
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
    if (m_timer1->isActive()) {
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
    m_timer1->setInterval(0);
    m_linkTest->cancel();
    m_comm->setPortOpen(false);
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
        if (child == m_command1 || child == m_command5 || child == m_check1 || child == m_list1)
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
        else if (watched == m_frame2 && !overControl(static_cast<QMouseEvent*>(event)->position().toPoint()))
            m_label7->setText(HelpIdle);
    }
    return QWidget::eventFilter(watched, event);
}
