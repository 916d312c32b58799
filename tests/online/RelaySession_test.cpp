/*
 * Runs a real RelaySession over loopback UDP, with probes standing in for the relay, the game
 * server, the relay's control and channel ports, and hole-punched peers. Datagrams go in through
 * the session's relay port; the tests check what reaches the other probes, which player entries
 * exist, and which messages and warnings the fake host recorded. Since delivery is asynchronous, a
 * test waits for a datagram count or calls sync() before it asserts that something did not happen.
 * Limits on silence are tested with a clock the test moves itself.
 */
#include "online/PlayerMessages.h"
#include "online/RelaySession.h"
#include "tests/support/DatagramProbe.h"

#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>

using namespace vq::online;
using vq::test::DatagramProbe;

namespace {

const QString salt = QStringLiteral("signing-salt");
const QString controlPassword = QStringLiteral("control-password");
const QString owner = QStringLiteral("u1");
// A second loopback address, so that these datagrams come from a host other than the relay's
// 127.0.0.1.
const QString stranger = QStringLiteral("127.0.0.2");

// Answers the session from public fields, which a test may change midway to sign out or lose the
// Wi-Fi address, and records what the session tells the program and the console.
class FakeRelayHost : public RelayHost
{
public:
    std::optional<BroadcastAccount> signedInAccount() override { return account; }
    QString currentWifiAddress() override { return wifi; }
    void sendScriptMessage(const QString &message) override { messages << message; }
    void showConsoleWarning(const QString &line) override { warnings << line; }

    std::optional<BroadcastAccount> account = BroadcastAccount{owner, "Owner", "session-1"};
    QString wifi = QStringLiteral("10.0.0.9");
    QStringList messages;
    QStringList warnings;
};

// The inbound form that parseInboundRelayPacket reads: type, player id, 01, payload. It has
// neither the prefix nor the 00 of outbound relay packets.
QByteArray inbound(RelayPacketType type, const QByteArray &pID, const QByteArray &payload)
{
    return char(type) + pID + '\x01' + payload;
}

// Keeps each voice frame as "id:frame", so one list shows both which frames passed and for whom.
class RecordingVoiceReceiver : public VoiceFrameReceiver
{
public:
    void receiveVoiceFrame(const QString &pID, const QByteArray &frame) override
    {
        frames << pID + ":" + QString::fromUtf8(frame);
    }
    QStringList frames;
};

// Binding to port 0 lets the system choose. The socket closes on return, which releases the number
// for openLanDiscoverySocket to bind.
quint16 freeLoopbackPort()
{
    QUdpSocket socket;
    socket.bind(QHostAddress::LocalHost, 0);
    return socket.localPort();
}

// The host's relay session between a relay server, a game server and the relay's control
// and channel ports, all of them probes on loopback.
class RelaySessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(relay.isBound() && game.isBound() && control.isBound() && channel.isBound());
        session.openRelay(relay.port());
        // The first keep-alive reveals the port from which the session talks to the relay; tests
        // must send there. Clearing it afterwards lets each test count relay datagrams from zero.
        ASSERT_TRUE(relay.waitForCount(1));
        hostRelayPort = relay.received().first().port;
        relay.clear();
    }

    // Called while the session member is being initialised, so every member read here has to be
    // declared before session.
    RelaySettings settings()
    {
        RelaySettings values;
        values.relayServerAddress = QStringLiteral("127.0.0.1");
        values.apiSigningSalt = salt;
        values.relayControlPassword = controlPassword;
        values.controlPort = control.port();
        values.channelPort = channel.port();
        values.gamePort = game.port();
        values.lanPort = lanPort;
        // Runs in real time, unlike the silence limit, which follows the clock below. Tests of a
        // player that only pings therefore wait about a second.
        values.playerRemovalDelay = std::chrono::seconds(1);
        values.silenceCheckInterval = std::chrono::milliseconds(20);
        // Reads the member at each call, so moving now takes effect in the running session.
        values.clock = [this] { return now; };
        return values;
    }

    void fromRelay(RelayPacketType type, const QByteArray &pID, const QByteArray &payload)
    {
        relay.send(inbound(type, pID, payload), hostRelayPort);
    }

    // Sends game data for a player of its own and waits until the game server has it, so that
    // everything sent before has been handled.
    void sync()
    {
        // Counted before sending, so that game data already received cannot satisfy the wait. The
        // "sync" player stays in the table: it takes one entry, and each call adds one datagram to
        // the game server's count.
        const qsizetype before = game.received().size();
        // The leading 05 is a connection start, which ends the removal watch, so this player does
        // not vanish after a second and add a message of its own.
        fromRelay(RelayPacketType::RelayData, "sync", "\x05sync");
        ASSERT_TRUE(game.waitForCount(before + 1));
    }

    DatagramProbe relay;
    DatagramProbe game;
    DatagramProbe control;
    DatagramProbe channel;
    quint16 lanPort = freeLoopbackPort();
    // The silence watch's clock, moved by hand.
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point() + std::chrono::hours(1);
    FakeRelayHost host;
    // Declared after the probes, the clock and the host because it uses them from construction on;
    // it is also destroyed before them.
    RelaySession session{settings(), host};
    quint16 hostRelayPort = 0;
};

