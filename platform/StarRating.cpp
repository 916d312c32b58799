/*
 * Paints a row of tinted stars and turns mouse positions into whole-star ratings. Painting and hit
 * testing split the width inside the margins into the same equal slots, so a press counts for the
 * star drawn there.
 */
#include "platform/StarRating.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vq::platform {

namespace {

constexpr int defaultStarSide = 20;

// The template's shape in the tint colour.
QImage tinted(const QImage &image, const QColor &tint)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    // SourceIn scales the tint by the alpha already in the image, so the template's colours vanish
    // while its transparency and soft edges stay.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), tint);
    return result;
}

} // namespace

StarRating::StarRating(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void StarRating::setStarImages(const QImage &emptyStar, const QImage &fullStar)
{
    m_emptyStar = emptyStar;
    m_fullStar = fullStar;
    updateGeometry();
    update();
}

void StarRating::setMaximumRating(int stars)
{
    // At least one star, because the slot width is divided by this count.
    m_maximumRating = std::max(stars, 1);
    updateGeometry();
    update();
}

void StarRating::setHorizontalMargin(int margin)
{
    m_horizontalMargin = margin;
    update();
}

void StarRating::setTintColor(const QColor &color)
{
    m_tint = color;
    update();
}

void StarRating::setEditable(bool editable)
{
    m_editable = editable;
    setCursor(editable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void StarRating::setRating(double rating)
{
    m_rating = rating;
    update();
}

int StarRating::fullStars() const
{
    // A rating of 3.7 fills 3 stars. Values outside the row are cut only for drawing; rating()
    // still returns them as set.
    return std::clamp(int(std::floor(m_rating)), 0, m_maximumRating);
}

QSize StarRating::sizeHint() const
{
    // Stars count as square, so the image height serves as width: five 20-pixel stars with a
    // margin of 4 ask for 108 by 20.
    const int side = m_fullStar.isNull() ? defaultStarSide : m_fullStar.height();
    return {2 * m_horizontalMargin + m_maximumRating * side, side};
}

QRectF StarRating::starRect(int index) const
{
    // At width 220, margin 10 and five stars a slot is 40 wide. With height 30 the side is 30, and
    // star 1 starts at 10 + 40 + 5 = 55.
    const double slot = (width() - 2.0 * m_horizontalMargin) / m_maximumRating;
    const double side = std::min(slot, double(height()));
    const double left = m_horizontalMargin + index * slot + (slot - side) / 2;
    return {left, (height() - side) / 2, side, side};
}

void StarRating::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage empty = tinted(m_emptyStar, m_tint);
    const QImage full = tinted(m_fullStar, m_tint);
    for (int star = 0; star < m_maximumRating; ++star)
        painter.drawImage(starRect(star), star < fullStars() ? full : empty);
}

void StarRating::mousePressEvent(QMouseEvent *event)
{
    rateAt(event->position().x());
}

void StarRating::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        rateAt(event->position().x());
}

void StarRating::rateAt(double x)
{
    if (!m_editable)
        return;
    const double slot = (width() - 2.0 * m_horizontalMargin) / m_maximumRating;
    // Rounding up gives star i's slot the rating i + 1: with slots of 40 after a margin of 10, x =
    // 95 gives ceil(2.125) = 3. A drag into the left margin gives 0, which clears the rating.
    const double given =
        std::clamp(std::ceil((x - m_horizontalMargin) / slot), 0.0, double(m_maximumRating));
    // Dragging within one star does not call the callback again.
    if (given == m_rating)
        return;
    m_rating = given;
    update();
    if (m_changed)
        m_changed(given);
}

} // namespace vq::platform
