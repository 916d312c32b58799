#include "platform/LoadingOverlay.h"

#include <QPainter>

namespace vq::platform {

LoadingOverlay::LoadingOverlay(QWidget *parent)
    : CoverOverlay(parent), m_activity(new ActivityIndicator(ActivityIndicator::Size::Large, this))
{
    m_activity->setColor(Qt::black);
}

ActivityIndicator *LoadingOverlay::activity() const
{
    return m_activity;
}

void LoadingOverlay::showOn(QWidget *view)
{
    coverView(view);
    m_activity->startAnimating();
    show();
}

void LoadingOverlay::hideOverlay()
{
    m_activity->stopAnimating();
    hide();
}

void LoadingOverlay::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 128));
}

void LoadingOverlay::resizeEvent(QResizeEvent *event)
{
    CoverOverlay::resizeEvent(event);
    m_activity->move(rect().center() - m_activity->rect().center());
}

} // namespace vq::platform