TEST_F(RelaySessionTest, OpeningTheRelaySendsOneKeepAlive)
{
    // SetUp has already opened the relay once and cleared the probe, so this second opening must
    // produce a keep-alive of its own.
    session.openRelay(relay.port());
    ASSERT_TRUE(relay.waitForCount(1));
    const QByteArray keepAlive = relay.last();
    EXPECT_EQ(keepAlive, relayKeepAlive(owner, salt));
    // 32 prefix bytes, the 00, the type, the two bytes of "u1" and the closing 01 make 37. With no
    // player id the 00 sits at index 32.
    EXPECT_EQ(keepAlive.size(), 32 + 1 + 1 + owner.size() + 1);
    EXPECT_EQ(keepAlive[32], '\x00');
}

TEST_F(RelaySessionTest, FirstGameDatagramCreatesAPlayerAndRepliesGoBackSigned)
{
    fromRelay(RelayPacketType::RelayData, "p1", "\x01ping");
    ASSERT_TRUE(game.waitForCount(1));
    EXPECT_EQ(game.last(), "\x01ping");

    const auto player = session.getPlayerBySRVpID("p1");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->chp(), playerKey("p1", "127.0.0.1", relay.port()));
    // Each player has a local socket of its own, so the game server sees a separate port for each
    // and its answer to that port identifies the player.
    EXPECT_EQ(game.received().first().port, player->localPort());
    // A ping alone does not count as joining, so the removal watch is still running.
    EXPECT_TRUE(player->removeTimerActive());
    EXPECT_FALSE(player->UDPhole());

    game.send("\x1cpong", player->localPort());
    ASSERT_TRUE(relay.waitForCount(1));
    EXPECT_EQ(relay.last(), relayPacket("p1", RelayPacketType::RelayData, owner, "\x1cpong", salt));
}

TEST_F(RelaySessionTest, APlayerThatOnlyPingsIsRemovedWhenItFallsSilent)
{
    fromRelay(RelayPacketType::RelayData, "p1", "\x01ping");
    ASSERT_TRUE(game.waitForCount(1));
    // Read now, because the entry is gone by the time the removal message is checked.
    const quint16 localPort = session.getPlayerBySRVpID("p1")->localPort();

    // The hand-moved clock stands still here, so it is the one-second removal delay that ends this
    // player, not the silence watch.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.srvPlayers().size() == 0; }, 5000));
    EXPECT_EQ(host.messages, QStringList{removePlayerMessage(localPort)});
}

