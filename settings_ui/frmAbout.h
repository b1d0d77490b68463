#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: the program's name, icon and version, what the device is for, and where the
// user guide and the bell journal are. Created afresh for each showing; OK, Enter and Esc close
// it.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget* parent = nullptr);

private:
    void Form_Load();

    QLabel* m_lblTitle;
    QPushButton* m_cmdOK;
};
