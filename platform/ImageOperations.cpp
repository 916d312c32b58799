/*
 * Draws pictures into new transparent images with QPainter and leaves the inputs unchanged. Each
 * function fills its image first, because a new QImage holds uninitialized pixels.
 */
#include "platform/ImageOperations.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vq::platform {

QImage scaleImage(const QImage &image, int side)
{
    QImage scaled(side, side, QImage::Format_ARGB32_Premultiplied);
    scaled.fill(Qt::transparent);
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return scaled;
    // The smaller ratio makes both sides fit: 200 × 50 into side 100 gives factor 0.5, so 100 × 25
    // drawn at (0, 37.5).
    const qreal factor = std::min(qreal(side) / image.width(), qreal(side) / image.height());
    const QSizeF size(image.width() * factor, image.height() * factor);
    QPainter painter(&scaled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF((side - size.width()) / 2, (side - size.height()) / 2), size),
                      image);
    return scaled;
}

QImage roundCorners(const QImage &image, float radius)
{
    QImage rounded(image.size(), QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rounded.rect()), radius, radius);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(clip);
    painter.drawImage(rounded.rect(), image);
    return rounded;
}

QImage drawImage(const QImage &overlay, const QImage &base, QPointF point)
{
    // The result has the base's size, so parts of the overlay reaching beyond it are cut off.
    QImage combined(base.size(), QImage::Format_ARGB32_Premultiplied);
    combined.fill(Qt::transparent);
    QPainter painter(&combined);
    painter.drawImage(QPointF(0, 0), base);
    painter.drawImage(point, overlay);
    return combined;
}

} // namespace vq::platform
