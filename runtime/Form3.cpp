#include "runtime/Form3.h"

#include "engine/BellService.h"
#include "engine/BellServiceView.h"
#include "runtime/BulbPicture.h"
#include "settings/IntervalTimer.h"
#include "settings/NumericText.h"
#include "startup/Module1.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtMath>

const QString Form3::Caption = QStringLiteral("رسالة");

namespace {
// Arial where it is installed; otherwise fontconfig gives the nearest sans serif, and the Arabic
// glyphs come from the Arabic fonts it falls back to.
QFont boldArial(qreal points)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

// A dark red: pure red on the window's light grey reads at 3.5:1 only, this one at 5.6:1.
const QColor ReadableRed(192, 0, 0);

// The bell's message. Its words wrap, and a word longer than the line (a message typed without a
// blank) breaks anywhere: a label would make the window as wide as that word, past the screen's
// edge, with the message and the buttons cut off.
class MessageLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override
    {
        // A few characters on one line: the screen, not the message, sets the window's width.
        const QFontMetrics metrics(font());
        return QSize(metrics.averageCharWidth() * 8, metrics.lineSpacing()) + margins();
    }

    // The text on one line, or wrapped at half the screen's width; the maximized window gives it
    // the whole width anyway.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        int width = metrics.horizontalAdvance(text()) + 1;
        if (const QScreen* shown = screen())
            width = qMin(width, shown->availableGeometry().width() / 2);
        width = qMax(width, minimumSizeHint().width());
        return QSize(width, heightForWidth(width));
    }

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override
    {
        QTextLayout layout;
        const QSize frame = margins();
        return qCeil(layOut(layout, width - frame.width())) + frame.height();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QRect area = contentsRect();
        QTextLayout layout;
        const qreal height = layOut(layout, area.width());
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        layout.draw(&painter, QPointF(area.left(), area.top() + qMax(0.0, (area.height() - height) / 2)));
    }

private:
    QSize margins() const
    {
        const QMargins frame = contentsMargins();
        return QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    }

    // Lays the text out in lines of `width`, centred; the height of all lines.
    qreal layOut(QTextLayout& layout, int width) const
    {
        QString shown = text();
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        layout.setText(shown);
        layout.setFont(font());
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(layoutDirection());
        layout.setTextOption(option);
        qreal height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(qMax(1, width));
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout.endLayout();
        return height;
    }
};

void paintRed(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, ReadableRed);
    widget->setPalette(palette);
}
} // namespace

