#pragma once

#include "host/BackgroundKeepAlive.h"
#include "platform/AudioPlayer.h"
#include "platform/BackgroundTasks.h"
#include "platform/OneShotTimer.h"

#include <functional>
#include <memory>

namespace vq::app {

// The background keep-alive with the platform parts it runs on: the silent player of the
// keep-alive clip, the background tasks and the two one-shot timers.
class KeepAliveServices : private host::KeepAliveHost
{
public:
    explicit KeepAliveServices(std::function<void()> reconnectNetwork);

    host::BackgroundKeepAlive &keepAlive() { return m_keepAlive; }

private:
    void reconnectNetwork() override { m_reconnectNetwork(); }

    std::function<void()> m_reconnectNetwork;
    std::unique_ptr<platform::AudioPlayer> m_audioPlayer;
    platform::TimedBackgroundTasks m_tasks;
    platform::MainRunLoopTimer m_chunkTimer;
    platform::MainRunLoopTimer m_audioTimer;
    host::BackgroundKeepAlive m_keepAlive;
};

} // namespace vq::app
