#include "startup/MessageBox.h"

#include <QGuiApplication>
#include <QQueue>

namespace {
bool answerInAdvance = false;
QQueue<QMessageBox::StandardButton> answers;
QList<MessageBox::Request> requests;

QMessageBox::Icon toQt(MessageBox::Icon icon)
{
    switch (icon) {
    case MessageBox::Icon::None:
        return QMessageBox::NoIcon;
    case MessageBox::Icon::Information:
        return QMessageBox::Information;
    case MessageBox::Icon::Warning:
        return QMessageBox::Warning;
    case MessageBox::Icon::Critical:
        return QMessageBox::Critical;
    case MessageBox::Icon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton firstButton(QMessageBox::StandardButtons buttons)
{
    for (int bit = 0; bit < 32; ++bit) {
        const auto button = static_cast<QMessageBox::StandardButton>(1u << bit);
        if (buttons.testFlag(button) && button != QMessageBox::NoButton)
            return button;
    }
    return QMessageBox::NoButton;
}

void prepare(QMessageBox& box, const MessageBox::Request& request)
{
    box.setIcon(toQt(request.icon));
    box.setWindowTitle(request.title);
    box.setText(request.text);
    box.setStandardButtons(request.buttons);
    box.setLayoutDirection(request.reading == MessageBox::Reading::RightToLeft ? Qt::RightToLeft
                                                                               : QGuiApplication::layoutDirection());
    box.setTextFormat(Qt::PlainText);
    box.setStyleSheet(QStringLiteral("QLabel { qproperty-alignment: 'AlignRight | AlignVCenter'; }"));
}
} // namespace

QMessageBox::StandardButton MessageBox::show(QWidget* parent, const Request& request)
{
    if (answerInAdvance) {
        requests.append(request);
        return answers.isEmpty() ? firstButton(request.buttons) : answers.dequeue();
    }
    QMessageBox box(parent);
    prepare(box, request);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox* MessageBox::showModeless(QWidget* parent, const Request& request, bool onTop)
{
    if (answerInAdvance) {
        requests.append(request);
        return nullptr;
    }
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    prepare(*box, request);
    if (onTop)
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->show();
    return box;
}

QMessageBox::StandardButton MessageBox::show(QWidget* parent, const QString& text, const QString& title, Icon icon,
                                             QMessageBox::StandardButtons buttons, Reading reading)
{
    return show(parent, Request { text, title, icon, buttons, reading });
}

void MessageBox::setAnswerInAdvance(bool on)
{
    answerInAdvance = on;
    answers.clear();
    requests.clear();
}

void MessageBox::queueAnswer(QMessageBox::StandardButton answer)
{
    answers.enqueue(answer);
}

const QList<MessageBox::Request>& MessageBox::shown()
{
    return requests;
}

void MessageBox::clearShown()
{
    requests.clear();
}
