/*
 * Brings up one window of the program per data row and checks its title, label alignments and
 * colour contrast. windows() opens the window, lookAt copies what is needed into a Look, and the
 * comparisons run at the end on that copy, when the window may already be closed. Colours are read
 * from palettes, not from rendered pixels, so a colour set by other means goes unmeasured. Each
 * row runs between init and cleanup with a fixture of its own.
 */
#include "SettingsWindowFixture.h"
#include "engine/BellService.h"
#include "runtime/Form3.h"
#include "settings_ui/CalendarPanel.h"
#include "settings_ui/Form1.h"
#include "settings_ui/Form4.h"
#include "settings_ui/ListChooser.h"
#include "settings_ui/MonthView.h"
#include "settings_ui/frmAbout.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace {
// Relative luminance as WCAG defines it, from 0 for black to 1 for white; the three weights add up
// to 1.
double luminance(const QColor& color)
{
    // Undoes the sRGB gamma of one channel, given in the range 0 to 1: 0.5 becomes about 0.214.
    const auto channel
        = [](double value) { return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

// The order of the arguments does not matter, as the lighter colour goes on top. White and black
// give 1.05 / 0.05 = 21, while mid grey (0.5 in each channel) on white gives 1.05 / 0.264, about
// 3.98, and would miss the 4.5 limit.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QPalette::ColorGroup groupOf(const QWidget* widget)
{
    return widget->isEnabled() ? QPalette::Active : QPalette::Disabled;
}

// What shows behind a widget: the nearest one up the chain that paints its own background.
QColor backgroundOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // The role comes from the ancestor that paints, but the colour group from the widget asked
        // about, so a disabled label on an enabled window is measured against that window's
        // Disabled colours.
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(groupOf(widget), w->backgroundRole());
    }
    return widget->palette().color(QPalette::Window);
}

// Every pair of text and background colours the visible widgets of `window` use, read from
// their palettes, named "control: what".
QList<QPair<QString, double>> textPairs(QWidget* window)
{
    QList<QPair<QString, double>> pairs;
    const auto add = [&pairs](const QWidget* widget, const char* what, const QColor& text, const QColor& back) {
        pairs.append({ widget->objectName() + QStringLiteral(": ") + QLatin1String(what), contrast(text, back) });
    };
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // findChildren does not include the window it is called on.
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        // Tab pages that are not current are hidden and drop out here, so the options and calendar
        // tabs need data rows of their own.
        if (!w->isVisibleTo(window) && w != window)
            continue;
        const QPalette p = w->palette();
        const QPalette::ColorGroup g = groupOf(w);
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty())
            add(w, "label", p.color(g, label->foregroundRole()), backgroundOf(w));
        else if (qobject_cast<QPushButton*>(w))
            add(w, "button", p.color(g, QPalette::ButtonText), p.color(g, QPalette::Button));
        else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
            add(w, "option", p.color(g, w->foregroundRole()), backgroundOf(w));
        else if (auto* box = qobject_cast<QGroupBox*>(w); box && !box->title().isEmpty())
            add(w, "frame caption", p.color(g, QPalette::WindowText), backgroundOf(w));
        else if (qobject_cast<QLineEdit*>(w))
            add(w, "text box", p.color(g, QPalette::Text), p.color(g, QPalette::Base));
        else if (qobject_cast<QTabBar*>(w)) {
            // Which of these pairs a tab is painted with depends on the style, so both have to be
            // readable.
            add(w, "tab on window", p.color(g, QPalette::WindowText), p.color(g, QPalette::Window));
            add(w, "tab on button", p.color(g, QPalette::ButtonText), p.color(g, QPalette::Button));
        } else if (qobject_cast<QHeaderView*>(w))
            add(w, "header", p.color(g, QPalette::ButtonText), p.color(g, QPalette::Button));
        else if (qobject_cast<MonthView*>(w)) {
            // The month view's day digits: plain and in the weekend's colour, on the plain days
            // and on the marks of days off and special days.
            for (const QColor& text : { p.color(g, QPalette::Text), MonthView::WeekendColour }) {
                // With two text colours and three backgrounds, a month view adds six pairs.
                add(w, "day digits", text, p.color(g, QPalette::Base));
                add(w, "day digits on a day off", text, CalendarPanel::DayOffColour);
                add(w, "day digits on a special day", text, CalendarPanel::SpecialColour);
            }
        } else if (qobject_cast<QAbstractItemView*>(w)) {
            // QHeaderView derives from QAbstractItemView as well, so its branch has to stay ahead
            // of this one or headers would be measured as rows.
            add(w, "rows", p.color(g, QPalette::Text), p.color(g, QPalette::Base));
            add(w, "selected row", p.color(g, QPalette::HighlightedText), p.color(g, QPalette::Highlight));
        }
    }
    // Tooltips are measured from the application palette, whatever widgets the window has, so this
    // pair is added on each call.
    const QPalette app = QApplication::palette();
    pairs.append(
        { QStringLiteral("tooltips"), contrast(app.color(QPalette::ToolTipText), app.color(QPalette::ToolTipBase)) });
    return pairs;
}

