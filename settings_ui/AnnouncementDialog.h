#pragma once

#include "recording/AnnouncementRecorder.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Records a short announcement into the school's sound folder: record, stop, listen again, then
// keep it under a name or discard it. The recorder decides; the dialog shows its state and asks
// before a take is lost or a file replaced.
class AnnouncementDialog : public QDialog
{
    Q_OBJECT

public:
    static const QString Caption;

    explicit AnnouncementDialog(QWidget* parent = nullptr, qint64 limit = AnnouncementRecorder::LimitMilliseconds);
    ~AnnouncementDialog() override;

    AnnouncementRecorder& recorder() { return *m_recorder; }

Q_SIGNALS:
    // A take was kept in the folder as `name`.
    void kept(const QString& name);

protected:
    void done(int result) override;

private:
    void showState();
    void showDuration(qint64 milliseconds);
    void recordClicked();
    void listenClicked();
    void keepClicked();
    void discardClicked();
    void say(const QString& text);

    AnnouncementRecorder* m_recorder = nullptr;
    QLabel* m_microphone = nullptr;
    QLabel* m_elapsed = nullptr;
    QLabel* m_notes = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_record = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_listen = nullptr;
    QPushButton* m_keep = nullptr;
    QPushButton* m_discard = nullptr;
};
