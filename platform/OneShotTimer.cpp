/*
 * Wraps a single-shot QTimer: schedule stores the callback and restarts the timer, so an earlier
 * pending callback is dropped unrun.
 */
#include "platform/OneShotTimer.h"

namespace vq::platform {

MainRunLoopTimer::MainRunLoopTimer()
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (m_fire)
            m_fire();
    });
}

void MainRunLoopTimer::schedule(std::chrono::milliseconds delay, std::function<void()> fire)
{
    m_fire = std::move(fire);
    m_timer.start(delay);
}

} // namespace vq::platform
