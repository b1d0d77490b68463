#pragma once

#include "engine/Bell.h"

#include <QString>
#include <QWidget>

class BellServiceView;
class BulbPicture;
class IntervalTimer;
class QLabel;
class QPushButton;

// The ring window: shows the message of the due bell across the screen while the bell service
// rings it. The window caption and Label9 count the rings, Image3 is lit while a ring sounds.
// While the bell's school file plays, LabelFile names it and counts down what is left of it by its
// own counter (TimerFile), apart from the rings.
// When the bell is over (every ring rung, or a ring start the device did not confirm) it
// unloads, and the timer window takes its place again. A close request asks the service to end
// the bell as its finish would.
//
// Created anew by the timer window for each bell event (loading is the constructor) and deleted
// when it closes.
class Form3 : public QWidget
{
    Q_OBJECT

public:
    static const QString Caption;
    // Timer2: the window minimizes itself once, this long after it opened.
    static constexpr int MinimizeMilliseconds = 3000;

    // Shows `bell`, which `service` has just handed over, for as long as it rings.
    Form3(BellServiceView& service, const Bell& bell, QWidget* parent = nullptr);
    ~Form3() override;

    IntervalTimer* Timer2() const { return m_timer2; }
    IntervalTimer* TimerFile() const { return m_timerFile; }
    // The bell this window shows.
    const Bell& bell() const { return m_bell; }

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void load();
    void minimize();
    void ringStarted();
    void ringEnded();
    void finish();
    void filePlaying(const QString& name, qint64 milliseconds);
    void showFileLeft();
    void fileEnded();

    QLabel* m_label8 = nullptr;
    QPushButton* m_command1 = nullptr;
    BulbPicture* m_image3 = nullptr;
    QLabel* m_label9 = nullptr;
    IntervalTimer* m_timer2 = nullptr;
    QLabel* m_labelFile = nullptr;
    IntervalTimer* m_timerFile = nullptr;
    QString m_fileName;
    qint64 m_fileLeft = 0;
    BellServiceView& m_service;
    Bell m_bell;
    bool m_unloaded = false;
};
