#pragma once

#include "schedule/BellTable.h"

#include <QDialog>
#include <QList>
#include <QMap>

class QCheckBox;
class QPushButton;

// Copies the bells of the day being edited over the days and special timetables ticked here.
// BellCopy decides and writes; this dialog shows the choice, asks the question that names what
// is replaced (No is the default answer), and says why a copy was refused. It stays open after a
// refusal or a No, so the choice can be changed; a copy made closes it and is announced by copied().
class BellCopyDialog : public QDialog
{
    Q_OBJECT

public:
    static const QString Caption;

    BellCopyDialog(const BellTable& source, QWidget* parent = nullptr);

    // The box of a day (nullptr for the source's own day) and of a special timetable.
    QCheckBox* dayBox(qint16 slot) const { return m_days.value(slot); }
    QCheckBox* timetableBox(qint64 timetable) const { return m_timetables.value(timetable); }
    QList<BellTable> chosen() const;

Q_SIGNALS:
    void copied(const QList<BellTable>& targets);

private:
    void copyClicked();

    BellTable m_source;
    QMap<qint16, QCheckBox*> m_days;
    QMap<qint64, QCheckBox*> m_timetables;
    QPushButton* m_copy = nullptr;
    QPushButton* m_cancel = nullptr;
};
