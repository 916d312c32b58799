/*
 * Lets the wheel change a slider only while it holds focus gained by click or Tab.
 */
#include "platform/FocusedWheelSlider.h"

#include <QFocusEvent>
#include <QWheelEvent>

namespace vq::platform {

FocusedWheelSlider::FocusedWheelSlider(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{
    // StrongFocus leaves out the wheel, so turning it cannot give focus.
    setFocusPolicy(Qt::StrongFocus);
}

void FocusedWheelSlider::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // Coming back to the window brings another reason, so the slider must be chosen again.
    m_chosen = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason
               || reason == Qt::BacktabFocusReason;
    QSlider::focusInEvent(event);
}

void FocusedWheelSlider::focusOutEvent(QFocusEvent *event)
{
    m_chosen = false;
    QSlider::focusOutEvent(event);
}

void FocusedWheelSlider::wheelEvent(QWheelEvent *event)
{
    if (!m_chosen) {
        event->ignore(); // the parent scroll area takes it
        return;
    }
    QSlider::wheelEvent(event);
}

} // namespace vq::platform
