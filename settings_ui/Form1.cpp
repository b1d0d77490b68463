#include "Form1.h"

#include "DaySlots.h"
#include "ScheduleStore.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QVBoxLayout>

const QString Form1::Caption = QStringLiteral("نافذة الأعدادات");

Form1::Form1(QWidget* parent)
    : QWidget(parent)
    , m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("Form1"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(Caption);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    for (qint16 slot = 0; slot < DaySlots::DayCount; ++slot)
        m_tabs->addTab(new QWidget(m_tabs), DaySlots::plainName(slot));
    m_tabs->addTab(new QWidget(m_tabs), QStringLiteral("خيارات"));
    m_tabs->setCurrentIndex(ScheduleStore::DaySlot);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    resize(640, 480);
}

void Form1::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Until the window has its Exit button, closing it ends the program.
    QCoreApplication::quit();
}
