/*
 * Dims one view at a time with half-transparent black and a running spinner. showOn covers the
 * view and watches for its destruction; returnHome then hides the overlay and hands it back to the
 * home view, so that it does not go down with the view it covered.
 */
#include "platform/LoadingOverlay.h"

#include <QPainter>

namespace vq::platform {

LoadingOverlay::LoadingOverlay(QWidget *home)
    : CoverOverlay(home),
      m_activity(new ActivityIndicator(ActivityIndicator::Size::Large, this)),
      m_home(home)
{
    m_activity->setColor(Qt::black);
    // A widget announces its end before its children go: the overlay learns of it in time.
    if (m_home)
        connect(m_home, &QObject::destroyed, this, [this] { m_home = nullptr; });
}

ActivityIndicator *LoadingOverlay::activity() const
{
    return m_activity;
}

void LoadingOverlay::showOn(QWidget *view)
{
    // Without this, the end of a view covered earlier would still pull the overlay off the present
    // one.
    disconnect(m_coveredViewGone);
    if (view != m_home)
        m_coveredViewGone = connect(view, &QObject::destroyed, this, &LoadingOverlay::returnHome);
    coverView(view);
    m_activity->startAnimating();
    show();
}

void LoadingOverlay::hideOverlay()
{
    m_activity->stopAnimating();
    hide();
}

void LoadingOverlay::returnHome()
{
    if (!m_home)
        return;
    hideOverlay();
    setParent(m_home);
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
