#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

// Asks before the bell is rung by hand, and for the message the ring window shows (the
// default one when the box is left empty). It waits without holding up the timer window's tick.
class RingNowDialog : public QDialog
{
    Q_OBJECT

public:
    static const QString Caption;

    explicit RingNowDialog(QWidget* parent = nullptr);

    QLineEdit* MessageText() const { return m_message; }
    QPushButton* CommandRing() const { return m_ring; }
    QPushButton* CommandCancel() const { return m_cancel; }

Q_SIGNALS:
    // The user asked to ring, with the message typed (possibly empty).
    void confirmed(const QString& message);

private:
    QLineEdit* m_message;
    QPushButton* m_ring;
    QPushButton* m_cancel;
};
