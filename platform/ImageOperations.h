#pragma once

#include <QImage>
#include <QPointF>

namespace vq::platform {

// The picture shaping of avatars: fit into a square, round the corners, draw a badge over.

// A transparent side × side image with the picture drawn aspect-fit and centred.
QImage scaleImage(const QImage &image, int side);
// The picture clipped to its rectangle with corners of the given radius (0: plain rectangle).
QImage roundCorners(const QImage &image, float radius);
// The base with the overlay drawn over it at the point, each at its own size.
QImage drawImage(const QImage &overlay, const QImage &base, QPointF point);

} // namespace vq::platform
