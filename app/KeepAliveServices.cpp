/*
 * Builds the keep-alive last, since it takes references to the player, tasks and timers, which
 * must exist before it.
 */
#include "app/KeepAliveServices.h"

#include "host/KeepAliveClip.h"

namespace vq::app {

KeepAliveServices::KeepAliveServices(std::function<void()> reconnectNetwork)
    : m_reconnectNetwork(std::move(reconnectNetwork)),
      m_audioPlayer(platform::makeAudioPlayer(host::keepAliveClip())),
      m_keepAlive(*this, *m_audioPlayer, m_tasks, m_chunkTimer, m_audioTimer)
{
}

} // namespace vq::app
