/*
 * Draws one calendar month as a fixed grid of six weeks and reports clicks on its days. The
 * setters store their value and have fill() rebuild the cells, directly or through showMonth(),
 * which also sets the title. dateAt() is the one mapping from cell to date, used both for drawing
 * and for clicks, so the two cannot disagree. The month shown and the selected day are separate:
 * the arrow buttons change the month and leave the selected day alone.
 */
#include "settings_ui/MonthView.h"

#include "schedule/Clock.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

const QColor MonthView::WeekendColour(160, 0, 0);

MonthView::MonthView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MonthView"));
    m_previous = new QToolButton(this);
    m_previous->setObjectName(QStringLiteral("MonthPrevious"));
    m_previous->setText(QStringLiteral("الشهر السابق"));
    // Time runs from right to left here, so the earlier month lies to the right.
    m_previous->setArrowType(Qt::RightArrow);
    m_previous->setToolTip(m_previous->text());
    m_next = new QToolButton(this);
    m_next->setObjectName(QStringLiteral("MonthNext"));
    m_next->setText(QStringLiteral("الشهر التالي"));
    m_next->setArrowType(Qt::LeftArrow);
    m_next->setToolTip(m_next->text());
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("MonthTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    connect(m_previous, &QToolButton::clicked, this,
            [this] { showMonth(CalendarDate::monthAfter(m_month, -1, m_reckoning)); });
    connect(m_next, &QToolButton::clicked, this,
            [this] { showMonth(CalendarDate::monthAfter(m_month, 1, m_reckoning)); });

    m_grid = new QTableWidget(Weeks, 7, this);
    m_grid->setObjectName(QStringLiteral("MonthGrid"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Whole day names, each column as wide as its name: Arabic has no short forms that stay
    // apart ("الخميس" cut short reads as nothing), so none is cut.
    const QLocale arabic(QLocale::Arabic, QLocale::SaudiArabia);
    QStringList names;
    for (int column = 0; column < 7; ++column)
        names.append(arabic.dayName(Weekend::dayOfWeekAt(column), QLocale::LongFormat));
    m_grid->setHorizontalHeaderLabels(names);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setTextElideMode(Qt::ElideNone);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The scroll bars are off, so the grid must be as large as its contents; at a smaller size the
    // last weeks would be cut off.
    m_grid->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_grid->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        const QDate date = dateAt(row, column);
        if (!date.isValid())
            return;
        m_selected = date;
        Q_EMIT clicked(date);
    });

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(m_previous);
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_next);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(titleRow);
    layout->addWidget(m_grid);
}

void MonthView::setReckoning(CalendarDate::Reckoning reckoning)
{
    m_reckoning = reckoning;
    // The month on show was counted in the old reckoning and cannot be kept: it is worked out anew
    // from the selected day, or from today when none is selected.
    showMonth(CalendarDate::monthOf(m_selected.isValid() ? m_selected : Clock::currentDate(), m_reckoning));
}

void MonthView::setWeekend(Weekend::Days days)
{
    m_weekend = days;
    fill();
}

void MonthView::setSelectedDate(const QDate& date)
{
    if (!date.isValid())
        return;
    m_selected = date;
    showMonth(CalendarDate::monthOf(date, m_reckoning));
}

void MonthView::setMarks(const QHash<QDate, QColor>& marks)
{
    m_marks = marks;
    fill();
}

QDate MonthView::dateAt(int row, int column) const
{
    if (!m_month.first.isValid())
        return {};
    // The number of empty cells before the first day. With weeks from Saturday, a month starting
    // on a Monday has a lead of 2: row 0, column 1 gives index -1 and no date, while row 1, column
    // 0 gives 7 - 2 = 5, the sixth day.
    const int lead = Weekend::columnOf(static_cast<Qt::DayOfWeek>(m_month.first.dayOfWeek()));
    const int index = row * 7 + column - lead;
    return index >= 0 && index < m_month.days ? m_month.first.addDays(index) : QDate();
}

void MonthView::showMonth(const CalendarDate::Month& month)
{
    if (!month.first.isValid())
        return;
    m_month = month;
    m_title->setText(CalendarDate::monthTitle(m_month, m_reckoning));
    fill();
}

void MonthView::fill()
{
    // Keeps the grid from sending its change signals while cells are replaced and the current cell
    // moves.
    const QSignalBlocker quiet(m_grid);
    m_grid->clearSelection();
    for (int column = 0; column < 7; ++column) {
        QTableWidgetItem* header = m_grid->horizontalHeaderItem(column);
        const bool weekend = Weekend::contains(m_weekend, Weekend::dayOfWeekAt(column));
        header->setForeground(weekend ? WeekendColour : palette().color(QPalette::WindowText));
    }
    for (int row = 0; row < Weeks; ++row) {
        for (int column = 0; column < 7; ++column) {
            const QDate date = dateAt(row, column);
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            if (date.isValid()) {
                // Counted from the month's first day rather than read from the QDate, whose day
                // number is Gregorian even when a Hijri month is shown: two days after the first
                // gives 3.
                item->setText(QString::number(date.toJulianDay() - m_month.first.toJulianDay() + 1));
                item->setData(Qt::UserRole, date);
                if (Weekend::contains(m_weekend, static_cast<Qt::DayOfWeek>(date.dayOfWeek())))
                    item->setForeground(WeekendColour);
                if (m_marks.contains(date))
                    item->setBackground(m_marks.value(date));
                if (date == Clock::currentDate())
                    item->setToolTip(QStringLiteral("اليوم"));
            } else {
                item->setFlags(Qt::NoItemFlags);
            }
            // The table takes ownership and deletes the item it held in this cell, so the colours,
            // tool tip and text of the former month go with it.
            m_grid->setItem(row, column, item);
            if (date.isValid() && date == m_selected)
                m_grid->setCurrentCell(row, column);
        }
    }
}
