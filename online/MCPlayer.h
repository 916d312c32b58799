#pragma once

#include "online/PlayerVoice.h"
#include "platform/UdpSocket.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vq::online {

// Deletes a Qt object through its own event loop, so a player released by another thread
// never destroys its socket or timer there.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

template <typename T>
using MainThreadOwned = std::unique_ptr<T, DeleteLater>;

// One remote player's relay session: the player socket that carries its game datagrams to the
// game server, where it came from, and its removal watch. The table shares a player with the
// audio thread, which reads only what is immutable or atomic here.
class MCPlayer
{
public:
    MCPlayer(QString key, QString pID, QString clientHost, std::uint16_t clientPort, bool holePunched,
             MainThreadOwned<platform::UdpSocket> serverSocket);
    MCPlayer(const MCPlayer &) = delete;
    MCPlayer &operator=(const MCPlayer &) = delete;

    const QString &chp() const { return m_key; }
    const QString &pID() const { return m_pID; }
    const QString &clientHost() const { return m_clientHost; }
    std::uint16_t clientPort() const { return m_clientPort; }
    // Created by a direct datagram: replies go straight to clientHost:clientPort.
    bool UDPhole() const { return m_holePunched; }

    platform::UdpSocket &serverSocket() const { return *m_serverSocket; }
    std::uint16_t localPort() const { return m_serverSocket->localPort(); }
    void closeSocket() { m_serverSocket->close(); }

    bool gotSocketStart() const { return m_gotSocketStart; }
    // The connection start was seen: the player no longer needs datagrams to stay.
    void markSocketStart();

    // (Re)starts the one-shot removal watch; a running watch is replaced.
    void restartRemoveTimer(std::chrono::milliseconds delay, QObject *context,
                            std::function<void()> onTimeout);
    void cancelRemoveTimer();
    bool removeTimerActive() const { return m_removeTimer && m_removeTimer->isActive(); }

    // When a datagram of the player last came; main thread only.
    std::chrono::steady_clock::time_point lastHeard() const { return m_lastHeard; }
    void heardAt(std::chrono::steady_clock::time_point now) { m_lastHeard = now; }

    // Set once, by the player's first identity.
    const std::optional<QString> &srvClientNick() const { return m_nickname; }
    const QString &srvSes() const { return m_session; }
    void setIdentity(QString nickname, QString session);

    // Voice switches, written by the program's voice commands and read by the audio thread.
    std::atomic<bool> voiceOn = false;
    std::atomic<bool> voiceRequested = false;
    QString voiceStatus = QStringLiteral("Off");
    PlayerVoice voice;
    // Takes over the voice of another entry of the same player id that leaves: its switches,
    // and its side of the hub as it was.
    void takeVoiceOf(MCPlayer &leaving);

    // How the player is named to others: its nickname, or its id while its identity has not come.
    QString shownName() const { return m_nickname.value_or(m_pID); }

private:
    const QString m_key;
    const QString m_pID;
    const QString m_clientHost;
    const std::uint16_t m_clientPort;
    const bool m_holePunched;
    const MainThreadOwned<platform::UdpSocket> m_serverSocket;
    MainThreadOwned<QTimer> m_removeTimer;
    std::chrono::steady_clock::time_point m_lastHeard;
    bool m_gotSocketStart = false;
    std::optional<QString> m_nickname;
    QString m_session;
};

} // namespace vq::online
