#pragma once

#include "schedule/BellSoundStore.h"
#include "schedule/BellTable.h"

#include <QDialog>
#include <QVariant>

class DataGrid;
class QAction;
class SoundAudition;
class QComboBox;
class QLabel;
class QPushButton;

// Chooses the sound of one bell of the day or special timetable being edited: the bell as always,
// one of the school's files, or the rings and then the file. The files are those of the school's
// sound folder; «تشغيل» plays the chosen one once to hear it, and LabelFileLength says how long it
// lasts. BellSoundStore writes the choice; a refusal is said and the dialog stays open. A file that
// would still play when the next bell falls due (FileOverrun) is stored only once the user says so.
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
    // LabelFileLength's words for a file of `milliseconds` (-1: it cannot be read), and for a
    // file named in the store that the folder no longer has.
    static QString lengthText(qint64 milliseconds);
    static QString missingText();

    // The item «صوت الجرس...» of the menu of `grid`'s rows, named `name`: off until its owner's
    // edit mode turns it on. The button row has no room left for it on small screens.
    static QAction* addRowAction(DataGrid& grid, const QString& name);
    // Opens the dialog over `parent` for the current row of `grid`, which shows `table`: the cell
    // still being edited is written first (nothing opens when it was refused), and a grid with no
    // current row says how to choose one.
    static void openForCurrentRow(const BellTable& table, DataGrid& grid, QWidget* parent);

Q_SIGNALS:
    void saved();

private:
    void kindChanged();
    void showLength();
    void playClicked();
    void stopPlaying();
    void recordClicked();
    void saveClicked();

    BellTable m_table;
    QVariant m_sequence;
    QComboBox* m_kind = nullptr;
    QComboBox* m_file = nullptr;
    QLabel* m_length = nullptr;
    QPushButton* m_play = nullptr;
    QPushButton* m_save = nullptr;
    SoundAudition* m_audition = nullptr;
};
