#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class ListChooser;
class QPushButton;
class QRadioButton;

// The options tab of the settings window: autostart, the start window, the port with its test
// button, the day preview chooser and the three ring parameters. Option and port changes are
// stored at once, the ring parameters by Apply. The option handlers act only while
// Module1::SettingsLoaded is true, so the selections made by strrr() write nothing.
class OptionsPanel : public QWidget
{
    Q_OBJECT

public:
    static const QString ChooserText;

    explicit OptionsPanel(QWidget* parent = nullptr);

    // Loads the stored settings into the panel and refreshes the settings copies.
    void strrr();

    // The chooser of the bell's sound file, not yet shown, starting at `current`. Qt's own dialog
    // rather than the desktop's: it reads right to left, and its buttons are made wide enough
    // for their Arabic labels.
    static QFileDialog* soundFileDialog(QWidget* parent, const QString& current);

    // The port test button and the day preview chooser; the settings window acts on them.
    QPushButton* Command2() const { return m_command2; }
    ListChooser* Combo2() const { return m_combo2; }

Q_SIGNALS:
    // The Hijri reckoning, its adjustment or the weekend was changed and stored; the process's
    // choices (HijriCalendar::chosen, Weekend::chosen, Module1::TodayLongDate) already follow it.
    void calendarChosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // Beyond the panel's own frames: the bell through the PC's speakers.
    QGroupBox* buildSoundControls();
    // The school's Hijri calendar, its day adjustment and its weekend, with today's Hijri date.
    QGroupBox* buildCalendarControls();
    void showCalendarChoices();
    // Stores what the three choosers show, when the user picked it.
    void storeCalendarChoices();
    void chooseSoundFile();
    void storeSoundFile(const QString& path);
    void Option1Click(int index);
    void Option2Click(int index);
    void Combo1Click(int index);
    // The port box shows the stored port, never a name typed over it.
    void showStoredPort();
    // True when the key was refused.
    bool ringKeyPress(QLineEdit* box, int limit, QChar typed);
    void Comw33Click();
    QString autostartEntry() const;

    QGroupBox* m_frame2 = nullptr;
    QRadioButton* m_option1[2] = {};
    QGroupBox* m_frame3 = nullptr;
    QRadioButton* m_option2[2] = {};
    QGroupBox* m_frame4 = nullptr;
    ListChooser* m_combo1 = nullptr;
    QPushButton* m_command2 = nullptr;
    QGroupBox* m_frame5 = nullptr;
    ListChooser* m_combo2 = nullptr;
    QGroupBox* m_frame1 = nullptr;
    QLineEdit* m_tim1edit = nullptr;
    QLineEdit* m_tim2edit = nullptr;
    QLineEdit* m_tim3edit = nullptr;
    QPushButton* m_comw33 = nullptr;
    QLabel* m_label3 = nullptr;
    QCheckBox* m_speakersToo = nullptr;
    QLineEdit* m_soundFile = nullptr;
    ListChooser* m_hijriReckoning = nullptr;
    ListChooser* m_hijriAdjustment = nullptr;
    ListChooser* m_weekend = nullptr;
    QLabel* m_hijriToday = nullptr;
};
