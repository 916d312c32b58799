/*
 * Runs a single-shot timer whose activity is itself the open state, so answer, time-out and
 * abandonment cannot each end the wait.
 */
#include "platform/AnswerWait.h"

namespace vq::platform {

AnswerWait::AnswerWait(std::chrono::milliseconds timeout, std::function<void()> expired, QObject *context)
    : QObject(context), m_expired(std::move(expired))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The timer is already inactive here, so an answer given during m_expired does nothing.
        deleteLater();
        m_expired();
    });
    m_timer.start(timeout);
}

bool AnswerWait::end()
{
    // The timer runs exactly while the wait is open.
    if (!m_timer.isActive())
        return false;
    m_timer.stop();
    deleteLater();
    return true;
}

void AnswerWait::restart()
{
    if (m_timer.isActive())
        m_timer.start();
}

} // namespace vq::platform
