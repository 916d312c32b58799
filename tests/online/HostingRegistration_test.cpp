/*
 * Runs the hosting state machine with a real relay session that talks to a local datagram probe,
 * while a fake host records the server requests. A test starts a world, answers "insertServer" by
 * hand with the probe's port, and then checks the state, the relay, the timers and the voice
 * calls. Ending, a ban, a crash and a lost account are each followed back to the Off state.
 * Replies are delivered by calling the stored handlers, so a test can also deliver one too late.
 */
#include "online/HostingRegistration.h"
#include "online/RelaySession.h"
#include "tests/support/DatagramProbe.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <ranges>

using namespace vq::online;
using vq::test::DatagramProbe;

namespace {

const QString owner = QStringLiteral("u1");

struct SentRequest
{
    QString name;
    QVariantMap parameters;
    HostingHost::ReplyHandler onReply;
};

// One object plays both hosts, so hosting and the relay session see the same account and a change
// to it reaches both.
class FakeHostingHost : public HostingHost, public RelayHost
{
public:
    std::optional<QString> signedInUserId() override { return userId; }
    QString nickname() override { return QStringLiteral("Owner"); }
    QString publicAddress() override { return publicIp; }
    bool internetOn() override { return internet; }
    bool ipInternetOn() override { return ipInternet; }
    QJsonObject runningConfiguration() override { return configuration; }
    std::uint16_t lastReportedPlayerCount() override { return 0; }
    QString listVersion() override { return QStringLiteral("1"); }
    QString vpnAddress() override { return vpn; }
    bool onWifi() override { return false; }
    QString documentsPath() override { return folders.documentsPath(); }
    void sendHostingRequest(const QString &name, const QVariantMap &parameters,
                            ReplyHandler onReply) override
    {
        requests.append({name, parameters, std::move(onReply)});
    }

    std::optional<BroadcastAccount> signedInAccount() override
    {
        // Derived from the same field as signedInUserId(), so clearing userId signs the user out
        // for the session as well.
        return userId ? std::optional(BroadcastAccount{*userId, "Owner", "s"}) : std::nullopt;
    }
    QString currentWifiAddress() override { return {}; }
    void sendScriptMessage(const QString &) override {}
    void showConsoleWarning(const QString &) override {}

    QStringList names() const
    {
        QStringList list;
        for (const auto &request : requests)
            list << request.name;
        return list;
    }
    // Searches from the newest request backwards. The result is dereferenced without a check, so a
    // request of that name must have been recorded already.
    const SentRequest &last(const QString &name) const
    {
        return *std::ranges::find(requests | std::views::reverse, name, &SentRequest::name);
    }

    // Gives getBanIDs and other readers a documents folder of their own, apart from the user's.
    vq::test::ScopedAppFolders folders;
    QJsonObject configuration{{"server-name", "Castle"}, {"gamemode", 2}};
    std::optional<QString> userId = owner;
    QString publicIp = QStringLiteral("198.51.100.7");
    bool internet = true;
    bool ipInternet = false;
    QString vpn = QStringLiteral("10.8.0.2");
    QList<SentRequest> requests;
};

class RecordingVoice : public HostingVoice
{
public:
    void vc_start(bool microphoneOn) override { calls << (microphoneOn ? "start mic" : "start"); }
    void vc_stop() override { calls << "stop"; }
    QStringList calls;
};

class HostingRegistrationTest : public ::testing::Test
{
protected:
    // Runs after all members are built, so the address of voice is already good although voice is
    // declared last.
    HostingRegistrationTest() { hosting.setVoice(&voice); }

    RelaySettings relaySettings()
    {
        // The salt must match the one the tests pass to relayKeepAlive, or the expected datagram
        // would differ.
        RelaySettings settings;
        settings.relayServerAddress = QStringLiteral("127.0.0.1");
        settings.apiSigningSalt = QStringLiteral("salt");
        settings.relayControlPassword = QStringLiteral("password");
        return settings;
    }

    // Answers the last "insertServer" with a reply naming the probe's port.
    void answerRegistration(const QString &firstField = QStringLiteral("5"), int portOffset = 0)
    {
        // The offset lets a test name a port beyond 16 bits that still leads to the probe. A
        // registration must have been sent first.
        host.last("insertServer").onReply(QStringLiteral("%1,%2").arg(firstField).arg(relay.port() + portOffset));
    }

