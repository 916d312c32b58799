#include "tests/online-e2e/RemotePlayFixture.h"
#include "tests/support/DatagramProbe.h"

#include <QUdpSocket>

namespace vq::online::e2e {
namespace {

TEST_F(RemotePlayTest, ARemotePlayerPlaysThroughTheRelayThenDirectly)
{
    hosting.worldStart();
    standin::RelayedServer *server = waitForListing();
    ASSERT_NE(server, nullptr);

    standin::GameClient client({"p7", "Alex", "ses7"}, "127.0.0.1", server->joinPort(), remoteHost);
    ASSERT_TRUE(client.isBound());
    client.join();
    ASSERT_TRUE(waitForOutput("Player Alex (p7) joined from port"));

    client.sendDiscoveryPing();
    ASSERT_TRUE(waitForReply(client, 0x1c, 0)); // the program's pong, back through the relay
    EXPECT_TRUE(client.received().last().contains("MCPE;"));

    // The relay asks the host to punch a hole; the player then talks to the host directly.
    ASSERT_TRUE(server->requestHolePunch("p7"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.isDirect(); }, waitMs));
    client.sendConnectionStart();
    // The last argument is where the search begins: the pong was datagram 0, so the connection
    // reply is looked for from 1.
    ASSERT_TRUE(waitForReply(client, 0x06, 1));
    // One person counts twice here: the relayed entry still stands beside the direct one.
    EXPECT_EQ(session.srvPlayers().size(), 2u);

    // The relayed entry never started its connection and times out; replies now go direct.
    ASSERT_TRUE(waitForOutput("was removed by the host"));
    // Taken before the second ping, so that the first pong, which has the same leading byte,
    // cannot satisfy the wait.
    const qsizetype before = client.received().size();
    client.sendDiscoveryPing();
    ASSERT_TRUE(waitForReply(client, 0x1c, before));
    EXPECT_GE(client.receivedDirectly(), 1);
    EXPECT_EQ(server->forgedPackets(), 0);
}

TEST_F(RemotePlayTest, BannedEndsHostingWhileTheServerRunsAndStoppingDeletesTheListing)
{
    hosting.worldStart();
    standin::RelayedServer *server = waitForListing();
    ASSERT_NE(server, nullptr);
    standin::GameClient client({"p8", "Blair", "ses8"}, "127.0.0.1", server->joinPort(), remoteHost);
    client.join();
    client.sendConnectionStart();
    ASSERT_TRUE(waitForReply(client, 0x06, 0));

    relay.ban(owner);
    // The ban reaches the host only in the answer to this refresh, so the ban has to come first.
    hosting.hostingHTMLRefresh();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !relay.server(owner); }, waitMs));
    EXPECT_EQ(hosting.state(), HostingRegistration::State::Off);
    EXPECT_EQ(session.srvPlayers().size(), 0u);
    EXPECT_TRUE(launcher.isRunning());
    EXPECT_FALSE(output.contains("Stopping the server"));

    // Hosting again, then the owner stops the server: the listing goes.
    hosting.worldStart();
    // The earlier server pointer is not used again, since the relay dropped that listing.
    ASSERT_NE(waitForListing(), nullptr);
    hosting.worldEnd();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !relay.server(owner); }, waitMs));
    // Two hostings give two inserts and two deletes: the ban ends the first, worldEnd the second.
    // The one ping belongs to the single refresh.
    EXPECT_EQ(account.count("deleteServer"), 2);
    EXPECT_EQ(account.count("insertServer"), 2);
    EXPECT_EQ(account.count("ping"), 1);
}

TEST_F(RemotePlayTest, AGameClientThatJoinsAgainUnderItsIdGetsTheReplies)
{
    hosting.worldStart();
    standin::RelayedServer *server = waitForListing();
    ASSERT_NE(server, nullptr);
    standin::GameClient first({"p6", "Drew", "ses6"}, "127.0.0.1", server->joinPort(), remoteHost);
    first.join();
    first.sendDiscoveryPing();
    ASSERT_TRUE(waitForReply(first, 0x1c, 0));

    // Same id and session from a second client. The first stays alive, so a reply still sent to it
    // would show up in its count.
    standin::GameClient again({"p6", "Drew", "ses6"}, "127.0.0.1", server->joinPort(), remoteHost);
    again.join();
    again.sendDiscoveryPing();
    ASSERT_TRUE(waitForReply(again, 0x1c, 0));
    EXPECT_EQ(first.received().size(), 1);
}