Form3::Form3(BellServiceView& service, const Bell& bell, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_bell(bell)
{
    setObjectName(QStringLiteral("Form3"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    // No control box and no task-bar button; above every other window, so the message is seen.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(Caption);
    setWindowState(Qt::WindowMaximized);

    buildControls();

    m_timer2 = new IntervalTimer(this);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    connect(m_timer2, &IntervalTimer::timeout, this, [this] {
        Module1::Guarded([this] {
            minimize();
            m_timer2->setInterval(0);
        });
    });

    connect(&m_service, &BellServiceView::ringStarted, this, &Form3::ringStarted);
    connect(&m_service, &BellServiceView::ringEnded, this, &Form3::ringEnded);
    connect(&m_service, &BellServiceView::bellEnded, this, &Form3::finish);

    // The file's counter goes down once a second, whatever the rings did.
    m_timerFile = new IntervalTimer(this, IntervalTimer::Pace::Deadlines);
    m_timerFile->setObjectName(QStringLiteral("TimerFile"));
    connect(m_timerFile, &IntervalTimer::timeout, this, [this] {
        Module1::Guarded([this] {
            m_fileLeft = qMax<qint64>(0, m_fileLeft - 1000);
            showFileLeft();
        });
    });
    connect(&m_service, &BellServiceView::filePlaying, this, &Form3::filePlaying);
    connect(&m_service, &BellServiceView::fileEnded, this, &Form3::fileEnded);

    Module1::Guarded([this] { load(); });
}

Form3::~Form3() = default;

void Form3::buildControls()
{
    m_label8 = new MessageLabel(this);
    m_label8->setObjectName(QStringLiteral("Label8"));
    m_label8->setFont(boldArial(26.25));
    paintRed(m_label8);
    // Transparent: the label paints only its text over the window.
    m_label8->setAutoFillBackground(false);
    m_label8->setAlignment(Qt::AlignCenter);
    m_label8->setWordWrap(true);
    // A message is shown as it was typed, whatever marks it holds.
    m_label8->setTextFormat(Qt::PlainText);

    m_command1 = new QPushButton(QStringLiteral("تصغير"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    QFont buttonFont = m_command1->font();
    buttonFont.setPointSizeF(14);
    m_command1->setFont(buttonFont);
    m_command1->setMinimumWidth(320);
    m_command1->setMinimumHeight(48);
    // Enter clicks the focused button, as Space does.
    m_command1->setAutoDefault(true);
    connect(m_command1, &QPushButton::clicked, this, [this] { minimize(); });

    m_image3 = new BulbPicture(this);

    m_label9 = new QLabel(this);
    m_label9->setObjectName(QStringLiteral("Label9"));
    m_label9->setFont(boldArial(24));
    paintRed(m_label9);
    m_label9->setAlignment(Qt::AlignCenter);
    m_label9->setMinimumWidth(80);

    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_command1);
    row->addSpacing(24);
    row->addWidget(m_image3);
    row->addWidget(m_label9);
    row->addStretch();

    m_labelFile = new QLabel(this);
    m_labelFile->setObjectName(QStringLiteral("LabelFile"));
    m_labelFile->setFont(boldArial(20));
    paintRed(m_labelFile);
    m_labelFile->setAlignment(Qt::AlignCenter);
    m_labelFile->setTextFormat(Qt::PlainText);
    m_labelFile->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(m_label8, 3);
    layout->addLayout(row);
    layout->addWidget(m_labelFile);
    layout->addStretch(1);

    setFocusProxy(m_command1);
}

void Form3::load()
{
    // The service starts the ring sequence once this window is made: the first start goes out at
    // once and may have its ring counted before the window is shown.
    m_label8->setText(m_bell.message);
    m_label9->setText(QStringLiteral("0"));
    m_timer2->setInterval(MinimizeMilliseconds);
}

void Form3::minimize()
{
    setWindowState(windowState() | Qt::WindowMinimized);
}

void Form3::ringStarted()
{
    setWindowTitle(NumericText::plusOne(windowTitle()));
    m_label9->setText(NumericText::plusOne(m_label9->text()));
    m_image3->show();
}

void Form3::ringEnded()
{
    m_image3->hide();
}

void Form3::filePlaying(const QString& name, qint64 milliseconds)
{
    m_fileName = name;
    m_fileLeft = milliseconds;
    showFileLeft();
    m_labelFile->show();
    m_timerFile->setInterval(1000);
}

void Form3::showFileLeft()
{
    // The name is the school's own: kept in one direction run so a Latin name reads whole.
    m_labelFile->setText(QStringLiteral("يُذاع «%1» — بقي %2")
                             .arg(QChar(0x2068) + m_fileName + QChar(0x2069), BellService::durationText(m_fileLeft)));
}

void Form3::fileEnded()
{
    m_timerFile->setInterval(0);
    m_labelFile->hide();
}

void Form3::finish()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    // Nothing of the bell event may tick between the unload and the window's deletion.
    m_timer2->setInterval(0);
    m_timerFile->setInterval(0);
    disconnect(&m_service, nullptr, this, nullptr);
    hide();
    setWindowState(windowState() | Qt::WindowMinimized);
    close();
}

void Form3::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_command1->setFocus(Qt::ActiveWindowFocusReason);
}

void Form3::keyPressEvent(QKeyEvent* event)
{
    // A key that types something; a modifier pressed on its own is no key press yet.
    if (event->text().isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    minimize();
    event->accept();
}

void Form3::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_timer2->setInterval(0);
    disconnect(&m_service, nullptr, this, nullptr);
    // A close request in the middle of the sequence: the service ends the bell, with DTR raised.
    m_service.closeRing();
}
