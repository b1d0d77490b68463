/*
 * Paints the bell from vector shapes, back to front, so that later shapes cover parts of earlier
 * ones. icon() collects one such painting for each common icon size, so small sizes are drawn
 * afresh and not shrunk from a large one.
 */
#include "settings_ui/ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>

QPixmap ProgramIcon::pixmap(int size)
{
    QPixmap pixmap(size, size);
    // A new QPixmap has undefined content, and the corners outside the rounded square are never
    // painted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 100 by 100 grid.
    painter.scale(size / 100.0, size / 100.0);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x6f, 0x78));
    painter.drawRoundedRect(QRectF(2, 2, 96, 96), 18, 18);

    // Sound waves either side of the bell.
    QPen wave(QColor(255, 255, 255, 200), 4, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(wave);
    painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, counterclockwise from three o'clock. This arc runs
    // from 110 to 250 degrees and bulges left; the next runs from -70 to 70 and bulges right.
    painter.drawArc(QRectF(6, 30, 20, 36), 110 * 16, 140 * 16);
    painter.drawArc(QRectF(74, 30, 20, 36), -70 * 16, 140 * 16);

    const QColor outline(0x5a, 0x3d, 0x08);
    painter.setPen(QPen(outline, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    // Clapper under the rim.
    painter.setBrush(QColor(0xc9, 0x8a, 0x1c));
    // Drawn before the rim, which ends at y = 80 and so hides the clapper's top at 76.5.
    painter.drawEllipse(QPointF(50, 83), 6.5, 6.5);

    QPainterPath bell;
    bell.moveTo(50, 20);
    // The two sides mirror each other about x = 50 (31 pairs with 69, 18 with 82), so a change on
    // one side needs its counterpart.
    bell.cubicTo(35, 20, 31, 32, 31, 45);
    bell.lineTo(30, 60);
    bell.cubicTo(29, 68, 23, 71, 18, 75);
    bell.lineTo(82, 75);
    bell.cubicTo(77, 71, 71, 68, 70, 60);
    bell.lineTo(69, 45);
    bell.cubicTo(69, 32, 65, 20, 50, 20);
    bell.closeSubpath();
    QLinearGradient gold(30, 0, 70, 0);
    gold.setColorAt(0, QColor(0xff, 0xd6, 0x6b));
    gold.setColorAt(1, QColor(0xe0, 0x9a, 0x1a));
    painter.setBrush(gold);
    painter.drawPath(bell);

    // The rim and the knob still use the gold brush and the outline pen.
    painter.drawRoundedRect(QRectF(15, 73, 70, 7), 3.5, 3.5);
    painter.drawEllipse(QPointF(50, 16), 5, 5);

    // A highlight on the bell's shoulder.
    painter.setPen(QPen(QColor(255, 255, 255, 150), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(37, 27, 16, 30), 100 * 16, 70 * 16);
    return pixmap;
}

QIcon ProgramIcon::icon()
{
    QIcon icon;
    for (const int size : { 16, 24, 32, 48, 64, 128, 256 })
        icon.addPixmap(pixmap(size));
    return icon;
}
