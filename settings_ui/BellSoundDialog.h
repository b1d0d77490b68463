#pragma once

#include "schedule/BellSoundStore.h"
#include "schedule/BellTable.h"

#include <QDialog>
#include <QVariant>

class SoundAudition;
class QComboBox;
class QPushButton;

// Chooses the sound of one bell of the day being edited: the bell as always, one of the school's
// files, or the rings and then the file. The files are those of the school's sound folder; «تشغيل»
// plays the chosen one once to hear it. BellSoundStore writes the choice; a refusal is said and the
// dialog stays open.
class BellSoundDialog : public QDialog
{
    Q_OBJECT

public:
    static const QString Caption;

    // The bell is the row with `sequence` (sw1) in `table`.
    BellSoundDialog(const BellTable& table, const QVariant& sequence, QWidget* parent = nullptr);
    ~BellSoundDialog() override;

    // The choice as the dialog shows it now.
    BellSoundStore::Choice choice() const;
    // The files of the school's sound folder that a bell may play, by name.
    static QStringList schoolFiles();

Q_SIGNALS:
    void saved();

private:
    void kindChanged();
    void playClicked();
    void stopPlaying();
    void recordClicked();
    void saveClicked();

    BellTable m_table;
    QVariant m_sequence;
    QComboBox* m_kind = nullptr;
    QComboBox* m_file = nullptr;
    QPushButton* m_play = nullptr;
    QPushButton* m_save = nullptr;
    SoundAudition* m_audition = nullptr;
};
