/*
 * Keeps a relayed player's socket, removal watch, identity and voice switches; the watch runs
 * until it is cancelled, replaced or ended by markSocketStart.
 */
#include "online/MCPlayer.h"

namespace vq::online {

MCPlayer::MCPlayer(QString key, QString pID, QString clientHost, std::uint16_t clientPort,
                   bool holePunched, MainThreadOwned<platform::UdpSocket> serverSocket)
    : m_key(std::move(key)), m_pID(std::move(pID)), m_clientHost(std::move(clientHost)),
      m_clientPort(clientPort), m_holePunched(holePunched), m_serverSocket(std::move(serverSocket))
{
}

void MCPlayer::markSocketStart()
{
    m_gotSocketStart = true;
    cancelRemoveTimer();
}

void MCPlayer::restartRemoveTimer(std::chrono::milliseconds delay, QObject *context,
                                  std::function<void()> onTimeout)
{
    cancelRemoveTimer();
    // The timer belongs to the thread that calls this, which needs an event loop for the timeout
    // to arrive.
    m_removeTimer.reset(new QTimer);
    m_removeTimer->setSingleShot(true);
    // With `context` as receiver, its destruction drops the connection, so onTimeout cannot run
    // after it is gone.
    QObject::connect(m_removeTimer.get(), &QTimer::timeout, context, std::move(onTimeout));
    m_removeTimer->start(delay);
}

void MCPlayer::cancelRemoveTimer()
{
    // Stopped now: the deletion itself waits for the event loop, where the timer could fire.
    if (m_removeTimer)
        m_removeTimer->stop();
    m_removeTimer.reset();
}

void MCPlayer::takeVoiceOf(MCPlayer &leaving)
{
    voice.takeOver(leaving.voice);
    // Atomics cannot be copied, so each switch is loaded and stored on its own.
    voiceOn = leaving.voiceOn.load();
    voiceRequested = leaving.voiceRequested.load();
    voiceStatus = leaving.voiceStatus;
}

void MCPlayer::setIdentity(QString nickname, QString session)
{
    m_nickname = std::move(nickname);
    m_session = std::move(session);
}

} // namespace vq::online
