#pragma once

#include <QDialog>
#include <QVariantList>

class DataGrid;
class QPushButton;

// The day view: one day's bells sorted by time, in a grid that takes no input. Created by the
// first preview and then only hidden and shown again until the program ends.
class Form4 : public QDialog
{
    Q_OBJECT

public:
    static const QString Caption;
    // The layout width of Datvv, in which its column widths are given.
    static constexpr int GridLayoutWidth = 5535;

    // The one day view, created (hidden) on first use.
    static Form4* instance();
    // The day view if it has been created.
    static Form4* existing();

    // Shows the bells of `query` (an ordered bell query, `values` bound to it) sorted by time in
    // the day view over `owner`, with `caption` in its grid's caption bar, and returns when the
    // view is closed; the preview's record set is closed again. An empty query shows an empty grid.
    static void preview(QWidget* owner, const QString& caption, const QString& query, const QVariantList& values = {});

    DataGrid* Datvv() const { return m_datvv; }
    // Places the window over the centre of `owner`.
    void centreOn(const QWidget* owner);

    // Runs each time the window becomes active: captions, widths, and the grid disabled.
    void Form_Activate();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    explicit Form4(QWidget* parent = nullptr);
    void Command1Click();

    DataGrid* m_datvv;
    QPushButton* m_command1;
};