TEST_F(RelaySessionTest, AConnectionStartEndsTheRemovalWatchForGood)
{
    // The order matters: the ping comes after the connection start and must not start the removal
    // watch again.
    fromRelay(RelayPacketType::RelayData, "p1", "\x05open");
    fromRelay(RelayPacketType::RelayData, "p1", "\x01ping");
    ASSERT_TRUE(game.waitForCount(2));
    const auto player = session.getPlayerBySRVpID("p1");
    EXPECT_TRUE(player->gotSocketStart());
    EXPECT_FALSE(player->removeTimerActive());
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(RelaySessionTest, EachPlayerIdentityIsAnnouncedOnceAndOnlyWhenItFitsTheMessage)
{
    struct Case
    {
        QByteArray pID;
        QByteArray payload;
        bool announced;
    };
    const Case cases[] = {
        {"p1", "Nick,ses1", true},
        {"p1", "Other,ses2", false},          // the identity is set once
        {"u1_vq_source", "Owner,ses3", true}, // the owner's own game client
        {"p2", "Lonely", false},              // one field
        {"p3", "Ni|ck,ses", false},           // would forge a field of the program's message
        {"p4", "Nick,s\nes", false},
        {"p|5", "Nick,ses", false},
    };
    // All identities are sent before the single sync, so the messages must also come out in the
    // order of the rows.
    for (const Case &entry : cases)
        fromRelay(RelayPacketType::PlayerIdentity, entry.pID, entry.payload);
    sync();

    QStringList expected;
    for (const Case &entry : cases) {
        const auto player = session.getPlayerBySRVpID(QString::fromUtf8(entry.pID));
        // A refused identity still creates the player's entry; only the announcement is withheld.
        ASSERT_NE(player, nullptr) << entry.pID.constData();
        if (entry.announced)
            expected << newPlayerMessage(player->localPort(), player->pID(),
                                         entry.payload.split(',')[0], entry.payload.split(',')[1], owner);
    }
    EXPECT_EQ(host.messages, expected);
    // The second announcement belongs to u1_vq_source, the owner's id with the suffix of its game
    // client, and so uses the admin form.
    EXPECT_TRUE(host.messages[1].startsWith("+newAdminPlayer|"));
    EXPECT_EQ(*session.getPlayerBySRVpID("p1")->srvClientNick(), "Nick");
    EXPECT_EQ(game.received().size(), 1); // identities never reach the game server
}

TEST_F(RelaySessionTest, APlayerWhoseRelayedEntryTimesOutKeepsItsVoiceOnTheDirectPath)
{
    DatagramProbe punched(0, stranger);
    fromRelay(RelayPacketType::RelayData, "p1", "\x01ping");
    fromRelay(RelayPacketType::HolePunchRequest, "p1",
              QStringLiteral("%1,%2").arg(stranger).arg(punched.port()).toUtf8());
    ASSERT_TRUE(punched.waitForCount(1));
    punched.send(inbound(RelayPacketType::DirectData, "p1", "\x05open"), hostRelayPort);
    ASSERT_TRUE(game.waitForCount(2));
    // The relayed entry was created first, and the lookup by player id returns it although a
    // direct entry for p1 exists as well.
    const auto relayed = session.getPlayerBySRVpID("p1");
    ASSERT_FALSE(relayed->UDPhole());
    relayed->voiceOn = true;
    relayed->voiceStatus = QStringLiteral("On");
    relayed->voice.receive(1, "first");
    relayed->voice.setVolume(3); // "+vv"
    // Uses up indices 1 to 5, so the direct entry has to continue with 6 after taking over the
    // voice state.
    for (int sent = 0; sent < 5; ++sent)
        relayed->voice.nextTransmitIndex();

    // Removes the entry as a timeout does. The player's other entry then inherits the voice
    // switch, status, volume and transmit index.
    session.removeSocket(relayed->chp());
    const auto direct = session.getPlayerBySRVpID("p1");
    ASSERT_NE(direct, nullptr);
    EXPECT_TRUE(direct->UDPhole());
    EXPECT_TRUE(direct->voiceOn);
    EXPECT_EQ(direct->voiceStatus, "On");
    // The set volume must also survive the next frame, since this frame arrives without a new
    // voice start.
    direct->voice.receive(2, "second"); // the player talks on, no new start
    EXPECT_EQ(direct->voice.volume(), 3);
    EXPECT_EQ(direct->voice.nextTransmitIndex(), 6);
}

TEST_F(RelaySessionTest, MalformedAndForeignDatagramsAreDropped)
{
    // Each row breaks one rule of the parser or the router, and all come from the relay's own
    // address, so the sender check is not what stops them.
    const QByteArray dropped[] = {
        QByteArray(),
        "\x01p1\x01\x01ping",               // a type below 10
        "\x12p1\x01\x01ping",               // a type above 17
        "\x0Ap1-without-separator",
        QByteArray("\x0A\xff\xfe\x01\x01ping", 6), // player id not UTF-8
        "\x0Bp1\x01only-host",              // hole punch with one field
        "\x0Cp1\x01",                       // replies are only sent
    };
    for (const QByteArray &datagram : dropped)
        relay.send(datagram, hostRelayPort);
    DatagramProbe foreign(0, stranger);
    // Well formed, but from a host that is neither the relay nor a punched address. It must get no
    // player and no answer.
    foreign.send(inbound(RelayPacketType::RelayData, "p9", "\x01ping"), hostRelayPort);
    sync();

    // The one entry and the one game datagram are those of sync itself.
    EXPECT_EQ(session.srvPlayers().size(), 1u);
    EXPECT_EQ(game.received().size(), 1);
    EXPECT_TRUE(foreign.received().isEmpty());
}

TEST_F(RelaySessionTest, HolePunchingOpensTheDirectPathToTheNamedAddressOnly)
{
    DatagramProbe punched(0, stranger);
    DatagramProbe otherPort(0, stranger);
    fromRelay(RelayPacketType::HolePunchRequest, "p1",
              QStringLiteral("%1,%2").arg(stranger).arg(punched.port()).toUtf8());
    ASSERT_TRUE(punched.waitForCount(1));
    EXPECT_EQ(punched.last(), holePunchReply(owner));
    EXPECT_EQ(punched.received().first().port, hostRelayPort);

    // Same host, same content, but a port nobody asked to punch. It is sent before the valid one,
    // so letting it through would add a third player to the count below.
    otherPort.send(inbound(RelayPacketType::DirectData, "p1", "\x05open"), hostRelayPort);
    punched.send(inbound(RelayPacketType::DirectData, "p1", "\x05open"), hostRelayPort);
    ASSERT_TRUE(game.waitForCount(1));
    fromRelay(RelayPacketType::RelayData, "p1", "\x05open");
    ASSERT_TRUE(game.waitForCount(2));

    // One player id from two addresses: two players, each with a socket of its own.
    ASSERT_EQ(session.srvPlayers().size(), 2u);
    const auto direct = session.srvPlayers().find(playerKey("p1", stranger, punched.port()));
    const auto relayed = session.srvPlayers().find(playerKey("p1", "127.0.0.1", relay.port()));
    ASSERT_TRUE(direct && relayed);
    EXPECT_TRUE(direct->UDPhole());
    EXPECT_NE(direct->localPort(), relayed->localPort());
    // With the direct entry created first, the lookup by id returns that one.
    EXPECT_EQ(session.getPlayerBySRVpID("p1"), direct);

    // Replies to a hole-punched player go straight to it; voice notices keep their type.
    game.send("\x06reply", relayed->localPort());
    ASSERT_TRUE(punched.waitForCount(2));
    // The expected packet is built as RelayData, and directPacket turns that into type DirectData
    // on the wire.
    EXPECT_EQ(punched.last(), directPacket(RelayPacketType::RelayData, owner, "\x06reply"));
    EXPECT_EQ(punched.last()[0], char(RelayPacketType::DirectData));
    session.sendtoSRV(QStringLiteral("p1"), QByteArray(1, '\0'), RelayPacketType::VoiceOn);
    ASSERT_TRUE(punched.waitForCount(3));
    EXPECT_EQ(punched.last()[0], char(RelayPacketType::VoiceOn));
    EXPECT_TRUE(relay.received().isEmpty());
}

TEST_F(RelaySessionTest, TheOwnersLanPingsPassToTheRelay)
{
    session.openControlSocket();
    ASSERT_TRUE(session.openLanDiscoverySocket(QStringLiteral("127.0.0.1")));
    DatagramProbe gameClient;
    DatagramProbe foreignClient(0, stranger);

    // Three pings that must fail go first and the valid one last, so a single datagram at each
    // port shows that the earlier ones were dropped.
    gameClient.send("\x01", lanPort);              // a single byte
    gameClient.send("\x03unknown", lanPort);       // not a discovery ping
    foreignClient.send("\x01ping", lanPort, "127.0.0.1");
    gameClient.send("\x02ping", lanPort);
    ASSERT_TRUE(control.waitForCount(1));
    ASSERT_TRUE(channel.waitForCount(1));
    EXPECT_EQ(control.received().size(), 1);
    EXPECT_EQ(channel.received().size(), 1);
    // One ping has two effects: the control port learns the game client's port with the owner's
    // identity, and the channel port gets the ping itself behind the owner's id.
    EXPECT_EQ(control.last(),
              controlMessage(broadcastNotice(gameClient.port(), host.account), controlPassword));
    EXPECT_EQ(channel.last(), channelDatagram(owner, "\x02ping"));
}

TEST_F(RelaySessionTest, WithoutAWifiAddressNoLanPingPasses)
{
    host.wifi.clear();
    session.openControlSocket();
    ASSERT_TRUE(session.openLanDiscoverySocket(QStringLiteral("127.0.0.1")));
    DatagramProbe gameClient;
    gameClient.send("\x01ping", lanPort);
    // No ping passes, so the control port would stay silent; the marker gives the wait something
    // to end on.
    session.sendToControlPort(QStringLiteral("marker"));
    ASSERT_TRUE(control.waitForCount(1));
    EXPECT_EQ(control.last(), controlMessage("marker", controlPassword));
    EXPECT_TRUE(channel.received().isEmpty());
}

TEST_F(RelaySessionTest, WhileSignedOutNoPlayerIsAnnouncedAsTheOwners)
{
    host.account.reset();
    // The bare suffix is what an empty account id would produce, so treating "signed out" as an
    // empty id would announce this player as the owner's. The next line tries the id that was
    // signed in before.
    fromRelay(RelayPacketType::PlayerIdentity, "_vq_source", "Me,ses1");
    fromRelay(RelayPacketType::PlayerIdentity, "u1_vq_source", "Owner,ses2");
    sync();
    ASSERT_EQ(host.messages.size(), 2);
    for (const QString &message : host.messages)
        EXPECT_TRUE(message.startsWith("+newSrvPlayer|")) << message.toStdString();
}

TEST_F(RelaySessionTest, AHolePunchedPeerIsHeardForItsOwnDataIdentityAndVoiceOnly)
{
    RecordingVoiceReceiver voice;
    session.setVoiceFrameReceiver(&voice);
    DatagramProbe punched(0, stranger);
    DatagramProbe elsewhere(0, stranger);
    fromRelay(RelayPacketType::HolePunchRequest, "p1",
              QStringLiteral("%1,%2").arg(stranger).arg(punched.port()).toUtf8());
    ASSERT_TRUE(punched.waitForCount(1));

    const auto fromPunched = [&](RelayPacketType type, const QByteArray &pID, const QByteArray &payload) {
        punched.send(inbound(type, pID, payload), hostRelayPort);
    };
    // The refused datagrams go first: another identity, a further punch request, and voice and
    // data for p2. The accepted ones for p1 follow, so once "mine" has arrived the others have
    // been handled.
    fromPunched(RelayPacketType::PlayerIdentity, "u1_vq_source", "Owner,forged");
    fromPunched(RelayPacketType::HolePunchRequest, "p1",
                QStringLiteral("%1,%2").arg(stranger).arg(elsewhere.port()).toUtf8());
    fromPunched(RelayPacketType::VoiceFrame, "p2", "other");
    fromPunched(RelayPacketType::DirectData, "p2", "\x05other");
    fromPunched(RelayPacketType::PlayerIdentity, "p1", "Nick,ses");
    fromPunched(RelayPacketType::VoiceFrame, "p1", "punched");
    fromPunched(RelayPacketType::DirectData, "p1", "\x05mine");
    ASSERT_TRUE(game.waitForCount(1));
    EXPECT_EQ(game.last(), "\x05mine");
    sync();

    EXPECT_EQ(session.srvPlayers().size(), 2u); // p1 directly, and the sync player
    const auto direct = session.srvPlayers().find(playerKey("p1", stranger, punched.port()));
    ASSERT_NE(direct, nullptr);
    // Made by its identity, the entry is still the direct one: replies go straight to it.
    EXPECT_TRUE(direct->UDPhole());
    // Its identity is announced once the relay has named p1 so.
    EXPECT_TRUE(host.messages.isEmpty());
    // The relay's word also creates a relayed entry for p1. Hence two announcements, the relayed
    // entry's and then the direct one's, which is last.
    fromRelay(RelayPacketType::PlayerIdentity, "p1", "Nick,ses");
    sync();
    EXPECT_EQ(host.messages.last(), newPlayerMessage(direct->localPort(), "p1", "Nick", "ses", owner));
    EXPECT_EQ(host.messages.size(), 2);
    EXPECT_EQ(voice.frames, QStringList{"p1:punched"});
    EXPECT_TRUE(elsewhere.received().isEmpty());
    // The single datagram is the reply to the original punch request.
    EXPECT_EQ(punched.received().size(), 1);
}

TEST_F(RelaySessionTest, OnTheDirectPathAPlayerIsAnnouncedOnlyAsTheRelayNamedIt)
{
    // When the player gives its identity on the direct path.
    enum When {
        AfterTheRelays,
        BeforeTheRelays,
        AfterItsRelayedEntryLeft,
        BeforeTheRelaysOnItsReturn,
    };
    struct Case
    {
        QByteArray pID;
        QByteArray direct;
        When when;
        bool announced;
    };
    const Case cases[] = {
        {"p1", "Nick,ses", AfterTheRelays, true},
        {"p2", "Owner,ses", AfterTheRelays, false}, // an operator's nickname, say
        {"p3", "Nick,other", AfterTheRelays, false},
        {"p4", "Nick,ses", BeforeTheRelays, true},
        {"p5", "Owner,ses", BeforeTheRelays, false},
        {"p6", "Nick,ses", AfterItsRelayedEntryLeft, true},
        {"p7", "Owner,ses", AfterItsRelayedEntryLeft, false},
        // It quit and joins again: the relay names it anew.
        {"p8", "Nick,ses", BeforeTheRelaysOnItsReturn, true},
        {"p9", "Old,old", BeforeTheRelaysOnItsReturn, false},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.pID.constData());
        host.messages.clear();
        host.warnings.clear();
        const QString pID = QString::fromUtf8(entry.pID);
        DatagramProbe punched(0, stranger);
        fromRelay(RelayPacketType::HolePunchRequest, entry.pID,
                  QStringLiteral("%1,%2").arg(stranger).arg(punched.port()).toUtf8());
        ASSERT_TRUE(punched.waitForCount(1));
        // The relay's own statement of who the player is; only the moment at which it arrives
        // differs between the cases.
        const auto named = [&] { fromRelay(RelayPacketType::PlayerIdentity, entry.pID, "Nick,ses"); };
        const bool directFirst =
            entry.when == BeforeTheRelays || entry.when == BeforeTheRelaysOnItsReturn;
        // Dropping the player makes the session forget the relay's earlier name for this id.
        // Without that, p9 could be announced on the direct path as "Old" before the relay has
        // named it again.
        if (entry.when == BeforeTheRelaysOnItsReturn) {
            fromRelay(RelayPacketType::PlayerIdentity, entry.pID, "Old,old");
            sync();
            session.dropPlayer(playerKey(pID, "127.0.0.1", relay.port())); // "+quit"
            host.messages.clear();
        }
        const qsizetype forwarded = game.received().size();

        if (!directFirst)
            named();
        sync();
        // Unlike dropPlayer, a timeout keeps the relay's name while the punched address remains,
        // so p6 can still be matched against it.
        if (entry.when == AfterItsRelayedEntryLeft)
            session.removeSocket(playerKey(pID, "127.0.0.1", relay.port()));
        punched.send(inbound(RelayPacketType::PlayerIdentity, entry.pID, entry.direct), hostRelayPort);
        punched.send(inbound(RelayPacketType::DirectData, entry.pID, "\x05open"), hostRelayPort);
        // Two more datagrams than before: the one from the sync above and the direct "open". The
        // identity sent ahead of that has then been handled too.
        ASSERT_TRUE(game.waitForCount(forwarded + 2));
        const auto direct = session.srvPlayers().find(playerKey(pID, stranger, punched.port()));
        ASSERT_NE(direct, nullptr);
        // The local port singles out the direct entry, so messages about the relayed entry of the
        // same player do not disturb the check. The pattern fits both the admin and the ordinary
        // announcement.
        const auto aboutDirect = [&] {
            return host.messages.filter(QStringLiteral("Player|%1|").arg(direct->localPort()));
        };
        if (directFirst) {
            EXPECT_TRUE(aboutDirect().isEmpty()); // it waits for the relay's word
            named();
        }
        sync();

        EXPECT_EQ(aboutDirect(), entry.announced ? QStringList{newPlayerMessage(direct->localPort(), pID, "Nick", "ses", owner)}
                                                 : QStringList{});
        // A rejected identity is not stored either, so the entry stays without a nickname.
        EXPECT_EQ(direct->srvClientNick().has_value(), entry.announced);
        if (entry.announced)
            EXPECT_TRUE(host.warnings.isEmpty());
        else
            EXPECT_EQ(host.warnings, QStringList{"Player " + pID + " is not announced on the "
                                                 "direct path: it gave a nickname or session other "
                                                 "than the relay's."});
    }
}

