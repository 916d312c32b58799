/*
 * Chains background tasks and restarts a silent player so that the app stays alive in the
 * background. Going to the background starts a chunk; when its task's handler runs, a timer starts
 * the next one, and becoming active breaks the chain. m_chunkTask holds the current task, or
 * invalidTask when there is none.
 */
#include "host/BackgroundKeepAlive.h"

namespace vq::host {

BackgroundKeepAlive::BackgroundKeepAlive(KeepAliveHost &host, platform::AudioPlayer &audioPlayer,
                                         platform::BackgroundTasks &tasks,
                                         platform::OneShotTimer &chunkTimer,
                                         platform::OneShotTimer &audioTimer)
    : m_host(host), m_audioPlayer(audioPlayer), m_tasks(tasks), m_chunkTimer(chunkTimer),
      m_audioTimer(audioTimer)
{
}

void BackgroundKeepAlive::setUp()
{
    m_audioPlayer.setDelegate(this);
    m_audioPlayer.play();
    m_audioPlayer.setVolume(0);
}

void BackgroundKeepAlive::startChunk()
{
    restartPlayer();
    // The held task is ended before its identifier is overwritten, and its pending renewal is
    // cancelled so that two chains don't run side by side.
    if (m_chunkTask != platform::BackgroundTasks::invalidTask) {
        endChunkTask();
        m_chunkTimer.invalidate();
    }
    m_chunkTask = m_tasks.beginBackgroundTask(QStringLiteral("chunkTask"), [this] {
        m_chunkTimer.schedule(renewalDelay, [this] { startChunk(); });
    });
}

void BackgroundKeepAlive::restartPlayer()
{
    m_audioPlayer.stop();
    m_audioPlayer.play();
    m_audioPlayer.setVolume(0);
}

void BackgroundKeepAlive::applicationWentBackground()
{
    startChunk();
    if (m_chunkTask == platform::BackgroundTasks::invalidTask) {
        // Refused: one more try later.
        m_chunkTimer.invalidate();
        m_chunkTimer.schedule(renewalDelay, [this] { startChunk(); });
    }
}

void BackgroundKeepAlive::applicationBecameActive()
{
    if (m_chunkTask != platform::BackgroundTasks::invalidTask)
        endChunkTask();
    // Cancelled even without a task, because a refused request leaves a retry pending.
    m_chunkTimer.invalidate();
    m_host.reconnectNetwork();
}

void BackgroundKeepAlive::audioReset()
{
    startChunk();
}

void BackgroundKeepAlive::audioPlayerBeginInterruption()
{
    // A repeated interruption restarts the delay instead of adding a second reset.
    m_audioTimer.invalidate();
    m_audioTimer.schedule(renewalDelay, [this] { audioReset(); });
}

void BackgroundKeepAlive::audioPlayerEndInterruption()
{
    startChunk();
}

void BackgroundKeepAlive::endChunkTask()
{
    m_tasks.endBackgroundTask(m_chunkTask);
    // Clearing the identifier keeps later calls from ending the same task twice.
    m_chunkTask = platform::BackgroundTasks::invalidTask;
}

} // namespace vq::host
