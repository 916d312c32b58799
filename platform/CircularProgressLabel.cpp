/*
 * Paints a progress ring with a text in its middle and a label at its top, and animates the ring
 * towards each new value. setProgress keeps the target in m_progress and starts m_animation, whose
 * steps write m_shownProgress and request a repaint; paintEvent draws the arc from m_shownProgress
 * alone. The other setters store a value and call update(), so several changes in a row can share
 * one paint.
 */
#include "platform/CircularProgressLabel.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vq::platform {

CircularProgressLabel::CircularProgressLabel(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_animation.setDuration(animationMilliseconds);
    m_animation.setEasingCurve(QEasingCurve::OutQuad); // 1 - (1 - t)^2
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shownProgress = value.toDouble();
        update();
    });
}

void CircularProgressLabel::setProgress(double progress)
{
    // Clamping before the comparison makes 1.2 followed by 1.5 the same target, 1, and the second
    // call leaves the animation alone.
    progress = std::clamp(progress, 0.0, 1.0);
    if (progress == m_progress)
        return;
    m_progress = progress;
    // start() does nothing on a running animation, so it is stopped first. The new run begins at
    // the value now drawn: if the ring shows 0.5 on its way to 0.8 and 0.2 is set, it turns back
    // from 0.5 without a jump.
    m_animation.stop();
    m_animation.setStartValue(m_shownProgress);
    m_animation.setEndValue(progress);
    m_animation.start();
}

void CircularProgressLabel::setText(const QString &text)
{
    m_text = text;
    update();
}

void CircularProgressLabel::setStartLabelText(const QString &text)
{
    m_startLabelText = text;
    update();
}

void CircularProgressLabel::setTextFont(const QFont &font)
{
    m_textFont = font;
    update();
}

void CircularProgressLabel::setStartLabelFont(const QFont &font)
{
    m_startLabelFont = font;
    update();
}

void CircularProgressLabel::setTrackWidth(double width)
{
    m_trackWidth = width;
    update();
}

void CircularProgressLabel::setProgressWidth(double width)
{
    m_progressWidth = width;
    update();
}

void CircularProgressLabel::setRoundedCornersWidth(double width)
{
    m_roundedCornersWidth = width;
    update();
}

void CircularProgressLabel::setFillColor(const QColor &color)
{
    m_fillColor = color;
    update();
}

void CircularProgressLabel::setTrackColor(const QColor &color)
{
    m_trackColor = color;
    update();
}

void CircularProgressLabel::setProgressColor(const QColor &color)
{
    m_progressColor = color;
    update();
}

void CircularProgressLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    const double outerRadius = std::min(bounds.width(), bounds.height()) / 2.0;
    // A pen draws half its width on each side of the path, so the radius shrinks by half the wider
    // stroke to keep the ring inside the widget. At 100 by 100 with a track of 4 and a progress
    // width of 10, the outer radius is 50, the ring's 45 and the fill's 40.
    const double ringWidth = std::max(m_trackWidth, m_progressWidth);
    const double ringRadius = outerRadius - ringWidth / 2.0;
    const QPointF centre = bounds.center();

    const double fillRadius = std::max(0.0, outerRadius - ringWidth);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fillColor);
    painter.drawEllipse(centre, fillRadius, fillRadius);

    const QRectF ringRect(centre.x() - ringRadius, centre.y() - ringRadius, 2 * ringRadius,
                          2 * ringRadius);
    // Without this the track's ellipse would be filled with the fill colour as well.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_trackColor, m_trackWidth));
    painter.drawEllipse(ringRect);

    // The arc starts at 90 degrees, the top, and the negative span runs clockwise: 0.25 gives
    // -1440 sixteenths, ending at three o'clock.
    if (m_shownProgress > 0) {
        QPen progressPen(m_progressColor, m_progressWidth);
        // Only whether the width is above zero matters; the size of the round end follows the pen.
        progressPen.setCapStyle(m_roundedCornersWidth > 0 ? Qt::RoundCap : Qt::FlatCap);
        painter.setPen(progressPen);
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock.
        painter.drawArc(ringRect, 90 * 16, -int(m_shownProgress * 360 * 16));
    }

    painter.setPen(palette().color(QPalette::WindowText));
    if (!m_text.isEmpty()) {
        painter.setFont(m_textFont);
        painter.drawText(bounds, Qt::AlignCenter, m_text);
    }
    if (!m_startLabelText.isEmpty()) {
        painter.setFont(m_startLabelFont);
        // A box as high as the ring is wide, along the widget's upper edge, so the label sits on
        // the track where the arc begins.
        const QRectF startRect(centre.x() - ringRadius, centre.y() - outerRadius, 2 * ringRadius,
                               ringWidth);
        painter.drawText(startRect, Qt::AlignCenter, m_startLabelText);
    }
}

} // namespace vq::platform
