/*
 * Paints a lit bulb as vector shapes, all in one paint event and with no stored state. The event
 * first maps a fixed 100 by 130 box onto the widget, so later coordinates are box units, not
 * pixels. Shapes then go down back to front: glow, rays, glass, filament, base. Each step sets the
 * pen and brush it needs, because the painter keeps the last ones.
 */
#include "runtime/BulbPicture.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace {
// The drawing is made in a box of these units and scaled to the widget, keeping its shape.
constexpr qreal BoxWidth = 100;
constexpr qreal BoxHeight = 130;
} // namespace

BulbPicture::BulbPicture(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Image3"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Fixed both ways, so a layout keeps the widget at sizeHint().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BulbPicture::sizeHint() const
{
    return QSize(64, 84);
}

QSize BulbPicture::minimumSizeHint() const
{
    return QSize(32, 42);
}

void BulbPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The smaller ratio fits the whole box: at 64 by 84 it is min(0.64, 0.646) = 0.64.
    const qreal scale = qMin(width() / BoxWidth, height() / BoxHeight);
    // Must precede the scaling, as the centring offsets are in widget pixels: here 0 and 0.4.
    painter.translate((width() - BoxWidth * scale) / 2, (height() - BoxHeight * scale) / 2);
    painter.scale(scale, scale);

    const QPointF centre(50, 45);

    // The glow around the glass.
    QRadialGradient glow(centre, 50);
    glow.setColorAt(0.0, QColor(255, 240, 120, 200));
    glow.setColorAt(0.6, QColor(255, 220, 80, 90));
    glow.setColorAt(1.0, QColor(255, 220, 80, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, 50, 50);

    // Rays.
    QPen ray(QColor(240, 170, 20), 3.5, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(ray);
    // Seven rays; y grows downwards, so 270 points up and the gap from 30 to 150 degrees leaves
    // room for the neck.
    for (int degrees = 150; degrees <= 390; degrees += 40) {
        const qreal angle = qDegreesToRadians(qreal(degrees));
        const QPointF direction(qCos(angle), qSin(angle));
        painter.drawLine(centre + direction * 38, centre + direction * 47);
    }

    // The glass: a round top narrowing to the neck.
    QPainterPath glass;
    glass.moveTo(38, 88);
    glass.cubicTo(38, 74, 22, 66, 22, 45);
    // Starts at (22, 45), where the curve ended, and runs clockwise over the top to (78, 45).
    glass.arcTo(QRectF(22, 17, 56, 56), 180, -180);
    glass.cubicTo(78, 66, 62, 74, 62, 88);
    glass.closeSubpath();
    QRadialGradient lit(QPointF(45, 38), 40);
    lit.setColorAt(0.0, QColor(255, 255, 235));
    lit.setColorAt(0.45, QColor(255, 236, 110));
    lit.setColorAt(1.0, QColor(250, 190, 30));
    painter.setPen(QPen(QColor(205, 140, 20), 2));
    painter.setBrush(lit);
    painter.drawPath(glass);

    // The glowing filament.
    QPainterPath filament;
    filament.moveTo(43, 86);
    filament.lineTo(43, 58);
    filament.lineTo(46, 52);
    filament.lineTo(49, 58);
    filament.lineTo(52, 52);
    filament.lineTo(55, 58);
    filament.lineTo(57, 52);
    filament.lineTo(57, 86);
    painter.setPen(QPen(QColor(230, 100, 10), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this the open path would be filled with the glass gradient.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(filament);

    // The screw base with its threads and contact.
    painter.setPen(QPen(QColor(90, 90, 95), 1.5));
    painter.setBrush(QColor(175, 178, 185));
    painter.drawRoundedRect(QRectF(37, 88, 26, 24), 3, 3);
    painter.setPen(QPen(QColor(110, 112, 118), 2));
    // Three threads, at 94, 100 and 106.
    for (qreal y = 94; y < 111; y += 6)
        painter.drawLine(QPointF(38, y), QPointF(62, y - 2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(70, 70, 75));
    // Angles are in sixteenths of a degree; this is the lower half of the circle.
    painter.drawChord(QRectF(43, 106, 14, 14), 180 * 16, 180 * 16);
}
