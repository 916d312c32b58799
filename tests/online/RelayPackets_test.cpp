/*
 * Pins the relay protocol's wire format and the rules for whom the host listens to. The builders
 * are compared with literal bytes, the parsers are fed well-formed and broken datagrams, and the
 * type-to-route table is checked row by row. The RelaySenders tests then cover the step between
 * parsing and handling: whether a parsed packet is admitted from the address it came from. Time is
 * passed in as an argument there, so nothing waits.
 */
#include "online/RelayPackets.h"
#include "online/RelaySenders.h"

#include <gtest/gtest.h>

using namespace vq::online;

namespace {

// Spaces in the text only group bytes into fields; they are removed before decoding.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Goes into the expected 32-byte prefixes of the relay packet and keep-alive rows, so a change
// here means new expected bytes there.
const QString salt = QStringLiteral("salt");

} // namespace

// A relayed datagram is a 32-byte prefix, the player id, 00, the type, the sender's id, 01 and the
// payload. A keep-alive names no player, so 00 follows the prefix directly. Direct packets start
// at the type, without prefix or player id, and game data built as RelayData (0a) goes out as
// DirectData (0d), while the voice types keep their values 10 and 11.
TEST(RelayPackets, OutboundDatagramsByteForByte)
{
    // The first literal is split before the 1 because a hex escape takes in every hex digit that
    // follows it.
    const struct
    {
        const char *what;
        QByteArray datagram;
        QByteArray expected;
    } cases[] = {
        {"relay packet",
         relayPacket(QString::fromUtf8("p\xC3\xA4" "1"), RelayPacketType::RelayData, "u7", "hi", salt),
         hex("585cb90d66b3b4911cf8d62d96d75a17933fd508fa7373af4fac492daf2c6076"
             "70c3a431 00 0a 7537 01 6869")},
        {"keep-alive",
         relayKeepAlive("u7", salt),
         hex("6ce4134acac88335995d9af99ab51282b491090490214c222cbf6cb734f6436c 00 0a 7537 01")},
        {"keep-alive of another type",
         relayKeepAlive("u7", salt, RelayPacketType::VoiceFrame),
         hex("ce471ef212cf9d5232e6155aa23495fa3c879ae2ca30ee775124f76ce69a5111 00 0f 7537 01")},
        {"direct game data", directPacket(RelayPacketType::RelayData, "u7", "hi"), hex("0d 7537 01 6869")},
        {"direct voice on", directPacket(RelayPacketType::VoiceOn, "u7", hex("00")), hex("10 7537 01 00")},
        {"direct voice off", directPacket(RelayPacketType::VoiceOff, "u7", hex("00")), hex("11 7537 01 00")},
        {"hole-punch reply", holePunchReply("u7"), hex("0c 7537 01")},
        {"control message",
         controlMessage("B,5000", "pw"),
         hex("9f559ca224f7e355cb869a8a2f2080de35eaee685eb18bf0d43cd7fcbea3998b 422c35303030")},
        {"channel datagram", channelDatagram("u7", hex("01 00 02")), hex("7537 2c 01 00 02")},
    };
    // Compared as spaced hex so that a failure shows which byte differs.
    for (const auto &c : cases)
        EXPECT_EQ(c.datagram.toHex(' '), c.expected.toHex(' ')) << c.what;
}

TEST(RelayPackets, BroadcastNoticeNamesTheOwnersClient)
{
    EXPECT_EQ(broadcastNotice(5000, BroadcastAccount{"u7", "Nick", "S1"}),
              "B,5000,u7_vq_source,u7,IDENTITY/u7/Nick/S1|");
    // An id or nickname may itself look like a placeholder. Filling the text with chained arg()
    // calls would replace the %1 inside a value already inserted; here the values must come out
    // unchanged.
    EXPECT_EQ(broadcastNotice(65535, BroadcastAccount{"%1", "%2", "S"}),
              "B,65535,%1_vq_source,%1,IDENTITY/%1/%2/S|");
    // With nobody signed in the notice shrinks to the port and carries no identity at all.
    EXPECT_EQ(broadcastNotice(5000, std::nullopt), "B,5000");
}

