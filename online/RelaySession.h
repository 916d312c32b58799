#pragma once

#include "online/MCPlayer.h"
#include "online/PlayerTable.h"
#include "online/RefusedPlayerNotices.h"
#include "online/RelayLimits.h"
#include "online/RelayPackets.h"
#include "online/RelayPlayers.h"
#include "online/RelaySenders.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vq::online {

// Where the relay server lives and how its datagrams are signed: the maker's settings, and
// the fixed ports, which the tests may move.
struct RelaySettings
{
    QString relayServerAddress;
    QString apiSigningSalt;
    QString relayControlPassword;
    std::uint16_t controlPort = relayControlPort;
    std::uint16_t channelPort = relayChannelPort;
    std::uint16_t gamePort = gameServerPort;
    std::uint16_t lanPort = lanDiscoveryPort;
    // How long a player that has not started its connection lives without a datagram.
    std::chrono::milliseconds playerRemovalDelay{30000};
    // How long any player, or a hole-punched address, lives without a datagram: a live game
    // client is never silent that long. Checked every silenceCheckInterval by clock.
    std::chrono::milliseconds silentPlayerRemovalDelay{std::chrono::minutes(5)};
    std::chrono::milliseconds silenceCheckInterval{std::chrono::seconds(10)};
    std::function<std::chrono::steady_clock::time_point()> clock = [] {
        return std::chrono::steady_clock::now();
    };
    // Until hosting sets those of the running configuration.
    RelayLimits limits = relayLimitsFor({});
};

// What the relay asks of the central controller.
class RelayHost
{
public:
    virtual ~RelayHost() = default;

    // The signed-in account (user id, nickname, session); nothing when no one is signed in.
    virtual std::optional<BroadcastAccount> signedInAccount() = 0;
    // The Wi-Fi address, looked up now (getWiFiAddress); empty when there is none.
    virtual QString currentWifiAddress() = 0;
    // One "+" message to the hosted program on the command port.
    virtual void sendScriptMessage(const QString &message) = 0;
    // One red line on the owner's console.
    virtual void showConsoleWarning(const QString &line) = 0;
};

// Where relayed voice frames go. The voice session plugs in here; without one they are dropped.
class VoiceFrameReceiver
{
public:
    virtual ~VoiceFrameReceiver() = default;
    virtual void receiveVoiceFrame(const QString &pID, const QByteArray &frame) = 0;
};

// The relay layer: the sockets to the relay server, the table of remote players with one
// socket each to the game server, the forwarding in both directions, hole punching, and the
// pass-through of the device's own LAN discovery pings. Main thread only, but the audio
// thread may walk srvPlayers().
class RelaySession : public QObject, public RelayPlayers
{
    Q_OBJECT
public:
    RelaySession(RelaySettings settings, RelayHost &host, QObject *parent = nullptr);
    ~RelaySession() override;

    void setVoiceFrameReceiver(VoiceFrameReceiver *receiver) { m_voiceReceiver = receiver; }
    void setLimits(const RelayLimits &limits);
    const RelayLimits &limits() const { return m_settings.limits; }

    // A new relay socket to relayServerAddress:port and a new channel socket, both receiving,
    // and one keep-alive to announce the socket.
    void openRelay(std::uint16_t port);
    void closeRelaySocket();
    void closeChannelSocket();
    bool relayOpen() const { return m_relaySocket != nullptr; }
    const QString &srvHost() const { return m_settings.relayServerAddress; }
    std::uint16_t srvPort() const { return m_srvPort; }

    // Made anew each time the VPN connects; it only sends.
    void openControlSocket();
    // Made anew at each server start: bound to the Wi-Fi broadcast address on the LAN port.
    // False when the port cannot be bound.
    bool openLanDiscoverySocket(const QString &broadcastAddress);
    void closeLanDiscoverySocket();

