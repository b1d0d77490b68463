/*
 * Opens real message boxes through MessageBox and checks what a user would see of them: button
 * texts, alignment, owner window, default button and stacking. Modal boxes go through
 * showAndLook(), which hands MessageBox a callback that reads the live box and then presses a key,
 * so that show() can return. The modeless test turns answers in advance off and watches the box's
 * Show event instead; init() turns them on again before the next test. initTestCase() has to set
 * the direction and the translation first, because the expected texts and alignments are Arabic
 * and right-to-left.
 */
#include "settings/BidiText.h"
#include "startup/DesktopLook.h"
#include "startup/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWindow>

namespace {
// What a live box showed, read from its widgets.
struct Seen
{
    QWidget* owner = nullptr;
    QStringList buttons;
    Qt::Alignment alignment;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QString text;
};

// The key click happens inside show(), while the box is open, so the widgets have to be read
// before it. The button it presses comes back through answer.
Seen showAndLook(QWidget* parent, const MessageBox::Request& request, Qt::Key key, QMessageBox::StandardButton* answer)
{
    Seen seen;
    MessageBox::setLiveUser([&seen, key](QMessageBox& box) {
        seen.owner = box.parentWidget();
        for (QAbstractButton* button : box.buttons())
            seen.buttons.append(button->text().remove(QLatin1Char('&')));
        // The order of the buttons depends on the platform's button layout, so the texts are
        // sorted by character code: lam (U+0644) puts "لا" before "نعم", which begins with noon
        // (U+0646).
        std::sort(seen.buttons.begin(), seen.buttons.end());
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        seen.alignment = label->alignment();
        seen.direction = box.layoutDirection();
        seen.text = label->text();
        QTest::keyClick(&box, key);
    });
    *answer = MessageBox::show(parent, request);
    // The callback refers to the local seen, so it must be gone before this function returns.
    MessageBox::setLiveUser(nullptr);
    return seen;
}

// Whether the box's window was on screen when the box itself came on screen: a box shown first
// is covered by its window opening after it.
class ShownAfterOwner : public QObject
{
public:
    ShownAfterOwner(QWidget* box, const QWidget* owner)
        : m_owner(owner)
    {
        box->installEventFilter(this);
    }

    bool shown = false;
    bool ownerWasVisible = false;

protected:
    // Runs before the box handles the event, and returns false so that the box still gets it. A
    // later Show does not overwrite what the first one found.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !shown) {
            shown = true;
            ownerWasVisible = m_owner->isVisible();
        }
        return false;
    }

private:
    const QWidget* m_owner;
};
} // namespace

class tst_MessageBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void standardButtonsReadArabic_data();
    void standardButtonsReadArabic();
    void textIsAgainstTheRightEdge_data();
    void textIsAgainstTheRightEdge();
    void enterPressesTheDefaultButton();
    void aBoxBelongsToTheWindowItSpeaksFor();
    void leftToRightRunsAreIsolated();
    void aModelessBoxOpensInFrontOfItsWindow_data();
    void aModelessBoxOpensInFrontOfItsWindow();
};

void tst_MessageBox::initTestCase()
{
    QApplication::setLayoutDirection(Qt::RightToLeft);
    DesktopLook::apply();
    // A failure here makes QtTest skip the test functions, whose expected button texts need the
    // translation.
    QVERIFY2(DesktopLook::arabicTexts(), "Qt's Arabic translation (qt6-translations-l10n) is not installed");
}

void tst_MessageBox::init()
{
    MessageBox::setAnswerInAdvance(true);
}

void tst_MessageBox::standardButtonsReadArabic_data()
{
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("OK") << QMessageBox::StandardButtons(QMessageBox::Ok) << QStringList { "حسنًا" };
    QTest::newRow("Yes and No") << (QMessageBox::Yes | QMessageBox::No) << QStringList { "لا", "نعم" };
}

void tst_MessageBox::standardButtonsReadArabic()
{
    QFETCH(QMessageBox::StandardButtons, buttons);
    QFETCH(QStringList, texts);
    QMessageBox::StandardButton answer {};
    // Escape ends the box in both rows: Qt takes a lone button as the escape button, and of Yes
    // and No it takes the one with the No role.
    const Seen seen
        = showAndLook(nullptr, { QStringLiteral("نص"), QStringLiteral("عنوان"), MessageBox::Icon::None, buttons },
                      Qt::Key_Escape, &answer);
    QCOMPARE(seen.buttons, texts);
}

