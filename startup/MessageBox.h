#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// Every message box of the program goes through here. Boxes belong to the window they speak for
// (so they open above it), read right to left with their standard buttons in Arabic (see
// DesktopLook), and isolate the left-to-right runs of their text (BidiText).
//
// Tests switch on answering in advance: boxes are then recorded and answered from a queue (or
// with their first button) instead of being shown, so no test ever blocks on a dialog. A test
// that wants the real box sets a user that acts on it with keys and clicks instead.
class MessageBox
{
public:
    enum class Icon
    {
        None,
        Information,
        Warning,
        Critical,
        Question
    };
    // Right to left: the text against the right edge. Default: the text against the leading
    // edge of the box, which is the right edge too on this right-to-left desktop.
    enum class Reading
    {
        RightToLeft,
        Default
    };

    struct Request
    {
        QString text;
        QString title;
        Icon icon = Icon::None;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        Reading reading = Reading::RightToLeft;
        // The button that Enter presses; NoButton leaves the choice to the box (its first).
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };

    // Shows a modal box over `parent`'s window and returns the button pressed. Without a parent
    // the box belongs to the program's active window, if any.
    static QMessageBox::StandardButton show(QWidget* parent, const Request& request);
    static QMessageBox::StandardButton show(QWidget* parent, const QString& text, const QString& title,
                                            Icon icon = Icon::None,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            Reading reading = Reading::RightToLeft);

    // A question whose Yes changes what cannot be put back: Yes and No, with No the default so that
    // Enter alone changes nothing. True when Yes was pressed.
    static bool confirmed(QWidget* parent, const QString& question, const QString& title);
    // Shows the box without waiting for it, so the timers go on while nobody answers it; `onTop`
    // keeps it in the topmost band with its window. A box whose window is not shown yet opens
    // once that window is, in front of it. The box, or nullptr when answered in advance.
    static QMessageBox* showModeless(QWidget* parent, const Request& request, bool onTop = false);

    // Test seam.
    static void setAnswerInAdvance(bool on);
    static void queueAnswer(QMessageBox::StandardButton answer);
    static const QList<Request>& shown();
    static void clearShown();
    // While set, each modal box is built and shown for real (still recorded), and `user` acts on
    // the live box from inside its own event loop; a box the user leaves open is closed after.
    static void setLiveUser(std::function<void(QMessageBox& box)> user);
};