    // One datagram on the relay socket: the keep-alive without a player id, else game data or
    // a notice to that player, straight to it when it was hole-punched.
    void sendtoSRV(const std::optional<QString> &pID, const QByteArray &data,
                   RelayPacketType type) override;
    void sendToControlPort(const QString &message);
    void sendtoSRV_new(const QString &userId, const QByteArray &data);

    PlayerTable<MCPlayer> &srvPlayers() override { return m_players; }
    std::shared_ptr<MCPlayer> getPlayerBySRVpID(const QString &pID) const override;
    void dropPlayer(const QString &key) override;
    // Closes every player socket and empties the table; the session's players are forgotten.
    void dropAllPlayers();
    // The removal timer's work: "+removePlayer" and the player gone, when the key still holds one;
    // another entry of its player id keeps its voice.
    void removeSocket(const QString &key);
    // The silence watch's work: every player and hole-punched address silent for
    // silentPlayerRemovalDelay is dropped, each player with "+removePlayer".
    void removeSilentPlayers();
    // How many player ids the session holds the relay's identity of.
    std::size_t namedPlayerIdCount() const { return std::size_t(m_relayIdentities.size()); }

private:
    void handleRelayDatagram(const QByteArray &datagram, const QString &host, std::uint16_t port);
    void handleLanDatagram(const QByteArray &datagram, const QString &host, std::uint16_t port);
    void handlePlayerDatagram(platform::UdpSocket *socket, const QByteArray &datagram);
    void answerHolePunch(const InboundRelayPacket &request);
    void handlePlayerPacket(const InboundRelayPacket &packet, const QString &host,
                            std::uint16_t port, bool holePunched);
    void reportRefused(const QString &pID, RefusedPlayerNotices::Reason reason,
                       std::size_t limit = 0);
    // A first identity of the player, from the relay or, when `direct`, from the player itself.
    void takeIdentity(MCPlayer &player, const QByteArray &payload, bool direct);
    void settleWaitingIdentities(const QString &pID, const PlayerIdentity &named);
    void settleDirectIdentity(MCPlayer &player, const PlayerIdentity &claimed,
                              const PlayerIdentity &named);
    void announceIdentity(MCPlayer &player, const PlayerIdentity &identity);
    void forwardToGameServer(MCPlayer &player, const QByteArray &payload);
    std::shared_ptr<MCPlayer> createPlayer(const QString &key, const InboundRelayPacket &packet,
                                           const QString &host, std::uint16_t port,
                                           bool holePunched);
    // The entry under the key goes with its socket and removal watch.
    std::shared_ptr<MCPlayer> closePlayer(const QString &key);
    // Once neither an entry nor a punched address of a player id is left, a return of the player
    // waits for the relay's new word as a first arrival does.
    void forgetUntracedIdentities();
    void watchForRemoval(MCPlayer &player);
    void watchSilence();
    QString userId();

    MainThreadOwned<platform::UdpSocket> makeSocket();

    RelaySettings m_settings;
    RelayHost &m_host;
    RelayPacketSigner m_signer;
    VoiceFrameReceiver *m_voiceReceiver = nullptr;
    MainThreadOwned<platform::UdpSocket> m_relaySocket;
    MainThreadOwned<platform::UdpSocket> m_channelSocket;
    MainThreadOwned<platform::UdpSocket> m_controlSocket;
    MainThreadOwned<platform::UdpSocket> m_lanDiscoverySocket;
    std::uint16_t m_srvPort = 0;
    RelaySenders m_senders;
    RefusedPlayerNotices m_refusedNotices;
    // The identity the relay last gave each player id in this hosting session; it outlives the
    // player's relayed entry, which a player on the direct path may leave to time out, but not
    // the player's quit nor its last entry and punched address.
    QHash<QString, PlayerIdentity> m_relayIdentities;
    // Identities that players on the direct path gave before the relay named their player id,
    // by player key.
    struct WaitingIdentity
    {
        QString pID;
        PlayerIdentity identity;
    };
    QHash<QString, WaitingIdentity> m_waitingIdentities;
    PlayerTable<MCPlayer> m_players;
    QTimer m_silenceCheck;
};

} // namespace vq::online
