/*
 * Builds the program's message boxes from a Request, or answers them without a window while
 * answering in advance is on. The modal and modeless paths share ownerFor, which picks the window
 * a box stays above, and prepare, which applies the request. A modal box returns its button once
 * its own event loop ends; a modeless one returns at once and may wait for its owner to appear.
 * The recorded requests, queued answers and live user are state of the whole process, and
 * setAnswerInAdvance clears them together.
 */
#include "startup/MessageBox.h"

#include "settings/BidiText.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QQueue>

namespace {
bool answerInAdvance = false;
QQueue<QMessageBox::StandardButton> answers;
QList<MessageBox::Request> requests;
std::function<void(QMessageBox&)> liveUser;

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

// The lowest set bit wins, whatever the request's default button is: for Yes (0x4000) and No
// (0x10000) the result is Yes, although confirmed() makes No the default. An empty set gives
// NoButton.
QMessageBox::StandardButton firstButton(QMessageBox::StandardButtons buttons)
{
    for (int bit = 0; bit < 32; ++bit) {
        const auto button = static_cast<QMessageBox::StandardButton>(1u << bit);
        if (buttons.testFlag(button) && button != QMessageBox::NoButton)
            return button;
    }
    return QMessageBox::NoButton;
}

// The window a box speaks for: the parent's window, else the window the user is working in.
QWidget* ownerFor(QWidget* parent)
{
    if (parent)
        return parent->window();
    // An open modal dialog comes before the active window, since it blocks input to the windows
    // beneath it.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// Shows a modeless box once its owner is on screen. A box shown before its window (a notice the
// window gives while it loads) has no window to stay above yet, and the window then opens over it.
class ShowWithOwner : public QObject
{
public:
    // Being a child of the box, the filter is destroyed with it if the box goes before the owner
    // is ever shown.
    ShowWithOwner(QMessageBox* box, QWidget* owner)
        : QObject(box)
        , m_box(box)
    {
        owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            // After the owner's own showing is done.
            QMetaObject::invokeMethod(
                m_box,
                [box = m_box] {
                    // Checked again because the call is queued: the owner may have been hidden
                    // since its Show event.
                    if (box->parentWidget() && box->parentWidget()->isVisible())
                        box->show();
                },
                Qt::QueuedConnection);
            deleteLater();
        }
        return false;
    }

private:
    QMessageBox* m_box;
};

void prepare(QMessageBox& box, const MessageBox::Request& request)
{
    box.setIcon(toQt(request.icon));
    box.setWindowTitle(request.title);
    // Plain text keeps characters such as < and & in a message from being read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(BidiText::isolated(request.text));
    box.setStandardButtons(request.buttons);
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    box.setLayoutDirection(Qt::RightToLeft);
    // In a right-to-left box Qt mirrors a plain right alignment to the left edge: the right edge
    // is asked for as an absolute one.
    const Qt::Alignment edge
        = request.reading == MessageBox::Reading::RightToLeft ? Qt::AlignAbsolute | Qt::AlignRight : Qt::AlignLeading;
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->setAlignment(edge | Qt::AlignVCenter);
}
} // namespace

QMessageBox::StandardButton MessageBox::show(QWidget* parent, const Request& request)
{
    if (answerInAdvance) {
        requests.append(request);
        if (!liveUser)
            return answers.isEmpty() ? firstButton(request.buttons) : answers.dequeue();
    }
    QMessageBox box(ownerFor(parent));
    prepare(box, request);
    if (liveUser) {
        QPointer<QMessageBox> live(&box);
        // Queued before exec(), which blocks: the call is delivered by the box's own event loop,
        // when the box is already up.
        QMetaObject::invokeMethod(
            &box,
            [live] {
                liveUser(*live);
                if (live && live->isVisible())
                    live->reject();
            },
            Qt::QueuedConnection);
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox* MessageBox::showModeless(QWidget* parent, const Request& request, bool onTop)
{
    // A modeless box takes no answer from the queue, and a live user does not bring it up either.
    if (answerInAdvance) {
        requests.append(request);
        return nullptr;
    }
    auto* box = new QMessageBox(ownerFor(parent));
    // The box deletes itself when closed, or goes with its owner, so a caller that keeps the
    // returned pointer needs a QPointer.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    prepare(*box, request);
    // Set before showing, because changing a window flag hides a visible widget.
    if (onTop)
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    if (box->parentWidget() && !box->parentWidget()->isVisible())
        new ShowWithOwner(box, box->parentWidget());
    else
        box->show();
    return box;
}

QMessageBox::StandardButton MessageBox::show(QWidget* parent, const QString& text, const QString& title, Icon icon,
                                             QMessageBox::StandardButtons buttons, Reading reading)
{
    return show(parent, Request { text, title, icon, buttons, reading });
}

bool MessageBox::confirmed(QWidget* parent, const QString& question, const QString& title)
{
    Request request { question, title, Icon::Question, QMessageBox::Yes | QMessageBox::No };
    request.defaultButton = QMessageBox::No;
    return show(parent, request) == QMessageBox::Yes;
}

void MessageBox::setAnswerInAdvance(bool on)
{
    // Switching on or off starts afresh, so answers and a live user have to be set after this
    // call.
    answerInAdvance = on;
    answers.clear();
    requests.clear();
    liveUser = nullptr;
}

void MessageBox::queueAnswer(QMessageBox::StandardButton answer)
{
    answers.enqueue(answer);
}

const QList<MessageBox::Request>& MessageBox::shown()
{
    // The reference follows the live list: later boxes add to it and clearShown() empties it.
    return requests;
}

void MessageBox::clearShown()
{
    requests.clear();
}

void MessageBox::setLiveUser(std::function<void(QMessageBox& box)> user)
{
    liveUser = std::move(user);
}