TEST_F(RelaySessionTest, TheRelaysIdentityOfAPlayerIdGoesWithItsLastEntryAndPunchedAddress)
{
    enum Leaving { Quits, TimesOut, TimesOutStillPunched };
    constexpr int playerIds = 30;
    for (int i = 0; i < playerIds; ++i) {
        // Cycles through the three ways of leaving, which gives ten ids for each.
        const Leaving leaving = Leaving(i % 3);
        const QByteArray pID = "p" + QByteArray::number(i);
        // The probe closes at the end of this block, but the session still remembers its address,
        // and that is what keeps the name alive.
        if (leaving == TimesOutStillPunched) {
            DatagramProbe punched(0, stranger);
            fromRelay(RelayPacketType::HolePunchRequest, pID,
                      QStringLiteral("%1,%2").arg(stranger).arg(punched.port()).toUtf8());
            ASSERT_TRUE(punched.waitForCount(1));
        }
        fromRelay(RelayPacketType::PlayerIdentity, pID, "Nick,ses");
        sync();
        const QString relayed = playerKey(QString::fromUtf8(pID), "127.0.0.1", relay.port());
        if (leaving == Quits)
            session.dropPlayer(relayed);
        else
            session.removeSocket(relayed);
    }
    // Kept while the player may still come on the direct path.
    EXPECT_EQ(session.namedPlayerIdCount(), std::size_t(playerIds / 3));

    // Five silent minutes expire the punched addresses, and the remaining names go with them.
    now += std::chrono::minutes(5);
    session.removeSilentPlayers();
    EXPECT_EQ(session.namedPlayerIdCount(), 0u);
}

