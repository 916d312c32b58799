/*
 * Turns a spinner by a timer that moves one bright spoke on and requests a repaint; painting
 * derives every spoke's shade from that single position. Starting and stopping tie the timer to
 * visibility, and a restart resumes at the spoke last reached.
 */
#include "platform/ActivityIndicator.h"

#include <QPainter>

namespace vq::platform {

ActivityIndicator::ActivityIndicator(Size size, QWidget *parent)
    : QWidget(parent), m_side(int(size))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(m_side, m_side);
    hide();
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_leadingSpoke = (m_leadingSpoke + 1) % spokeCount;
        update();
    });
}

void ActivityIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QColor ActivityIndicator::color() const
{
    return m_color;
}

void ActivityIndicator::startAnimating()
{
    // Integer division gives 1000 / 12 = 83 ms a step, so a full turn takes 996 ms.
    m_timer.start(1000 / spokeCount);
    show();
}

void ActivityIndicator::stopAnimating()
{
    m_timer.stop();
    hide();
}

bool ActivityIndicator::isAnimating() const
{
    return m_timer.isActive();
}

QSize ActivityIndicator::sizeHint() const
{
    return {m_side, m_side};
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const qreal side = std::min(width(), height());
    const qreal inner = side * 0.25;
    const qreal outer = side * 0.5;
    QPen pen(m_color, side / 12.0, Qt::SolidLine, Qt::RoundCap);
    for (int spoke = 0; spoke < spokeCount; ++spoke) {
        // Adding spokeCount keeps the remainder from going negative: leading spoke 2 and spoke 11
        // give (2 - 11 + 12) % 12 = 3.
        const int age = (m_leadingSpoke - spoke + spokeCount) % spokeCount;
        QColor shade = m_color;
        // Opacity falls from 1 at age 0 to 1 - 0.75 * 11 / 12 = 0.3125 at age 11.
        shade.setAlphaF(1.0 - 0.75 * age / spokeCount);
        pen.setColor(shade);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, -inner), QPointF(0, -outer + pen.widthF()));
        painter.rotate(360.0 / spokeCount);
    }
}

} // namespace vq::platform
