/*
 * Builds the question shown before a manual ring: a message box, a ring button and a cancel
 * button, laid out right to left. Ringing closes the dialog and hands the typed text on through
 * confirmed(); cancelling only rejects, so no signal with a message goes out.
 */
#include "runtime/RingNowDialog.h"

#include "engine/BellEngine.h"
#include "engine/RingNowProtocol.h"
#include "startup/Controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

const QString RingNowDialog::Caption = QStringLiteral("اقرع الجرس الآن");

RingNowDialog::RingNowDialog(QWidget* parent)
    : QDialog(parent)
    , m_message(new QLineEdit(this))
    , m_ring(new QPushButton(QStringLiteral("اقرع الجرس"), this))
    , m_cancel(new QPushButton(QStringLiteral("الغاء"), this))
{
    setObjectName(QStringLiteral("RingNowDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(Caption);

    m_message->setObjectName(QStringLiteral("MessageText"));
    // The placeholder is only drawn and is not part of text(): a box left empty sends an empty
    // string, not this message.
    m_message->setPlaceholderText(BellEngine::ManualBellMessage);
    m_message->setMaxLength(RingNowProtocol::MessageLength);
    m_ring->setObjectName(QStringLiteral("CommandRing"));
    m_ring->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("CommandCancel"));
    // The text is taken first, then the dialog closes, then the signal goes out, so the slots run
    // with the question already off the screen. With WA_DeleteOnClose, accept() only schedules the
    // deletion, which leaves the object valid for the emit.
    connect(m_ring, &QPushButton::clicked, this, [this] {
        const QString message = m_message->text();
        accept();
        Q_EMIT confirmed(message);
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* question = Controls::label(
        QStringLiteral("LabelQuestion"),
        QStringLiteral("هل تريد قرع الجرس الآن؟ يقرع بعدد المرات والمدة المحددة في الاعدادات، ولا يغير جدول اليوم."),
        this);
    question->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ring);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addWidget(Controls::label(QStringLiteral("LabelMessage"),
                                      QStringLiteral("الرسالة التي تظهر على الشاشة (اتركها فارغة للرسالة العامة):"),
                                      this));
    layout->addWidget(m_message);
    layout->addLayout(buttons);
    resize(380, sizeHint().height());
}
