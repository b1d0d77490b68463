#include "Form2.h"

#include "Module1.h"

#include <QCloseEvent>
#include <QTimer>

const QString Form2::InitialCaption = QStringLiteral("عرض الأوقات المتوفرة,       انتظر حتى يتم اختبار المنفذ");

Form2::Form2(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(InitialCaption);
    resize(400, 310);
}

void Form2::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Leaving the timer window leads back to the settings window, once this one is gone.
    QTimer::singleShot(0, [] { Module1::Guarded(&Module1::ShowSettingsWindow); });
}
