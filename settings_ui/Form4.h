#pragma once

#include <QDialog>
#include <QVariantList>

class DataGrid;
class QPushButton;

// The day view: one day's bells sorted by time, in a grid that takes no input. Created by the
// first preview and then only hidden and shown again until the program ends. It belongs to the
// settings window now open, so it always opens above that window; only its OK button closes it.
class Form4 : public QDialog
{
    Q_OBJECT

public:
    static const QString Caption;
    // The layout width of Datvv, in which its column widths are given.
    static constexpr int GridLayoutWidth = 5535;

    // The one day view, created (hidden) on first use, owned by `owner`.
    static Form4* instance(QWidget* owner);
    // The day view if it has been created.
    static Form4* existing();
    // Hands the day view, if there is one, to a new owner.
    static void setOwner(QWidget* owner);
    // An owner about to be destroyed lets go of the day view, so that the view outlives it.
    static void release(const QWidget* owner);

    // Shows the bells of `query` (an ordered bell query, `values` bound to it) sorted by time in
    // the day view over `owner`, with `caption` in its grid's caption bar, and returns when the
    // view is closed; the preview's record set is closed again. An empty query shows an empty grid.
    // A day of the school's weekend has its caption bar in the weekend's colour, as in the month
    // view.
    static void preview(QWidget* owner, const QString& caption, const QString& query, const QVariantList& values = {},
                        bool weekend = false);

    DataGrid* Datvv() const { return m_datvv; }
    // Places the window over the centre of `owner`.
    void centreOn(const QWidget* owner);

    // Runs each time the window becomes active: captions, widths, and the grid disabled.
    void Form_Activate();

    // Esc and a close asked for by the window system leave the view open.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    explicit Form4(QWidget* parent = nullptr);
    void Command1Click();

    DataGrid* m_datvv;
    QPushButton* m_command1;
};