// Only the first 01 separates id from payload: in the last row the bytes after c3a4 are 01 01 00
// 01, and the payload keeps 01 00 01. An empty id and an empty payload are both valid.
TEST(RelayPackets, InboundDatagramsSplitAtTheFirstSeparator)
{
    const struct
    {
        QByteArray datagram;
        RelayPacketType type;
        QString pID;
        QByteArray payload;
    } cases[] = {
        {hex("0a 7031 01 050607"), RelayPacketType::RelayData, "p1", hex("050607")},
        {hex("11 7031 01"), RelayPacketType::VoiceOff, "p1", {}},
        {hex("0e 01 4e2c53"), RelayPacketType::PlayerIdentity, "", "N,S"},
        {hex("0d c3a4 01 01 00 01"), RelayPacketType::DirectData, QString::fromUtf8("\xC3\xA4"), hex("01 00 01")},
    };
    for (const auto &c : cases) {
        const auto packet = parseInboundRelayPacket(c.datagram);
        // Stops the test on a dropped datagram, since the checks below dereference the packet.
        ASSERT_TRUE(packet) << c.datagram.toHex().toStdString();
        EXPECT_EQ(packet->type, c.type);
        EXPECT_EQ(packet->pID, c.pID);
        EXPECT_EQ(packet->payload, c.payload);
    }
}

// Valid types run from 10 to 17, so 09 and 12 (18 in decimal) are the nearest values outside. A 00
// does not count as a separator, and an id that is not complete UTF-8 drops the whole datagram.
TEST(RelayPackets, MalformedInboundDatagramsAreDropped)
{
    const struct
    {
        const char *what;
        QByteArray datagram;
    } cases[] = {
        {"empty", {}},
        {"type alone", hex("0a")},
        {"type below 10", hex("09 7031 01 00")},
        {"type above 17", hex("12 7031 01 00")},
        {"type 0x01", hex("01 7031 01 00")},
        {"type 0xff", hex("ff 7031 01 00")},
        {"no separator", hex("0a 7031 00 02")},
        {"player id not UTF-8", hex("0a 70ff 01 00")},
        {"player id a cut-off sequence", hex("0a 70c3 01 00")},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(parseInboundRelayPacket(c.datagram)) << c.what;

    // The separator just past the datagram's end is not the datagram's.
    const QByteArray buffer = hex("0a 7031 01 00");
    // The view covers only 0a 70 31, the type and "p1". It owns no bytes, so the buffer has to be
    // a named variable that outlives it.
    EXPECT_FALSE(parseInboundRelayPacket(QByteArrayView(buffer).first(3)));
}

// The rows cover the types 10 to 17 that the parser lets through. HolePunchReply, VoiceOn and
// VoiceOff parse correctly but are ignored on arrival.
TEST(RelayPackets, EachTypeHasItsRoute)
{
    const std::pair<RelayPacketType, RelayRoute> cases[] = {
        {RelayPacketType::RelayData, RelayRoute::Player},
        {RelayPacketType::HolePunchRequest, RelayRoute::HolePunch},
        {RelayPacketType::HolePunchReply, RelayRoute::Ignore},
        {RelayPacketType::DirectData, RelayRoute::Player},
        {RelayPacketType::PlayerIdentity, RelayRoute::Player},
        {RelayPacketType::VoiceFrame, RelayRoute::Voice},
        {RelayPacketType::VoiceOn, RelayRoute::Ignore},
        {RelayPacketType::VoiceOff, RelayRoute::Ignore},
    };
    for (const auto &[type, route] : cases)
        EXPECT_EQ(routeOf(type), route) << int(type);
}

// Ports are read leniently and cut to 16 bits: 70000 - 65536 gives 4464 and -1 gives 65535.
// Reading skips a leading space and stops at the first non-digit, so " 12ab" is 12 and "x" is 0.
// The value 99999999999 saturates before the cut, giving 65535 where plain wrapping would give
// 59391. Only a missing second field or a host that is not UTF-8 rejects the request.
TEST(RelayPackets, HolePunchRequestsNameAHostAndAPort)
{
    const struct
    {
        QByteArray payload;
        std::optional<std::pair<QString, std::uint16_t>> target;
    } cases[] = {
        {"10.0.0.5,5000", {{"10.0.0.5", 5000}}},
        {"h,5000,extra", {{"h", 5000}}},
        {"h,70000", {{"h", 4464}}},
        {"h,-1", {{"h", 65535}}},
        {"h, 12ab", {{"h", 12}}},
        {"h,x", {{"h", 0}}},
        {"h,99999999999", {{"h", 65535}}},
        {"10.0.0.5", std::nullopt},
        {"", std::nullopt},
        {hex("68ff 2c 3130"), std::nullopt},
    };
    for (const auto &c : cases) {
        const auto target = parseHolePunchRequest(c.payload);
        // Both sides must agree on having a value before the block below may dereference c.target.
        ASSERT_EQ(target.has_value(), c.target.has_value()) << c.payload.toStdString();
        if (target) {
            EXPECT_EQ(target->host, c.target->first);
            EXPECT_EQ(target->port, c.target->second) << c.payload.toStdString();
        }
    }
}

// The first two comma-separated fields count and later ones are ignored. Fields may be empty, so
// "," passes, but a missing comma or broken UTF-8 gives no identity.
TEST(RelayPackets, PlayerIdentitiesNeedTwoFields)
{
    const auto identity = parsePlayerIdentity(QByteArray("Nick,S1,rest"));
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->nickname, "Nick");
    EXPECT_EQ(identity->sessionId, "S1");
    EXPECT_TRUE(parsePlayerIdentity(QByteArray(",")));
    EXPECT_FALSE(parsePlayerIdentity(QByteArray("Nick")));
    EXPECT_FALSE(parsePlayerIdentity(QByteArray()));
    EXPECT_FALSE(parsePlayerIdentity(hex("4eff 2c 53")));
    EXPECT_EQ(playerIdentityPayload({"Nick", "S1"}), "Nick,S1");
}