    DatagramProbe relay;
    FakeHostingHost host;
    // The order of these members matters: the session takes the host, and hosting takes both
    // together with the timings, so each must be declared before its user.
    RelaySession session{relaySettings(), host};
    // An hour for both intervals keeps the timers from firing during a test. Tests that need a
    // listing check call it themselves.
    HostingTimings timings{std::chrono::hours(1), std::chrono::hours(1)};
    HostingRegistration hosting{host, session, timings};
    RecordingVoice voice;
};

TEST_F(HostingRegistrationTest, ARegistrationReplyOpensTheListedRelay)
{
    hosting.worldStart();
    EXPECT_EQ(hosting.state(), HostingRegistration::State::Registering);
    EXPECT_FALSE(session.relayOpen());
    EXPECT_EQ(host.last("insertServer").parameters["_mode"], "Survival");

    // Adding 65536 leaves the low 16 bits unchanged, so the relay opens on the probe's own port
    // and the datagram awaited below can arrive.
    answerRegistration("5", 65536); // a port above 65535 keeps its low 16 bits
    EXPECT_EQ(hosting.state(), HostingRegistration::State::Listed);
    EXPECT_EQ(session.srvPort(), relay.port());
    EXPECT_TRUE(hosting.keepAliveRunning());
    EXPECT_TRUE(hosting.listingCheckRunning());
    EXPECT_EQ(voice.calls, QStringList{"start"});
    // The first keep-alive goes out when the relay opens, not after the first interval, which is
    // an hour here.
    ASSERT_TRUE(relay.waitForCount(1));
    EXPECT_EQ(relay.last(), relayKeepAlive(owner, "salt"));
}

TEST_F(HostingRegistrationTest, RepliesOfAnotherShapeOrOfAnEarlierHostingDoNothing)
{
    hosting.worldStart();
    // A third field makes the reply unreadable. Hosting keeps waiting, and the proper reply at the
    // end of the test is still taken.
    host.last("insertServer").onReply(QStringLiteral("5,%1,9").arg(relay.port()));
    EXPECT_EQ(hosting.state(), HostingRegistration::State::Registering);
    EXPECT_FALSE(session.relayOpen());

    // A reply after worldEnd, or after a later worldStart, belongs to a hosting that is over.
    const auto firstReply = host.last("insertServer").onReply;
    // The handler of the first registration is kept and called twice: once when hosting is off and
    // once when a newer registration is waiting. The second call is the harder one, since the
    // state alone would allow it.
    hosting.worldEnd();
    firstReply(QStringLiteral("5,%1").arg(relay.port()));
    EXPECT_EQ(hosting.state(), HostingRegistration::State::Off);
    hosting.worldStart();
    firstReply(QStringLiteral("5,%1").arg(relay.port()));
    EXPECT_EQ(hosting.state(), HostingRegistration::State::Registering);
    EXPECT_FALSE(session.relayOpen());
    EXPECT_FALSE(hosting.keepAliveRunning());
    // The one stop comes from worldEnd. There is no start, because neither stale reply opened the
    // relay.
    EXPECT_EQ(voice.calls, QStringList{"stop"});

    answerRegistration();
    EXPECT_EQ(hosting.state(), HostingRegistration::State::Listed);
}

TEST_F(HostingRegistrationTest, WithoutOnlineHostingTheRelayOpensUnlisted)
{
    // Without the internet switch there is no registration to wait for, so the relay opens within
    // worldStart on the default port. The listing check stays off because there is no listing to
    // check.
    host.internet = false;
    hosting.worldStart();
    EXPECT_EQ(hosting.state(), HostingRegistration::State::UnlistedRelay);
    EXPECT_EQ(session.srvPort(), HostingRegistration::defaultRelayPort);
    EXPECT_TRUE(hosting.keepAliveRunning());
    EXPECT_FALSE(hosting.listingCheckRunning());
    EXPECT_FALSE(host.names().contains("insertServer"));
    EXPECT_EQ(voice.calls, QStringList{"start"});
}

TEST_F(HostingRegistrationTest, IpHostingNeedsItsSwitchAPublicAddressAndATunnelAddress)
{
    struct Case
    {
        bool ipInternet;
        QString publicIp;
        QString vpn;
        bool sent;
    };
    // The first row meets all three conditions, and each later row breaks one of them. The last
    // two show that neither a loopback nor a local network address counts as a tunnel address.
    const Case cases[] = {
        {true, "198.51.100.7", "10.8.0.2", true},
        {false, "198.51.100.7", "10.8.0.2", false},
        {true, "", "10.8.0.2", false},
        {true, "198.51.100.7", "127.0.0.1", false},
        {true, "198.51.100.7", "192.168.10.2", false},
    };
    for (const Case &entry : cases) {
        // Forgets the requests of the earlier round, so the check for "startServer_IP" sees only
        // this one.
        host.requests.clear();
        host.ipInternet = entry.ipInternet;
        host.publicIp = entry.publicIp;
        host.vpn = entry.vpn;
        hosting.worldStart();
        EXPECT_EQ(host.names().contains("startServer_IP"), entry.sent) << entry.vpn.toStdString();
        // The ordinary registration goes out in every row. Only its address depends on the tunnel,
        // and the deletion below must carry the same value.
        EXPECT_EQ(host.last("insertServer").parameters["vip"],
                  entry.vpn.startsWith("10.") ? entry.vpn : QString());
        hosting.worldEnd();
        EXPECT_EQ(host.last("deleteServer").parameters["vip"],
                  entry.vpn.startsWith("10.") ? entry.vpn : QString());
    }
    host.ipInternet = true;
    host.vpn = "10.8.0.2";
    hosting.worldStart();
    // The configuration has no description and no largest player count, so both are sent as empty
    // texts. Game mode 2 is listed as Survival.
    EXPECT_EQ(host.last("startServer_IP").parameters,
              (QVariantMap{{"playerId", owner}, {"_title", "Castle"}, {"_description", ""},
                           {"_mode", "Survival"}, {"_maxPlayers", ""}, {"_alias", "Owner"},
                           {"_friends_ip", ""}, {"app", "VQ"}, {"vip", "10.8.0.2"}}));
}

TEST_F(HostingRegistrationTest, BannedEndsHostingAndDeletesTheListing)
{
    hosting.worldStart();
    answerRegistration();
    ASSERT_TRUE(relay.waitForCount(1));
    // Sent back to the port the keep-alive came from, which is the only way the probe learns where
    // the session listens. It gives the session one player, so that the ban has something to
    // clear.
    relay.send(QByteArray("\x0Ap1\x01\x05open"), relay.received().first().port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.srvPlayers().size() == 1; }, 5000));
    // Runs the listing check by hand. The reply "OK" must leave hosting listed, which shows that
    // the later end comes from "BANNED" and not from any reply.
    hosting.hostingHTMLRefresh();
    host.last("ping").onReply(QStringLiteral("OK"));
    EXPECT_EQ(hosting.state(), HostingRegistration::State::Listed);

    hosting.hostingHTMLRefresh();
    EXPECT_EQ(host.last("ping").parameters, (QVariantMap{{"playerId", owner}}));
    host.last("ping").onReply(QStringLiteral("BANNED"));
    EXPECT_EQ(hosting.state(), HostingRegistration::State::Off);
    EXPECT_FALSE(session.relayOpen());
    // Ending must also forget the relay's players, not just close the relay.
    EXPECT_EQ(session.srvPlayers().size(), 0u);
    EXPECT_FALSE(hosting.keepAliveRunning() || hosting.listingCheckRunning());
    EXPECT_EQ(host.names().last(), "deleteServer");
    EXPECT_EQ(voice.calls, (QStringList{"start", "stop"}));
}