TEST_F(RelaySessionTest, AFloodOfNewPlayerIdsStopsAtTheBoundAndTheOwnerIsToldOfABoundedFew)
{
    // The first limit bounds the player table, the second the punched addresses.
    session.setLimits({3, 3});
    // flood0 to flood2 fill the table and the other seventeen are refused. Sending flood0 again
    // afterwards makes its arrival proof that the whole flood has been handled.
    for (int i = 0; i < 20; ++i)
        fromRelay(RelayPacketType::RelayData, "flood" + QByteArray::number(i), "\x01ping");
    ASSERT_TRUE(game.waitForCount(3));
    fromRelay(RelayPacketType::RelayData, "flood0", "\x01again"); // a known player still passes
    ASSERT_TRUE(game.waitForCount(4));

    EXPECT_EQ(game.last(), "\x01again");
    EXPECT_EQ(game.received().size(), 4);
    EXPECT_EQ(session.srvPlayers().size(), 3u);
    for (int i = 3; i < 20; ++i)
        EXPECT_EQ(session.getPlayerBySRVpID(QStringLiteral("flood%1").arg(i)), nullptr) << i;
    // Refusals are reported one line per player until maxLines is reached. From flood3 to flood12
    // that is ten lines; flood13 to flood19 are refused without a word.
    ASSERT_EQ(host.warnings.size(), RefusedPlayerNotices::maxLines);
    EXPECT_EQ(host.warnings.first(), "Player flood3 cannot join: the player table is full (at most 3 entries).");
    EXPECT_EQ(host.warnings.last(), "Player flood12 cannot join: the player table is full (at most 3 entries).");
}