TEST_F(RemotePlayTest, TheRelayDropsForgedHostDatagrams)
{
    hosting.worldStart();
    standin::RelayedServer *server = waitForListing();
    ASSERT_NE(server, nullptr);
    standin::GameClient client({"p9", "Casey", "ses9"}, "127.0.0.1", server->joinPort(), remoteHost);
    client.join();
    client.sendDiscoveryPing();
    ASSERT_TRUE(waitForReply(client, 0x1c, 0));

    // Signed with the wrong salt, from the host's own relay address family.
    QUdpSocket forger;
    // The literal is split because a hex escape takes in every hex digit after it, and the "fa" of
    // "fake" would become part of it. Player id and owner are the real ones, which leaves the salt
    // as the reason to refuse.
    const QByteArray forged = relayPacket("p9", RelayPacketType::RelayData, owner, "\x1c" "fake", "wrong");
    forger.writeDatagram(forged, QHostAddress::LocalHost, server->relayPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->forgedPackets() == 1; }, waitMs));
    // Checked only after the relay has counted the forgery; earlier, the absence would prove
    // nothing.
    EXPECT_FALSE(client.received().contains(QByteArray("\x1c" "fake")));
}

TEST_F(RemotePlayTest, TheOwnersLanPingsReachTheRelayAsControlAndChannelDatagrams)
{
    ASSERT_TRUE(relay.listenControlPorts(0, 0));
    // Port 0 lets the system choose, so the real ports can be copied into the settings only once
    // the relay listens, and before the session is made from them.
    RelaySettings settings = relaySettings();
    settings.controlPort = relay.controlPort();
    settings.channelPort = relay.channelPort();
    RelaySession lan(settings, controller);
    lan.openControlSocket();
    lan.openRelay(HostingRegistration::defaultRelayPort); // makes the channel socket
    ASSERT_TRUE(lan.openLanDiscoverySocket(QStringLiteral("127.0.0.1")));

    QUdpSocket ownGameClient;
    ASSERT_TRUE(ownGameClient.bind(QHostAddress::LocalHost, 0));
    // Built from sized pieces because it holds zero bytes, which would end a plain C string: 1 + 8
    // + 16 = 25 bytes, expected unchanged behind the owner's id and a comma.
    const QByteArray ping = QByteArray("\x01", 1) + QByteArray(8, '\0')
                          + QByteArray::fromHex("00ffff00fefefefefdfdfdfd12345678");
    ownGameClient.writeDatagram(ping, QHostAddress::LocalHost, lanDiscoveryPort);
    ASSERT_TRUE(QTest::qWaitFor([this] {
        return !relay.controlMessages().isEmpty() && !relay.channelDatagrams().isEmpty();
    }, waitMs));
    EXPECT_TRUE(relay.controlMessages().first().genuine);
    // With local port 50000 and owner "o1" this reads
    // "B,50000,o1_vq_source,o1,IDENTITY/o1/Owner/owner-session|".
    EXPECT_EQ(relay.controlMessages().first().message,
              QStringLiteral("B,%1,%2_vq_source,%2,IDENTITY/%2/Owner/owner-session|")
                  .arg(ownGameClient.localPort())
                  .arg(owner));
    EXPECT_EQ(relay.channelDatagrams().first(), owner.toUtf8() + ',' + ping);

    // A control message under another password is kept, and known as not genuine.
    ownGameClient.writeDatagram(controlMessage("B,1", "not-the-password"), QHostAddress::LocalHost,
                                relay.controlPort());
    ASSERT_TRUE(QTest::qWaitFor([this] { return relay.controlMessages().size() == 2; }, waitMs));
    EXPECT_FALSE(relay.controlMessages().last().genuine);
}

TEST(GameClientTest, AGameClientPlaysFromAnAddressOtherThanTheRelaysByDefault)
{
    test::DatagramProbe relay;
    // The fourth argument is left out on purpose: the other tests pass remoteHost, this one checks
    // the default. The probe stands where the relay would and records the sender's host.
    standin::GameClient client({"p1", "Sam", "ses1"}, "127.0.0.1", relay.port());
    client.join();
    ASSERT_TRUE(relay.waitForCount(1));
    EXPECT_NE(relay.received().first().host, "127.0.0.1");
}

} // namespace
} // namespace vq::online::e2e
