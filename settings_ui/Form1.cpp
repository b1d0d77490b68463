#include "Form1.h"

#include "DaySlots.h"
#include "Form2.h"
#include "Module1.h"
#include "ScheduleStore.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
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
    // No close box: the program is left through Exit, the settings window through Run.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    for (qint16 slot = 0; slot < DaySlots::DayCount; ++slot)
        m_tabs->addTab(new QWidget(m_tabs), DaySlots::plainName(slot));
    m_tabs->addTab(new QWidget(m_tabs), QStringLiteral("خيارات"));
    m_tabs->setCurrentIndex(ScheduleStore::DaySlot);

    auto* runButton = new QPushButton(QStringLiteral("تشغـــيل"), this);
    runButton->setObjectName(QStringLiteral("Command10"));
    runButton->setToolTip(QStringLiteral("تشغيل المؤقت"));
    connect(runButton, &QPushButton::clicked, this, &Form1::run);
    auto* exitButton = new QPushButton(QStringLiteral("خروج"), this);
    exitButton->setObjectName(QStringLiteral("Command3"));
    exitButton->setToolTip(QStringLiteral("انهاء البرنامج"));
    connect(exitButton, &QPushButton::clicked, qApp, &QCoreApplication::quit);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(runButton);
    buttons->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    resize(640, 480);
}

void Form1::run()
{
    Module1::SettingsLoaded = false;
    close();
    (new Form2)->show();
}
