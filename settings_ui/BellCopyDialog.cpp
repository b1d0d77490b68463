/*
 * Offers the days and special timetables that can receive the bells of one source table, and hands
 * the ticked ones to BellCopy. The constructor keeps each box under its slot or timetable id,
 * chosen() turns ticked boxes back into tables, and copyClicked takes that list through refusal,
 * question and copy in that order. The shared schedule connection is used both while building and
 * while copying, so the store must stay open as long as the dialog is in use.
 */
#include "settings_ui/BellCopyDialog.h"

#include "schedule/BellCopy.h"
#include "schedule/CalendarStore.h"
#include "schedule/DaySlots.h"
#include "schedule/ScheduleStore.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

const QString BellCopyDialog::Caption = QStringLiteral("نسخ الأجراس");

BellCopyDialog::BellCopyDialog(const BellTable& source, QWidget* parent)
    : QDialog(parent)
    , m_source(source)
{
    setObjectName(QStringLiteral("BellCopyDialog"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(Caption);
    const Connection& connection = *ScheduleStore::ScheduleConnection;

    auto* intro = new QLabel(QStringLiteral("تنسخ أجراس %1 (أوقاتها ورسائلها) الى ما تختاره هنا، فتحل محل "
                                            "أجراسه. قبل النسخ تظهر الأجراس التي ستحذف.")
                                 .arg(source.title(connection)),
                             this);
    intro->setObjectName(QStringLiteral("CopyIntro"));
    intro->setWordWrap(true);

    auto* days = new QGroupBox(QStringLiteral("الأيام"), this);
    days->setObjectName(QStringLiteral("CopyDays"));
    auto* dayGrid = new QGridLayout(days);
    // Counts boxes placed, not slots visited, so the skipped source day leaves no gap. Three boxes
    // fill a row: place 4 lands in row 1, column 1, counted from 0.
    int place = 0;
    // Saturday first, as the week reads.
    for (const qint16 slot : { 6, 5, 4, 3, 2, 1, 0 }) {
        // The source's own day gets no box, so it cannot be its own target. When the source is a
        // special timetable, all seven days are offered.
        if (source.isDay() && source.slot() == slot)
            continue;
        auto* box = new QCheckBox(DaySlots::plainName(slot), days);
        box->setObjectName(QStringLiteral("CopyDay%1").arg(slot));
        m_days.insert(slot, box);
        dayGrid->addWidget(box, place / 3, place % 3);
        ++place;
    }

    auto* specials = new QGroupBox(QStringLiteral("الجداول الخاصة"), this);
    specials->setObjectName(QStringLiteral("CopyTimetables"));
    auto* specialList = new QVBoxLayout(specials);
    // The list is read once, while the window is built. The source timetable is left out just as
    // the source day is.
    for (const CalendarStore::Timetable& timetable : CalendarStore(connection).timetables()) {
        if (!source.isDay() && source.timetable() == timetable.id)
            continue;
        auto* box = new QCheckBox(timetable.name, specials);
        box->setObjectName(QStringLiteral("CopyTimetable%1").arg(timetable.id));
        m_timetables.insert(timetable.id, box);
        specialList->addWidget(box);
    }
    if (m_timetables.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("لا جداول خاصة بعد: تضاف في صفحة «التقويم»."), specials);
        none->setObjectName(QStringLiteral("CopyNoTimetables"));
        specialList->addWidget(none);
    }

    m_copy = new QPushButton(QStringLiteral("نسخ"), this);
    m_copy->setObjectName(QStringLiteral("CopyButton"));
    // Push buttons in a QDialog are auto-default unless told otherwise. With this off on both,
    // pressing Enter on a tick box does not start a copy.
    m_copy->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("إلغاء"), this);
    m_cancel->setObjectName(QStringLiteral("CopyCancel"));
    m_cancel->setAutoDefault(false);
    connect(m_copy, &QPushButton::clicked, this, [this] { Module1::Guarded([this] { copyClicked(); }); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(days);
    layout->addWidget(specials);
    layout->addLayout(buttons);
    // Wide enough for the intro's lines: a wrapped label does not widen its dialog by itself.
    setMinimumWidth(420);
}

// Days come first, from slot 6 down to 0, then timetables by ascending id, because QMap iterates
// in key order. With nothing ticked the list is empty, and copyClicked still passes it to BellCopy
// to judge.
QList<BellTable> BellCopyDialog::chosen() const
{
    QList<BellTable> targets;
    for (const qint16 slot : { 6, 5, 4, 3, 2, 1, 0 }) {
        // The source's day has no entry, and value() would give a null pointer for it, so
        // contains() must be tested first.
        if (m_days.contains(slot) && m_days.value(slot)->isChecked())
            targets.append(BellTable::day(slot));
    }
    for (auto box = m_timetables.cbegin(); box != m_timetables.cend(); ++box) {
        if (box.value()->isChecked())
            targets.append(BellTable::special(box.key()));
    }
    return targets;
}

void BellCopyDialog::copyClicked()
{
    BellCopy copier(*ScheduleStore::ScheduleConnection);
    const QList<BellTable> targets = chosen();
    // Asked before the question, so the user is not made to confirm a copy that would be turned
    // down.
    const QString refusal = copier.refusal(m_source, targets);
    if (!refusal.isEmpty()) {
        MessageBox::show(this, refusal, Caption, MessageBox::Icon::Warning);
        return;
    }
    if (!MessageBox::confirmed(this, copier.question(m_source, targets), Caption))
        return;
    // An empty text means success. After a failure nothing is announced and the window stays open
    // with the ticks as they were.
    const QString failed = copier.copy(m_source, targets);
    if (!failed.isEmpty()) {
        MessageBox::show(this, failed, Caption, MessageBox::Icon::Critical);
        return;
    }
    // Sent before the dialog closes, and only after a copy that succeeded, so listeners can reload
    // the listed tables.
    Q_EMIT copied(targets);
    accept();
}
