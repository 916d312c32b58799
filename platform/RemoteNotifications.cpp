/*
 * Stores the badge number and signals only when the value differs from the last.
 */
#include "platform/RemoteNotifications.h"

namespace vq::platform {

void RemoteNotifications::setApplicationIconBadgeNumber(int number)
{
    if (number == m_badge)
        return;
    m_badge = number;
    emit applicationIconBadgeNumberChanged(number);
}

} // namespace vq::platform
