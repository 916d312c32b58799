#pragma once

#include "platform/Sha256.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace vq::online {

// The one-byte type of every datagram exchanged with the relay server.
enum class RelayPacketType : std::uint8_t {
    RelayData = 10,        // a game datagram through the relay; also the keep-alive's type
    HolePunchRequest = 11, // in: "<host>,<port>" of a player to punch a hole to
    HolePunchReply = 12,
    DirectData = 13,       // a game datagram exchanged directly after hole punching
    PlayerIdentity = 14,   // in: "<nickname>,<session id>"
    VoiceFrame = 15,
    VoiceOn = 16,
    VoiceOff = 17,
};

inline constexpr std::uint16_t relayControlPort = 1025;
inline constexpr std::uint16_t relayChannelPort = 1027;
inline constexpr std::uint16_t gameServerPort = 19131;
inline constexpr std::uint16_t lanDiscoveryPort = 19132;

// The relay's player id of the device owner's own game client.
QString ownClientPlayerId(const QString &userId);

// --- Datagrams the host sends ---

// To the relay server: SHA-256 of (pID, 0x00, type, userId, 0x01, payload, signingSalt), then
// everything but the salt.
QByteArray relayPacket(const QString &pID, RelayPacketType type, const QString &userId,
                       QByteArrayView payload, const QString &signingSalt);

// Writes relayPacket for one salt, kept as UTF-8: a packet per datagram is one allocation,
// with the texts encoded straight into it.
class RelayPacketSigner
{
public:
    explicit RelayPacketSigner(const QString &signingSalt);

    QByteArray packet(const QString &pID, RelayPacketType type, const QString &userId,
                      QByteArrayView payload);

private:
    QByteArray m_salt;
    platform::Sha256 m_sha256;
};

// A relay packet with no player id and no payload, sent to keep the relay's port open.
QByteArray relayKeepAlive(const QString &userId, const QString &signingSalt,
                          RelayPacketType type = RelayPacketType::RelayData);

// Straight to a hole-punched player, without a digest; RelayData goes out as DirectData.
QByteArray directPacket(RelayPacketType type, const QString &userId, QByteArrayView payload);

// 0x0C, userId, 0x01: opens the path to the player a hole-punch request named.
QByteArray holePunchReply(const QString &userId);

// To the relay's control port: SHA-256 of "<message>,<controlPassword>", then the message.
QByteArray controlMessage(const QString &message, const QString &controlPassword);

// The signed-in account a broadcast notice names.
struct BroadcastAccount
{
    QString userId;
    QString nickname;
    QString sessionId;
};

// The control message announcing a LAN ping of the device's own game client from sourcePort.
QString broadcastNotice(std::uint16_t sourcePort, const std::optional<BroadcastAccount> &account);

// To the relay's channel port: "<userId>," followed by the LAN ping as it was received.
QByteArray channelDatagram(const QString &userId, QByteArrayView lanPing);

// --- Datagrams the host receives ---

// A datagram on the relay socket: type, player id up to the first 0x01, payload after it.
struct InboundRelayPacket
{
    RelayPacketType type;
    QString pID;
    QByteArray payload;
};

// Nothing for a datagram the relay socket drops: empty, a type outside 10 to 17, no 0x01
// separator, or a player id that is not UTF-8.
std::optional<InboundRelayPacket> parseInboundRelayPacket(QByteArrayView datagram);

// What the receive dispatch does with a parsed relay datagram.
enum class RelayRoute {
    HolePunch,  // answer the request
    Voice,      // hand to the voice receive step
    Player,     // find or create the sender's player, then identity or game data
    Ignore,     // types the host only sends
};
RelayRoute routeOf(RelayPacketType type);

struct HolePunchTarget
{
    QString host;
    std::uint16_t port;
};

// "<host>,<port>[,...]"; nothing with fewer than two fields or text that is not UTF-8.
std::optional<HolePunchTarget> parseHolePunchRequest(QByteArrayView payload);

struct PlayerIdentity
{
    QString nickname;
    QString sessionId;

    friend bool operator==(const PlayerIdentity &, const PlayerIdentity &) = default;
};

// "<nickname>,<session id>[,...]"; nothing with fewer than two fields or text that is not UTF-8.
std::optional<PlayerIdentity> parsePlayerIdentity(QByteArrayView payload);
// The payload the relay, or a player on the direct path, sends: "<nickname>,<session id>".
QByteArray playerIdentityPayload(const PlayerIdentity &identity);

// A port given as decimal text, read as a C int would read it (leading blanks and sign, digits
// up to the first other character, 0 without digits, saturating) and kept in its low 16 bits.
std::uint16_t portFromDecimalText(QStringView text);

// True for a LAN discovery ping of the device's own game client: longer than one byte, first
// byte 0x01 or 0x02, from the Wi-Fi address or 127.0.0.1, and only while there is a Wi-Fi
// address at all.
bool isLanDiscoveryPing(QByteArrayView datagram, const QString &senderHost,
                        const QString &wifiAddress);

} // namespace vq::online
