#include "settings/BidiText.h"
#include "startup/DesktopLook.h"
#include "startup/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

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

Seen showAndLook(QWidget* parent, const MessageBox::Request& request, Qt::Key key, QMessageBox::StandardButton* answer)
{
    Seen seen;
    MessageBox::setLiveUser([&seen, key](QMessageBox& box) {
        seen.owner = box.parentWidget();
        for (QAbstractButton* button : box.buttons())
            seen.buttons.append(button->text().remove(QLatin1Char('&')));
        std::sort(seen.buttons.begin(), seen.buttons.end());
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        seen.alignment = label->alignment();
        seen.direction = box.layoutDirection();
        seen.text = label->text();
        QTest::keyClick(&box, key);
    });
    *answer = MessageBox::show(parent, request);
    MessageBox::setLiveUser(nullptr);
    return seen;
}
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
};

void tst_MessageBox::initTestCase()
{
    QApplication::setLayoutDirection(Qt::RightToLeft);
    DesktopLook::apply();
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
    QVERIFY(BidiText::isolated(text) != text);
}

QTEST_MAIN(tst_MessageBox)
#include "tst_MessageBox.moc"
