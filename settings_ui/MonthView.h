#pragma once

#include "schedule/CalendarDate.h"
#include "schedule/Weekend.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QWidget>

class QLabel;
class QTableWidget;
class QToolButton;

// The calendar tab's month view: one month of the reckoning in use (the school's Hijri calendar
// or the Gregorian one), its weeks from Saturday, the weekend's days in their colour, and each
// marked day on its background. Days are written in the digits 0 to 9, as every date of the tab.
// A click on a day says which.
class MonthView : public QWidget
{
    Q_OBJECT

public:
    static const QColor WeekendColour;
    static constexpr int Weeks = 6;

    explicit MonthView(QWidget* parent = nullptr);

    void setReckoning(CalendarDate::Reckoning reckoning);
    void setWeekend(Weekend::Days days);
    // Shows the date's month and selects the date.
    void setSelectedDate(const QDate& date);
    QDate selectedDate() const { return m_selected; }
    const CalendarDate::Month& month() const { return m_month; }
    // The backgrounds of marked days; others keep the plain one.
    void setMarks(const QHash<QDate, QColor>& marks);
    // The day in a cell of the grid (invalid outside the month).
    QDate dateAt(int row, int column) const;
    QTableWidget* grid() const { return m_grid; }

Q_SIGNALS:
    void clicked(const QDate& date);

private:
    void showMonth(const CalendarDate::Month& month);
    void fill();

    CalendarDate::Reckoning m_reckoning = CalendarDate::Reckoning::Hijri;
    Weekend::Days m_weekend = Weekend::Days::FridaySaturday;
    CalendarDate::Month m_month;
    QDate m_selected;
    QHash<QDate, QColor> m_marks;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QLabel* m_title = nullptr;
    QTableWidget* m_grid = nullptr;
};