TEST_F(RelaySessionTest, APlayerRefusedIsNamedOnceForEachBoundAHostingSession)
{
    session.setLimits({2, 1});
    DatagramProbe punched(0, stranger);
    const auto punchRequest = [&](const QByteArray &pID, quint16 port) {
        fromRelay(RelayPacketType::HolePunchRequest, pID,
                  QStringLiteral("%1,%2").arg(stranger).arg(port).toUtf8());
    };
    punchRequest("p1", punched.port());
    ASSERT_TRUE(punched.waitForCount(1));
    // The only address slot belongs to p1, so both requests fail, but p2 is named once.
    punchRequest("p2", punched.port() + 1);
    punchRequest("p2", punched.port() + 2);
    sync(); // the table's first entry
    EXPECT_EQ(host.warnings, QStringList{"Player p2 cannot connect directly: the hole-punched "
                                         "addresses are full (at most 1)."});

    fromRelay(RelayPacketType::RelayData, "p3", "\x05open");
    // p2 was already reported for the address limit. The player table is a different bound, so it
    // is named again, whereas p4 gets one line for its two attempts.
    fromRelay(RelayPacketType::RelayData, "p2", "\x05open");
    fromRelay(RelayPacketType::RelayData, "p4", "\x05open");
    fromRelay(RelayPacketType::RelayData, "p4", "\x05open");
    sync();
    EXPECT_EQ(host.warnings.mid(1),
              QStringList({"Player p2 cannot join: the player table is full (at most 2 entries).",
                           "Player p4 cannot join: the player table is full (at most 2 entries)."}));

    // The next hosting session names them again.
    session.openRelay(relay.port());
    ASSERT_TRUE(relay.waitForCount(1));
    // Reopening may change the session's port, and fromRelay would otherwise keep sending to the
    // old one.
    hostRelayPort = relay.received().last().port;
    fromRelay(RelayPacketType::RelayData, "p2", "\x05open");
    sync();
    // One address warning, two table warnings and the repeated one for p2. The players and limits
    // outlast the reopening, so the table is still full.
    EXPECT_EQ(host.warnings.size(), 4);
    EXPECT_EQ(host.warnings.last(), "Player p2 cannot join: the player table is full (at most 2 entries).");
}

