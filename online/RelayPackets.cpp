/*
 * Builds the datagrams the host sends and takes apart those it receives, without touching a
 * socket. Packets for the relay go through RelayPacketSigner, which writes the body behind a gap
 * and then fills the gap with the digest; direct packets and hole-punch replies start at the type
 * byte and carry no digest. Inbound, parseInboundRelayPacket splits type, player id and payload,
 * routeOf picks the handling, and the payload parsers read the text of hole-punch requests and
 * identities. Malformed input gives an empty optional, not a partial result.
 */
#include "online/RelayPackets.h"

#include "platform/Sha256.h"
#include "platform/Utf8.h"

#include <QStringEncoder>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace vq::online {
namespace {

constexpr char typeSeparator = 0x00;
constexpr char payloadSeparator = 0x01;
constexpr qsizetype digestSize = platform::Sha256::digestSize;

// Returns the position after the last byte written, so that writes can be chained. The caller must
// have reserved the room.
char *appendBytes(char *out, QByteArrayView bytes)
{
    return std::copy(bytes.begin(), bytes.end(), out);
}

char typeByte(RelayPacketType type)
{
    return static_cast<char>(type);
}

// userId, 0x01, payload: the tail every outbound relay datagram shares.
QByteArray senderAndPayload(const QString &userId, QByteArrayView payload)
{
    return userId.toUtf8() + payloadSeparator + payload.toByteArray();
}

// The first two comma-separated fields of a UTF-8 payload.
std::optional<std::pair<QString, QString>> twoFields(QByteArrayView payload)
{
    // The whole payload is decoded before the split, so a bad byte in a later, unused field
    // rejects it too. Empty fields count: "," gives two empty texts.
    const auto text = platform::decodeStrictUtf8(payload);
    if (!text)
        return std::nullopt;
    const QStringList fields = text->split(QLatin1Char(','));
    if (fields.size() < 2)
        return std::nullopt;
    return std::pair(fields[0], fields[1]);
}

} // namespace

QString ownClientPlayerId(const QString &userId)
{
    return userId + QStringLiteral("_vq_source");
}

QByteArray relayPacket(const QString &pID, RelayPacketType type, const QString &userId,
                       QByteArrayView payload, const QString &signingSalt)
{
    // Encodes the salt anew on each call; a sender of many packets keeps a signer instead.
    return RelayPacketSigner(signingSalt).packet(pID, type, userId, payload);
}

RelayPacketSigner::RelayPacketSigner(const QString &signingSalt) : m_salt(signingSalt.toUtf8()) {}

// Digest and body in one buffer; the digest covers the body followed by the salt.
QByteArray RelayPacketSigner::packet(const QString &pID, RelayPacketType type,
                                     const QString &userId, QByteArrayView payload)
{
    // Stateless: each text is encoded on its own, as toUtf8() would.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    // requiredSpace gives an upper bound, not the exact length. The 2 is for the type separator
    // and the type byte, the 1 for the payload separator.
    const qsizetype room = digestSize + utf8.requiredSpace(pID.size()) + 2
                         + utf8.requiredSpace(userId.size()) + 1 + payload.size();
    QByteArray packet(room, Qt::Uninitialized);
    // The body is written first, since the digest in front of it can only be computed once the
    // body is complete.
    char *const body = packet.data() + digestSize;
    char *out = utf8.appendToBuffer(body, pID);
    *out++ = typeSeparator;
    *out++ = typeByte(type);
    out = utf8.appendToBuffer(out, userId);
    *out++ = payloadSeparator;
    out = appendBytes(out, payload);
    // The salt is hashed after the body but never copied into the packet.
    m_sha256.digest({QByteArrayView(body, out), m_salt}, packet.data());
    // Cuts off what the upper bound reserved too much: pID "ab", userId "c" and 5 payload bytes
    // make a body of 2 + 2 + 1 + 1 + 5 = 11 bytes, so 43 remain with the 32-byte digest.
    packet.truncate(out - packet.constData());
    return packet;
}

QByteArray relayKeepAlive(const QString &userId, const QString &signingSalt, RelayPacketType type)
{
    // With an empty player id, the body begins directly with the 0x00 separator.
    return relayPacket(QString(), type, userId, {}, signingSalt);
}

QByteArray directPacket(RelayPacketType type, const QString &userId, QByteArrayView payload)
{
    const RelayPacketType sent = type == RelayPacketType::RelayData ? RelayPacketType::DirectData : type;
    return typeByte(sent) + senderAndPayload(userId, payload);
}

QByteArray holePunchReply(const QString &userId)
{
    return typeByte(RelayPacketType::HolePunchReply) + senderAndPayload(userId, {});
}

