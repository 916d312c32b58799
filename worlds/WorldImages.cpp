/*
 * Paints each icon in code on a fresh transparent square, 40 pixels wide for the row and button
 * pictures and 24 for the stars. Shapes are laid down back to front, so the order of the draw
 * calls decides what stays visible. Coordinates are plain pixels chosen for these sides; only the
 * star's outline scales with the side it is given.
 */
#include "worlds/WorldImages.h"

#include "platform/AccentColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace vq::worlds {

namespace {

constexpr int iconSide = 40;
constexpr int starSide = 24;

QImage canvas(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so without the fill, noise would show around the
    // shapes.
    image.fill(Qt::transparent);
    return image;
}

QPainterPath starPath(double side)
{
    QPainterPath path;
    // A five-pointed star reaches further above its centre than below, so the centre sits slightly
    // low. For side 24 it is (12, 12.96) with an outer radius of 11.52: the top point lies at y
    // 1.44 and the lower points near 22.3, leaving similar gaps.
    const QPointF centre(side / 2, side / 2 + side * 0.04);
    for (int point = 0; point < 10; ++point) {
        const double radius = (point % 2 == 0 ? 0.48 : 0.2) * side;
        // Ten corners 36 degrees apart, outer and inner in turn. Starting at -90 puts the first
        // one at the top, since y grows downwards.
        const double angle = qDegreesToRadians(-90.0 + point * 36.0);
        const QPointF corner = centre + QPointF(radius * qCos(angle), radius * qSin(angle));
        point == 0 ? path.moveTo(corner) : path.lineTo(corner);
    }
    path.closeSubpath();
    return path;
}

QImage star(bool filled)
{
    QImage image = canvas(starSide);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.5));
    // Only the brush differs between the two stars, so their outlines match exactly when one
    // replaces the other.
    painter.setBrush(filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
    painter.drawPath(starPath(starSide));
    return image;
}

} // namespace

QImage worldsIcon()
{
    QImage image = canvas(iconSide);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(60, 140, 220));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(4, 4, iconSide - 8, iconSide - 8));
    painter.setBrush(platform::accentColor);
    painter.drawEllipse(QRectF(10, 10, 12, 9));
    painter.drawEllipse(QRectF(20, 22, 11, 8));
    return image;
}

QImage settingsIcon()
{
    QImage image = canvas(iconSide);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // With the origin at the centre, each rotate turns the next tooth around the middle; eight
    // turns of 45 degrees end where they began.
    painter.translate(iconSide / 2.0, iconSide / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(120, 120, 120));
    for (int tooth = 0; tooth < 8; ++tooth) {
        painter.drawRect(QRectF(-3, -16, 6, 8));
        painter.rotate(45);
    }
    // The disc has radius 11 and the teeth start 8 from the centre, so it covers their inner ends
    // and joins them. The white hub must come last to stay on top.
    painter.drawEllipse(QRectF(-11, -11, 22, 22));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(-4.5, -4.5, 9, 9));
    return image;
}

QImage downloadIcon()
{
    QImage image = canvas(iconSide);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(platform::accentColor, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(20, 6), QPointF(20, 26));
    // The round pen is 4 wide and reaches 2 pixels beyond each point, so the lowest line, at y 34,
    // ends at 36 and fits the canvas.
    painter.drawPolyline(QPolygonF({QPointF(11, 18), QPointF(20, 27), QPointF(29, 18)}));
    painter.drawLine(QPointF(8, 34), QPointF(32, 34));
    return image;
}

QImage starTemplate()
{
    return star(false);
}

QImage starHighlightedTemplate()
{
    return star(true);
}

} // namespace vq::worlds
