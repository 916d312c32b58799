#include "host/CommandPort.h"
#include "host/RunFiles.h"
#include "host/ServerLauncher.h"
#include "online/HostingRegistration.h"
#include "online/RelaySession.h"
#include "standin/game-client/GameClient.h"
#include "standin/hosted-program/CorePacker.h"
#include "standin/account-service/AccountService.h"
#include "standin/relay-server/RelayAccountHandlers.h"
#include "standin/relay-server/StandInRelay.h"
#include "standin/tls/TestCertificates.h"
#include "store/AccountApiClient.h"
#include "tests/support/MachineWidePortLock.h"
#include "tests/support/TestEnvironment.h"

#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace vq::online {
namespace {

constexpr int waitMs = 30000;
const QString owner = QStringLiteral("owner-id");
const QString salt = QStringLiteral("relay-signing-salt");
const QString password = QStringLiteral("sample,password0123456789");
const QString remoteHost = QStringLiteral("127.0.0.2");

// The central controller's part in hosting: its account requests go through the account API
// client to the stand-in account service, which answers them through the stand-in relay.
class Controller : public HostingHost, public RelayHost
{
public:
    Controller(store::AccountApiClient &api, const QString &documents)
        : m_api(api), m_documents(documents)
    {
    }

    std::optional<QString> signedInUserId() override { return owner; }
    QString nickname() override { return QStringLiteral("Owner"); }
    QString publicAddress() override { return {}; }
    bool internetOn() override { return true; }
    bool ipInternetOn() override { return false; }
    QJsonObject runningConfiguration() override { return {{"server-name", "Sample"}}; }
    std::uint16_t lastReportedPlayerCount() override { return 0; }
    QString listVersion() override { return QStringLiteral("1"); }
    QString vpnAddress() override { return QStringLiteral("10.8.0.2"); }
    bool onWifi() override { return false; }
    QString documentsPath() override { return m_documents; }
    void sendHostingRequest(const QString &name, const QVariantMap &parameters,
                            ReplyHandler onReply) override
    {
        m_api.sendServerRequest(name, parameters,
                                [onReply](const QString &data, const QByteArray &,
                                          const std::optional<store::ApiError> &error) {
                                    if (!error && onReply)
                                        onReply(data);
                                });
    }

    std::optional<BroadcastAccount> signedInAccount() override
    {
        return BroadcastAccount{owner, "Owner", "owner-session"};
    }
    // The device has Wi-Fi, so its own game client's LAN pings pass to the relay.
    QString currentWifiAddress() override { return QStringLiteral("192.168.0.20"); }
    void sendScriptMessage(const QString &message) override { m_commands.sendConsoleCommand(message); }

private:
    store::AccountApiClient &m_api;
    QString m_documents;
    host::CommandPort m_commands;
};

// The stand-in account service over HTTPS on a free loopback port, with the relay's handlers.
class AccountSide
{
public:
    explicit AccountSide(standin::StandInRelay &relay)
        : m_service(standin::AccountServiceKeys{pathToken, salt})
    {
        const auto certificates = standin::TestCertificates::generate();
        certificates.writeTo(m_tlsFolder.path());
        m_port = m_service.listenTls(QSslCertificate(certificates.serverCertificate),
                                     QSslKey(certificates.serverKey, QSsl::Ec));
        standin::addRelayHandlers(m_service, relay);
    }

    store::AccountApiSettings clientSettings() const
    {
        store::AccountApiSettings settings;
        settings.host = QStringLiteral("127.0.0.1:%1").arg(m_port);
        settings.keys = {pathToken, salt};
        settings.caCertificateFile =
            m_tlsFolder.filePath(QLatin1String(standin::TestCertificates::caFileName));
        return settings;
    }

    // How many requests of that name the service took.
    qsizetype count(const QString &name) const
    {
        return std::ranges::count_if(m_service.requests(), [&name](const standin::ReceivedRequest &request) {
            return request.accepted && request.name == name;
        });
    }

private:
    static inline const QString pathToken = QStringLiteral("t0k3nt0k3nt0k3nt0k3nt0k3n1");
    QTemporaryDir m_tlsFolder;
    standin::AccountService m_service;
    quint16 m_port = 0;
};

class RemotePlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        standin::CorePackOptions options;
        options.dataFilePassword = password;
        options.worldGenerationSeconds = 0;
        const auto digests = standin::packCoreFiles(folders.documentsPath(), options);
        ASSERT_TRUE(digests);
        host::RunFiles::writeServerProperties(
            folders.documentsPath(),
            QJsonDocument::fromJson(R"({"level-name": "Relay", "server-port": 19131})").object());
        QObject::connect(&launcher, &host::ServerLauncher::serverOutput,
                         [this](const QString &chunk) { output += chunk; });

