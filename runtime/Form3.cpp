#include "Form3.h"

#include "Form2.h"
#include "IntervalTimer.h"
#include "Module1.h"
#include "ScheduleStore.h"
#include "SerialLine.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

const QString Form3::Caption = QStringLiteral("رسالة");

Form3::Form3(Form2* timerWindow)
    : m_timerWindow(timerWindow)
    , m_label8(new QLabel(this))
    , m_timeroff(new IntervalTimer(this))
{
    setObjectName(QStringLiteral("Form3"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(Caption);

    m_label8->setObjectName(QStringLiteral("Label8"));
    m_label8->setText(Module1::BellMessage);
    m_label8->setAlignment(Qt::AlignCenter);
    m_label8->setWordWrap(true);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(26.25);
    font.setBold(true);
    m_label8->setFont(font);
    m_label8->setStyleSheet(QStringLiteral("color: red;"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label8);
    resize(600, 300);

    m_timeroff->setObjectName(QStringLiteral("Timeroff"));
    connect(m_timeroff, &IntervalTimer::timeout, this, [this] { Module1::Guarded([this] { finish(); }); });
    m_timeroff->setInterval(FinishMilliseconds);
}

void Form3::finish()
{
    m_timeroff->setInterval(0);
    hide();
    setWindowState(Qt::WindowMinimized);
    ScheduleStore::ScheduleConnection->Open(ScheduleStore::ConnectionString, QString(), QString(), -1);
    if (m_timerWindow)
        m_timerWindow->ladd2();
    close();
}

void Form3::closeEvent(QCloseEvent* event)
{
    event->accept();
    m_timeroff->setInterval(0);
    if (!m_timerWindow)
        return;
    m_timerWindow->show();
    m_timerWindow->Timer1()->setInterval(Form2::TickMilliseconds);
    SerialLine* line = m_timerWindow->MSCom1();
    line->setCommPort(line->CommPort());
    line->setPortOpen(true);
}
