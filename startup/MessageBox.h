#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

class QWidget;

// Every message box of the program goes through here. Tests switch on answering in advance:
// boxes are then recorded and answered from a queue (or with their first button) instead of
// being shown, so no test ever blocks on a dialog.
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
    };

    // Shows a modal box and returns the button pressed. Text is always aligned right.
    static QMessageBox::StandardButton show(QWidget* parent, const Request& request);
    static QMessageBox::StandardButton show(QWidget* parent, const QString& text, const QString& title,
                                            Icon icon = Icon::None,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            Reading reading = Reading::RightToLeft);

    // Shows the box without waiting for it, so the timers go on while nobody answers it; `onTop`
    // keeps it in the topmost band with its window. The box, or nullptr when answered in advance.
    static QMessageBox* showModeless(QWidget* parent, const Request& request, bool onTop = false);

    // Test seam.
    static void setAnswerInAdvance(bool on);
    static void queueAnswer(QMessageBox::StandardButton answer);
    static const QList<Request>& shown();
    static void clearShown();
};