// A ping needs at least two bytes, a known first byte, and a sender that is either the Wi-Fi
// address or loopback. Without a Wi-Fi address even loopback is turned away.
TEST(RelayPackets, OnlyTheDevicesOwnLanPingsPass)
{
    const QString wifi = "192.168.1.20";
    const struct
    {
        const char *what;
        QByteArray datagram;
        QString sender;
        QString wifiAddress;
        bool passes;
    } cases[] = {
        {"ping from the Wi-Fi address", hex("01 00"), wifi, wifi, true},
        {"second ping kind from loopback", hex("02 00 00"), "127.0.0.1", wifi, true},
        {"from another host", hex("01 00"), "192.168.1.21", wifi, false},
        {"one byte", hex("01"), wifi, wifi, false},
        {"empty", {}, wifi, wifi, false},
        {"not a ping", hex("05 00"), wifi, wifi, false},
        {"no Wi-Fi address", hex("01 00"), "127.0.0.1", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isLanDiscoveryPing(c.datagram, c.sender, c.wifiAddress), c.passes) << c.what;
}

TEST(RelaySenders, TakesAnythingFromTheRelayButOnlyTheRequestedPlayersOwnDatagramsFromAPunchedAddress)
{
    // The relay is recognised by host alone, so ports 60000 and 1 are both admitted, for whichever
    // player the packet names. A punched address must match in host, port and player id. IPv4
    // addresses written in their IPv6-mapped form count as the same host.
    RelaySenders senders("203.0.113.7", 4);
    senders.allowHolePunched("198.51.100.2", 5000, "p1", {});

    using enum RelayPacketType;
    using enum RelaySenders::Sender;
    const struct
    {
        QString host;
        std::uint16_t port;
        RelayPacketType type;
        QString pID;
        RelaySenders::Sender sender;
    } cases[] = {
        {"203.0.113.7", 60000, PlayerIdentity, "p1", RelayServer},
        {"203.0.113.7", 1, HolePunchRequest, "p9", RelayServer},
        {"::ffff:203.0.113.7", 60000, VoiceFrame, "p1", RelayServer},
        // The punched address speaks for the player of its request, in everything but punching.
        {"198.51.100.2", 5000, DirectData, "p1", HolePunched},
        {"::ffff:198.51.100.2", 5000, RelayData, "p1", HolePunched},
        {"198.51.100.2", 5000, PlayerIdentity, "p1", HolePunched},
        {"198.51.100.2", 5000, VoiceFrame, "p1", HolePunched},
        {"198.51.100.2", 5000, HolePunchRequest, "p1", Refused}, // could open further holes
        {"198.51.100.2", 5000, HolePunchReply, "p1", Refused},
        {"198.51.100.2", 5000, VoiceOn, "p1", Refused},
        {"198.51.100.2", 5000, VoiceOff, "p1", Refused},
        // Never for another player.
        {"198.51.100.2", 5000, DirectData, "p2", Refused},
        {"198.51.100.2", 5000, PlayerIdentity, "u1_vq_source", Refused}, // could announce the owner
        {"198.51.100.2", 5000, VoiceFrame, "p2", Refused},
        {"198.51.100.2", 5001, DirectData, "p1", Refused},
        {"198.51.100.3", 5000, DirectData, "p1", Refused},
        {"", 0, RelayData, "p1", Refused},
    };
    // Admission uses the same time point as the punch request, so silence plays no part in these
    // rows.
    for (const auto &c : cases)
        EXPECT_EQ(senders.admit(c.host, c.port, {c.type, c.pID, "x"}, {}), c.sender)
            << c.host.toStdString() << ":" << c.port << " type " << int(c.type) << " "
            << c.pID.toStdString();
}

TEST(RelaySenders, KeepsABoundedNumberOfPunchedAddressesUntilTheyFallSilent)
{
    using namespace std::chrono_literals;
    const RelaySenders::TimePoint start{};
    constexpr auto refused = RelaySenders::Sender::Refused;
    // Room for two punched addresses, which makes the third request the first one refused.
    RelaySenders senders("203.0.113.7", 2);
    EXPECT_TRUE(senders.allowHolePunched("198.51.100.1", 1, "p1", start));
    EXPECT_TRUE(senders.allowHolePunched("198.51.100.2", 2, "p2", start));
    EXPECT_FALSE(senders.allowHolePunched("198.51.100.3", 3, "p3", start)) << "past the bound";
    EXPECT_EQ(senders.admit("198.51.100.3", 3, {RelayPacketType::DirectData, "p3", "x"}, start), refused);

    // A later request for a known address names its player anew.
    EXPECT_TRUE(senders.allowHolePunched("198.51.100.2", 2, "p4", start));
    EXPECT_EQ(senders.admit("198.51.100.2", 2, {RelayPacketType::DirectData, "p2", "x"}, start), refused);

    EXPECT_EQ(senders.admit("198.51.100.1", 1, {RelayPacketType::DirectData, "p1", "x"}, start + 1min),
              RelaySenders::Sender::HolePunched);
    senders.forgetSilent(start + 5min, 5min);
    EXPECT_EQ(senders.holePunchedCount(), 1u);
    EXPECT_EQ(senders.admit("198.51.100.2", 2, {RelayPacketType::DirectData, "p4", "x"}, start + 5min), refused);
    // The slot freed by forgetSilent can be taken by the address refused earlier.
    EXPECT_TRUE(senders.allowHolePunched("198.51.100.3", 3, "p3", start + 5min)) << "room again";
}