        host::ServerRunRequest request;
        request.documentsPath = folders.documentsPath();
        request.expectedProgramDigest = digests->program;
        request.expectedSettingsDigest = digests->settings;
        request.dataFilePassword = password;
        request.globals.documentsPath = folders.documentsPath();
        request.globals.worldName = QStringLiteral("Relay");
        request.globals.userId = owner;
        request.globals.nickname = QStringLiteral("Owner");
        request.globals.permissionGroups = QStringLiteral(R"({"0":{"name":"Default"}})");
        request.globals.defaultPermissionGroup = QStringLiteral("0");
        ASSERT_TRUE(launcher.start(request));
        ASSERT_TRUE(waitForOutput("Done! The server is")) << output.toStdString();
    }

    void TearDown() override
    {
        if (!launcher.isRunning())
            return;
        host::CommandPort commands;
        commands.sendStop();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !launcher.isRunning(); }, waitMs));
    }

    RelaySettings relaySettings() const
    {
        RelaySettings settings;
        settings.relayServerAddress = QStringLiteral("127.0.0.1");
        settings.apiSigningSalt = salt;
        settings.relayControlPassword = QStringLiteral("control");
        settings.playerRemovalDelay = std::chrono::milliseconds(500);
        return settings;
    }

    bool waitForOutput(const QString &text)
    {
        return QTest::qWaitFor([&] { return output.contains(text); }, waitMs);
    }

    standin::RelayedServer *waitForListing()
    {
        const bool listed = QTest::qWaitFor([this] {
            return relay.server(owner) && relay.server(owner)->keepAlives() > 0;
        }, waitMs);
        return listed ? relay.server(owner) : nullptr;
    }

    static bool waitForReply(const standin::GameClient &client, char firstByte, qsizetype after)
    {
        return QTest::qWaitFor([&] {
            return client.received().size() > after && client.received().last().startsWith(firstByte);
        }, waitMs);
    }

    test::MachineWidePortLock portLock;
    test::ScopedAppFolders folders;
    host::ServerLauncher launcher;
    QString output;
    standin::StandInRelay relay{{QStringLiteral("127.0.0.1"), salt, QStringLiteral("control")}};
    AccountSide account{relay};
    store::AccountApiClient api{account.clientSettings(),
                                {QStringLiteral("Owner's Phone"), QStringLiteral("com.vesk.varnoquill"),
                                 QStringLiteral("1.0")}};
    Controller controller{api, folders.documentsPath()};
    RelaySession session{relaySettings(), controller};
    HostingRegistration hosting{controller, session};
};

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
    ASSERT_TRUE(waitForReply(client, 0x06, 1));
    EXPECT_EQ(session.srvPlayers().size(), 2u);

    // The relayed entry never started its connection and times out; replies now go direct.
    ASSERT_TRUE(waitForOutput("was removed by the host"));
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
    hosting.hostingHTMLRefresh();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !relay.server(owner); }, waitMs));
    EXPECT_EQ(hosting.state(), HostingRegistration::State::Off);
    EXPECT_EQ(session.srvPlayers().size(), 0u);
    EXPECT_TRUE(launcher.isRunning());
    EXPECT_FALSE(output.contains("Stopping the server"));

    // Hosting again, then the owner stops the server: the listing goes.
    hosting.worldStart();
    ASSERT_NE(waitForListing(), nullptr);
    hosting.worldEnd();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !relay.server(owner); }, waitMs));
    EXPECT_EQ(account.count("deleteServer"), 2);
    EXPECT_EQ(account.count("insertServer"), 2);
    EXPECT_EQ(account.count("ping"), 1);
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
    const QByteArray forged = relayPacket("p9", RelayPacketType::RelayData, owner, "\x1c" "fake", "wrong");
    forger.writeDatagram(forged, QHostAddress::LocalHost, server->relayPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->forgedPackets() == 1; }, waitMs));
    EXPECT_FALSE(client.received().contains(QByteArray("\x1c" "fake")));
}

TEST_F(RemotePlayTest, TheOwnersLanPingsReachTheRelayAsControlAndChannelDatagrams)
{
    ASSERT_TRUE(relay.listenControlPorts(0, 0));
    RelaySettings settings = relaySettings();
    settings.controlPort = relay.controlPort();
    settings.channelPort = relay.channelPort();
    RelaySession lan(settings, controller);
    lan.openControlSocket();
    lan.openRelay(HostingRegistration::defaultRelayPort); // makes the channel socket
    ASSERT_TRUE(lan.openLanDiscoverySocket(QStringLiteral("127.0.0.1")));

    QUdpSocket ownGameClient;
    ASSERT_TRUE(ownGameClient.bind(QHostAddress::LocalHost, 0));
    const QByteArray ping = QByteArray("\x01", 1) + QByteArray(8, '\0')
                          + QByteArray::fromHex("00ffff00fefefefefdfdfdfd12345678");
    ownGameClient.writeDatagram(ping, QHostAddress::LocalHost, lanDiscoveryPort);
    ASSERT_TRUE(QTest::qWaitFor([this] {
        return !relay.controlMessages().isEmpty() && !relay.channelDatagrams().isEmpty();
    }, waitMs));
    EXPECT_TRUE(relay.controlMessages().first().genuine);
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

} // namespace
} // namespace vq::online
