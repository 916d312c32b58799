#pragma once

#include "platform/AudioPlayer.h"
#include "platform/BackgroundTasks.h"
#include "platform/OneShotTimer.h"

#include <chrono>

namespace vq::host {

// What the keep-alive asks of the central controller.
class KeepAliveHost
{
public:
    virtual ~KeepAliveHost() = default;
    // Back in the foreground: the network connects again (connectVPN: with 0).
    virtual void reconnectNetwork() = 0;
};

// Keeps the hosted server running while the app is in the background: a silent clip replayed
// at volume 0, and a chain of "chunkTask" background tasks, each renewed 3 seconds after its
// allowance runs out. The player restarts after an audio interruption. Main thread.
class BackgroundKeepAlive : private platform::AudioPlayerDelegate
{
public:
    static constexpr std::chrono::milliseconds renewalDelay{3000};

    BackgroundKeepAlive(KeepAliveHost &host, platform::AudioPlayer &audioPlayer,
                        platform::BackgroundTasks &tasks, platform::OneShotTimer &chunkTimer,
                        platform::OneShotTimer &audioTimer);

    // At view load: the player plays once, silent.
    void setUp();
    void startChunk();
    void applicationWentBackground();
    void applicationBecameActive();
    void audioReset();
    // The player stops and plays again at volume 0 (the voice chat's session switches).
    void restartPlayer();

    platform::BackgroundTasks::TaskIdentifier chunkTaskIdentifier() const { return m_chunkTask; }

private:
    void audioPlayerBeginInterruption() override;
    void audioPlayerEndInterruption() override;
    void endChunkTask();

    KeepAliveHost &m_host;
    platform::AudioPlayer &m_audioPlayer;
    platform::BackgroundTasks &m_tasks;
    platform::OneShotTimer &m_chunkTimer;
    platform::OneShotTimer &m_audioTimer;
    platform::BackgroundTasks::TaskIdentifier m_chunkTask = platform::BackgroundTasks::invalidTask;
};

} // namespace vq::host