// Holds only copied text, flags and numbers, no pointers into the window, and so stays valid after
// the window is destroyed.
struct Look
{
    QString title;
    QMap<QString, Qt::Alignment> alignments;
    QList<QPair<QString, double>> pairs;
};

Look lookAt(QWidget* window, const QStringList& labels)
{
    Look look;
    look.title = window->windowTitle();
    for (const QString& name : labels) {
        auto* label = window->findChild<QLabel*>(name);
        // A label that is not found is recorded with no alignment flags at all. That matches none
        // of the expected values, so the row fails at the comparison instead of crashing here.
        look.alignments[name] = label ? label->alignment() : Qt::Alignment();
    }
    look.pairs = textPairs(window);
    return look;
}

// Finds a visible top-level window by its object name. The result is null when there is none, so
// callers verify it before use.
QWidget* shownWindow(const char* name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(name) && widget->isVisible())
            return widget;
    }
    return nullptr;
}
} // namespace

// Each window of the program, live: its title as the windows' own text (no program name added),
// the alignment of its key labels, and every text readable at 4.5:1 or more.
class tst_WindowLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void windows_data();
    void windows();

private:
    // Created by init and deleted by cleanup, which Qt Test calls around each data row, so no row
    // sees settings or windows left by another.
    SettingsWindowFixture* m_fixture = nullptr;
};

void tst_WindowLook::init()
{
    m_fixture = new SettingsWindowFixture;
    m_fixture->writeSettings();
    // A bell a few seconds ahead, for the ring window.
    m_fixture->setRow(QStringLiteral("sabt"), 1, QStringLiteral("07:00:05"), QStringLiteral("الطابور الصباحي"));
}

void tst_WindowLook::cleanup()
{
    delete m_fixture;
}