TEST_F(RelaySessionTest, EveryPlayerSilentForFiveMinutesIsRemovedEvenAfterItsConnectionStart)
{
    using namespace std::chrono_literals;
    const auto start = now;
    fromRelay(RelayPacketType::RelayData, "quiet", "\x05open");
    fromRelay(RelayPacketType::RelayData, "talking", "\x05open");
    // Both datagrams must be handled before the clock moves, or the players would be stamped with
    // the later time.
    ASSERT_TRUE(game.waitForCount(2));
    const quint16 quietPort = session.getPlayerBySRVpID("quiet")->localPort();
    now = start + 3min;
    fromRelay(RelayPacketType::RelayData, "talking", "\x1cmove");
    ASSERT_TRUE(game.waitForCount(3));

    // One second short of the limit nobody may go. At exactly five minutes "quiet" is removed,
    // while "talking", heard at three minutes, has been silent for only two.
    now = start + 5min - 1s;
    session.removeSilentPlayers();
    EXPECT_EQ(session.srvPlayers().size(), 2u);

    now = start + 5min;
    session.removeSilentPlayers();
    EXPECT_EQ(session.getPlayerBySRVpID("quiet"), nullptr);
    EXPECT_NE(session.getPlayerBySRVpID("talking"), nullptr);
    EXPECT_EQ(host.messages, QStringList{removePlayerMessage(quietPort)});

    // The watch runs on its own timer.
    now = start + 8min;
    // Nothing calls removeSilentPlayers here: "talking" has now been silent for five minutes, and
    // the check that repeats every 20 ms must find it while the wait runs the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.srvPlayers().size() == 0; }, 5000));
    EXPECT_EQ(host.messages.size(), 2);
}

} // namespace
