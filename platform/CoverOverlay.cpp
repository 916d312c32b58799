#include "platform/CoverOverlay.h"

#include <QEvent>

namespace vq::platform {

CoverOverlay::CoverOverlay(QWidget *parent) : QWidget(parent)
{
    followParent();
}

void CoverOverlay::coverView(QWidget *view)
{
    if (parentWidget() != view)
        setParent(view);
    followParent();
    raise();
}

bool CoverOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_followed && event->type() == QEvent::Resize)
        setGeometry(m_followed->rect());
    // A scroll area raises its scroll bars as it lays them out, after this filter saw the
    // event: come back on top once it has.
    if (watched == m_followed
        && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        QMetaObject::invokeMethod(this, &CoverOverlay::comeBackOnTop, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void CoverOverlay::comeBackOnTop()
{
    // Other overlays on the same parent keep the order they covered it in: a sheet presented
    // over another stays above it, whichever of them comes back last.
    if (!parentWidget())
        return;
    QList<CoverOverlay *> overlaysAbove;
    const QObjectList &siblings = parentWidget()->children();
    for (qsizetype i = siblings.indexOf(this) + 1; i < siblings.size(); ++i) {
        if (auto *overlay = qobject_cast<CoverOverlay *>(siblings[i]))
            overlaysAbove.append(overlay);
    }
    raise();
    for (CoverOverlay *overlay : overlaysAbove)
        overlay->raise();
}

bool CoverOverlay::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        followParent();
    return QWidget::event(event);
}

void CoverOverlay::followParent()
{
    if (m_followed == parentWidget())
        return;
    if (m_followed)
        m_followed->removeEventFilter(this);
    m_followed = parentWidget();
    if (m_followed) {
        m_followed->installEventFilter(this);
        setGeometry(m_followed->rect());
    }
}

} // namespace vq::platform