void tst_WindowLook::windows_data()
{
    // The window column selects the branch in windows(). The labels and alignments columns run in
    // parallel, the alignment at index i belonging to the label at index i, so both lists need the
    // same length.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<int>>("alignments");
    // Without AlignAbsolute, Qt swaps left and right in a right-to-left layout. The flag is part
    // of the compared value, so a label set to plain AlignRight would fail.
    const int right = int(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    const int centre = int(Qt::AlignCenter);
    QTest::newRow("settings window, today's tab")
        << "Form1"
        << "نافذة الأعدادات" << QStringList { "Label12" } << QList<int> { right };
    QTest::newRow("settings window, options tab")
        << "Form1 options"
        << "نافذة الأعدادات" << QStringList { "Label12" } << QList<int> { right };
    QTest::newRow("settings window, calendar tab")
        << "Form1 calendar"
        << "نافذة الأعدادات" << QStringList { "Label12" } << QList<int> { right };
    // Titles are compared exactly, so the blank at the end of this one counts.
    QTest::newRow("day view") << "Form4"
                              << "عرض تسلسل الأوقات " << QStringList {} << QList<int> {};
    QTest::newRow("about box") << "frmAbout" << QStringLiteral("حول برنامج ") + Module1::AppTitle
                               << QStringList { "lblGuide", "lblJournal" } << QList<int> { centre, centre };
    QTest::newRow("timer window") << "Form2"
                                  << "عرض الأوقات المتوفرة,       انتظر حتى يتم اختبار المنفذ" << QStringList {}
                                  << QList<int> {};
    // The device confirms the start character that goes out as the ring window loads: its
    // caption counts the first ring by the time it is seen.
    QTest::newRow("ring window") << "Form3"
                                 << "1" << QStringList { "Label8", "Label9" } << QList<int> { centre, centre };
}

void tst_WindowLook::windows()
{
    QFETCH(QString, window);
    QFETCH(QString, title);
    QFETCH(QStringList, labels);
    QFETCH(QList<int>, alignments);

    Form1* form = m_fixture->start();
    QVERIFY(form);
    Look look;
    if (window == QLatin1String("Form1")) {
        look = lookAt(form, labels);
    } else if (window == QLatin1String("Form1 options")) {
        // Indexes count from 0. The tab has to be current before lookAt runs, or its widgets would
        // be skipped as hidden.
        form->SSTab1()->setCurrentIndex(7);
        look = lookAt(form, labels);
    } else if (window == QLatin1String("Form1 calendar")) {
        form->SSTab1()->setCurrentIndex(8);
        look = lookAt(form, labels);
    } else if (window == QLatin1String("Form4")) {
        // Set up before the keys are sent, because the day view is expected as a modal window: the
        // lambda runs inside its event loop, before the Return key click comes back.
        QTimer::singleShot(0, [&look, &labels] {
            if (auto* view = qobject_cast<Form4*>(QApplication::activeModalWidget())) {
                look = lookAt(view, labels);
                // The view has to be ended from here, or the test would stay waiting in its loop.
                view->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
            }
        });
        auto* chooser = form->findChild<ListChooser*>(QStringLiteral("Combo2"));
        QTest::keyClick(chooser, Qt::Key_Down);
        QTest::keyClick(chooser, Qt::Key_Return);
    } else if (window == QLatin1String("frmAbout")) {
        frmAbout about(form);
        // Uses show() and not exec(), so no modal loop starts and lookAt can run directly. The box
        // is destroyed at the end of this branch.
        about.show();
        look = lookAt(&about, labels);
    } else {
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Command10")), Qt::LeftButton);
        SettingsWindowFixture::flushDeletes();
        QWidget* timer = shownWindow("Form2");
        QVERIFY(timer);
        if (window == QLatin1String("Form2")) {
            look = lookAt(timer, labels);
            // And after the link test, with its notes.
            QCoreApplication::processEvents();
            // Events are processed before the timeline moves, so that queued work is under way,
            // and again afterwards, so that its results reach the window.
            m_fixture->timeline.advance(BellService::LinkTestWaitMilliseconds);
            QCoreApplication::processEvents();
            // Adds only the colour pairs of the later state; the title compared below is still the
            // one from before the link test.
            look.pairs += textPairs(timer);
        } else {
            QCoreApplication::processEvents();
            // These five seconds are meant to bring on the bell that init stores for 07:00:05,
            // which opens the ring window.
            m_fixture->timeline.advance(5000);
            QCoreApplication::processEvents();
            QWidget* ring = shownWindow("Form3");
            QVERIFY(ring);
            look = lookAt(ring, labels);
        }
    }

    QCOMPARE(look.title, title);
    for (int i = 0; i < labels.size(); ++i)
        QCOMPARE(int(look.alignments.value(labels.at(i))), alignments.at(i));
    // textPairs adds the tooltip pair in any case, so an empty list would mean that lookAt never
    // ran.
    QVERIFY(!look.pairs.isEmpty());
    // The first pair below the limit ends the row and is named in the message: a ratio of 3.956
    // for Label8 gives "Label8: label reads at 3.96:1".
    for (const auto& [what, ratio] : look.pairs)
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 reads at %2:1").arg(what).arg(ratio, 0, 'f', 2)));
}

QTEST_MAIN(tst_WindowLook)
#include "tst_WindowLook.moc"