QByteArray controlMessage(const QString &message, const QString &controlPassword)
{
    const QByteArray text = message.toUtf8();
    QByteArray datagram(digestSize, Qt::Uninitialized);
    // The password goes into the digest only; the datagram carries the digest and the plain
    // message.
    platform::Sha256().digest({text, ",", controlPassword.toUtf8()}, datagram.data());
    return datagram + text;
}

QString broadcastNotice(std::uint16_t sourcePort, const std::optional<BroadcastAccount> &account)
{
    const QString notice = QStringLiteral("B,%1").arg(sourcePort);
    if (!account)
        return notice;
    // For port 5000, user "u7", nickname "Ann" and session "s1" the notice is
    // "B,5000,u7_vq_source,u7,IDENTITY/u7/Ann/s1|". One arg call fills the places in a single
    // pass, so a "%1" inside a nickname stays as it is.
    return notice
         + QStringLiteral(",%1,%2,IDENTITY/%2/%3/%4|")
               .arg(ownClientPlayerId(account->userId), account->userId, account->nickname,
                    account->sessionId);
}

QByteArray channelDatagram(const QString &userId, QByteArrayView lanPing)
{
    return userId.toUtf8() + ',' + lanPing.toByteArray();
}

std::optional<InboundRelayPacket> parseInboundRelayPacket(QByteArrayView datagram)
{
    if (datagram.isEmpty())
        return std::nullopt;
    // Made unsigned before the range check, as a plain char above 0x7F may be negative.
    const auto typeValue = static_cast<std::uint8_t>(datagram[0]);
    if (typeValue < std::uint8_t(RelayPacketType::RelayData)
        || typeValue > std::uint8_t(RelayPacketType::VoiceOff))
        return std::nullopt;
    // The search starts behind the type byte, and the first 0x01 ends the player id; later ones
    // belong to the payload. In 0A 61 62 01 05 the separator is at 3, the id is "ab" and the
    // payload is 05. A separator at 1 gives an empty id, which is accepted.
    const qsizetype separator = datagram.indexOf(payloadSeparator, 1);
    if (separator < 0)
        return std::nullopt;
    auto pID = platform::decodeStrictUtf8(datagram.sliced(1, separator - 1));
    if (!pID)
        return std::nullopt;
    return InboundRelayPacket{static_cast<RelayPacketType>(typeValue), std::move(*pID),
                              datagram.sliced(separator + 1).toByteArray()};
}

RelayRoute routeOf(RelayPacketType type)
{
    switch (type) {
    case RelayPacketType::HolePunchRequest: return RelayRoute::HolePunch;
    case RelayPacketType::VoiceFrame: return RelayRoute::Voice;
    case RelayPacketType::RelayData:
    case RelayPacketType::DirectData:
    case RelayPacketType::PlayerIdentity: return RelayRoute::Player;
    case RelayPacketType::HolePunchReply:
    case RelayPacketType::VoiceOn:
    case RelayPacketType::VoiceOff: break;
    }
    return RelayRoute::Ignore;
}

std::optional<HolePunchTarget> parseHolePunchRequest(QByteArrayView payload)
{
    const auto fields = twoFields(payload);
    if (!fields)
        return std::nullopt;
    // Port text without digits does not fail the request; it yields port 0.
    return HolePunchTarget{fields->first, portFromDecimalText(fields->second)};
}

std::optional<PlayerIdentity> parsePlayerIdentity(QByteArrayView payload)
{
    const auto fields = twoFields(payload);
    if (!fields)
        return std::nullopt;
    return PlayerIdentity{fields->first, fields->second};
}

QByteArray playerIdentityPayload(const PlayerIdentity &identity)
{
    // parsePlayerIdentity reads this back unchanged only if neither field holds a comma, since it
    // keeps just the first two fields.
    return (identity.nickname + u',' + identity.sessionId).toUtf8();
}

std::uint16_t portFromDecimalText(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    // One more than the largest int32, the magnitude of the smallest one. Clamping at each digit
    // keeps the product far inside 64 bits, however long the text is.
    constexpr std::int64_t limit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        magnitude = std::min(limit, magnitude * 10 + (text[i].unicode() - '0'));
    // "65537" gives 1 and "-1" gives 65535; "99999999999" saturates at 2147483647, whose low 16
    // bits are 65535.
    const std::int64_t value = negative ? -magnitude : std::min(magnitude, limit - 1);
    return static_cast<std::uint16_t>(value & 0xFFFF);
}

bool isLanDiscoveryPing(QByteArrayView datagram, const QString &senderHost,
                        const QString &wifiAddress)
{
    if (datagram.size() <= 1 || wifiAddress.isEmpty())
        return false;
    // Hosts are compared as text, so both must spell the address alike.
    if (senderHost != wifiAddress && senderHost != QLatin1String("127.0.0.1"))
        return false;
    return datagram[0] == 0x01 || datagram[0] == 0x02;
}

} // namespace vq::online
