/*
 * Paints small square images at run time on transparent canvases. The login icon and the blank
 * profile share one head-and-shoulders drawing, scaled by its side length, while the gear is drawn
 * separately with fixed tooth sizes.
 */
#include "host/AppImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace vq::host {

namespace {

QImage canvas(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so the corners outside the disc would show garbage
    // without this fill.
    image.fill(Qt::transparent);
    return image;
}

// A head and shoulders in the given colour on the given background disc.
QImage person(int side, const QColor &background, const QColor &figure)
{
    QImage image = canvas(side);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawEllipse(QRectF(0, 0, side, side));
    painter.setBrush(figure);
    painter.drawEllipse(QRectF(side * 0.32, side * 0.16, side * 0.36, side * 0.36));
    QPainterPath shoulders;
    shoulders.addEllipse(QRectF(side * 0.16, side * 0.56, side * 0.68, side * 0.6));
    QPainterPath disc;
    disc.addEllipse(QRectF(0, 0, side, side));
    // The shoulder ellipse reaches down to 1.16 of the side, so it is clipped to the disc's
    // outline.
    painter.drawPath(shoulders.intersected(disc));
    return image;
}

} // namespace

QImage loginIcon()
{
    return person(24, QColor(101, 159, 205), Qt::white);
}

QImage gearImage()
{
    constexpr int side = 22;
    constexpr int teeth = 8;
    QImage image = canvas(side);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(side / 2.0, side / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(80, 80, 80));
    for (int tooth = 0; tooth < teeth; ++tooth) {
        // Each tooth spans 11 to 6 pixels from the centre and so overlaps the body, whose radius
        // is 7.92.
        painter.drawRect(QRectF(-2, -side / 2.0, 4, 5));
        painter.rotate(360.0 / teeth);
    }
    painter.drawEllipse(QPointF(0, 0), side * 0.36, side * 0.36);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(0, 0), side * 0.14, side * 0.14);
    return image;
}

QImage blankProfileImage()
{
    return person(60, QColor(200, 200, 200), Qt::white);
}

} // namespace vq::host