TEST_F(HostingRegistrationTest, LosingTheAccountStopsHostingAtTheNextTickWithoutDeleting)
{
    // A second registration on the same session, with a keep-alive every 20 ms so that a tick soon
    // notices the missing account. The fixture's own hosting is not started in this test.
    HostingRegistration quick(host, session, {std::chrono::milliseconds(20), std::chrono::hours(1)});
    quick.worldStart();
    host.last("insertServer").onReply(QStringLiteral("5,%1").arg(relay.port()));
    ASSERT_EQ(quick.state(), HostingRegistration::State::Listed);
    host.userId.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quick.state() == HostingRegistration::State::Off; }, 5000));
    EXPECT_FALSE(quick.keepAliveRunning() || quick.listingCheckRunning());
    EXPECT_FALSE(session.relayOpen());
    // The listing is deleted in the name of a user, and none is signed in any more, so no request
    // may go out.
    EXPECT_FALSE(host.names().contains("deleteServer"));
}

TEST_F(HostingRegistrationTest, ACrashEndsHostingOnceAsWorldEndDoes)
{
    hosting.worldStart();
    answerRegistration();
    hosting.serverStopped();
    EXPECT_EQ(hosting.state(), HostingRegistration::State::Off);
    EXPECT_EQ(host.names().count("deleteServer"), 1);

    // Hosting is already off, so the second stop must not send another deletion.
    hosting.serverStopped(); // a stop through STOPPING ended hosting already
    EXPECT_EQ(host.names().count("deleteServer"), 1);
}

TEST_F(HostingRegistrationTest, HostingStartBoundsTheRelayByTheConfigurationsMaxPlayers)
{
    const struct
    {
        QJsonValue maxPlayers;
        std::size_t players;
        std::size_t holePunchedAddresses;
    } cases[] = {
        {10, 36, 26},
        {"12", 40, 28},
        {0, 16, 16},
        {-3, 16, 16},
        {QJsonValue::Undefined, 116, 66}, // none stored: the editor's largest value
        {"many", 116, 66},
    };
    for (const auto &c : cases) {
        // Removed first, so the row with no value really runs without the key and does not keep
        // the one from the row before.
        host.configuration.remove("max-players");
        if (!c.maxPlayers.isUndefined())
            host.configuration["max-players"] = c.maxPlayers;
        hosting.worldStart();
        EXPECT_EQ(session.limits().players, c.players) << c.maxPlayers.toVariant().toString().toStdString();
        EXPECT_EQ(session.limits().holePunchedAddresses, c.holePunchedAddresses);
        hosting.worldEnd();
    }
}

} // namespace