void tst_MessageBox::textIsAgainstTheRightEdge_data()
{
    QTest::addColumn<MessageBox::Reading>("reading");
    QTest::addColumn<Qt::Alignment>("alignment");
    // Absolute: Qt would otherwise mirror a right alignment to the left edge.
    QTest::newRow("right-aligned, right-to-left reading")
        << MessageBox::Reading::RightToLeft << (Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    // AlignLeading has the same value as AlignLeft, which Qt mirrors to the right edge in a
    // right-to-left layout unless AlignAbsolute is set.
    QTest::newRow("the default reading starts at the leading edge, the right one here")
        << MessageBox::Reading::Default << (Qt::AlignLeading | Qt::AlignVCenter);
}

void tst_MessageBox::textIsAgainstTheRightEdge()
{
    QFETCH(MessageBox::Reading, reading);
    QFETCH(Qt::Alignment, alignment);
    QMessageBox::StandardButton answer {};
    const Seen seen = showAndLook(
        nullptr, { QStringLiteral("نص"), QString(), MessageBox::Icon::Critical, QMessageBox::Ok, reading },
        Qt::Key_Return, &answer);
    QCOMPARE(seen.alignment, alignment);
    QCOMPARE(seen.direction, Qt::RightToLeft);
    QCOMPARE(answer, QMessageBox::Ok);
}

void tst_MessageBox::enterPressesTheDefaultButton()
{
    QMessageBox::StandardButton answer {};
    MessageBox::Request question { QStringLiteral("هل؟"), QString(), MessageBox::Icon::Question,
                                   QMessageBox::Yes | QMessageBox::No };
    showAndLook(nullptr, question, Qt::Key_Return, &answer);
    QCOMPARE(answer, QMessageBox::Yes);
    // With no default named, Enter gave Yes. The same request with No named must give No, so the
    // field decides and not the order of the buttons.
    question.defaultButton = QMessageBox::No;
    showAndLook(nullptr, question, Qt::Key_Return, &answer);
    QCOMPARE(answer, QMessageBox::No);
}

void tst_MessageBox::aBoxBelongsToTheWindowItSpeaksFor()
{
    QWidget window;
    auto* control = new QWidget(&window);
    window.show();
    QMessageBox::StandardButton answer {};
    // The parent handed over is a child widget, but the owner has to be the top-level window
    // around it.
    QCOMPARE(showAndLook(control, { QStringLiteral("نص"), QString() }, Qt::Key_Return, &answer).owner, &window);

    // Without a parent, the window the user works in.
    QApplication::setActiveWindow(&window);
    QCOMPARE(showAndLook(nullptr, { QStringLiteral("نص"), QString() }, Qt::Key_Return, &answer).owner, &window);
}

void tst_MessageBox::leftToRightRunsAreIsolated()
{
    const QString text = QStringLiteral("لا يمكن الكتابة في ملف الإعدادات /var/lib/zorvat/hklm.reg.");
    QMessageBox::StandardButton answer {};
    QCOMPARE(showAndLook(nullptr, { text, QString() }, Qt::Key_Return, &answer).text, BidiText::isolated(text));
    // Keeps the comparison above from passing with an isolated() that returns its argument
    // unchanged.
    QVERIFY(BidiText::isolated(text) != text);
}

void tst_MessageBox::aModelessBoxOpensInFrontOfItsWindow_data()
{
    QTest::addColumn<bool>("windowShownFirst");
    QTest::newRow("a notice of a window already on screen") << true;
    // As the settings window's read-only notice, given while the window loads.
    QTest::newRow("a notice given before its window is shown") << false;
}

// In front: the box is the window's own (its transient child), which the desktop keeps above it.
void tst_MessageBox::aModelessBoxOpensInFrontOfItsWindow()
{
    QFETCH(bool, windowShownFirst);
    MessageBox::setAnswerInAdvance(false);
    QWidget window;
    auto* control = new QWidget(&window);
    if (windowShownFirst)
        window.show();
    QPointer<QMessageBox> box = MessageBox::showModeless(control, { QStringLiteral("نص"), QString() });
    QVERIFY(box);
    QCOMPARE(window.findChild<QMessageBox*>(), box.data());
    QCOMPARE(box->parentWidget(), &window);
    // Installed after showModeless() has returned. For a window already on screen the box was
    // shown by then, so shown stays false; in the other row the box has to wait for window.show()
    // below.
    const ShownAfterOwner watch(box, &window);
    if (!windowShownFirst)
        window.show();
    QCoreApplication::processEvents();
    QVERIFY(box->isVisible());
    QVERIFY(!windowShownFirst || !watch.shown);
    QVERIFY(windowShownFirst || (watch.shown && watch.ownerWasVisible));
    QVERIFY(box->windowHandle() && window.windowHandle());
    QCOMPARE(box->windowHandle()->transientParent(), window.windowHandle());
    box->close();
}

QTEST_MAIN(tst_MessageBox)
#include "tst_MessageBox.moc"
