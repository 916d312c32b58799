/*
 * Tests the tunnel backend over real loopback sockets: starting, stopping, losing and failing to
 * get a tunnel, and what the preferences file keeps. SetUp stores the shared secret in the
 * keychain and saves a profile that names it only by reference, so a test begins with a profile
 * ready to start. The fixture gathers the manager's status at each change signal in statuses,
 * which tests compare as a whole sequence to catch extra or missing steps. A manager made anew
 * over the same file plays a later launch. The last tests check address parsing and the handshake
 * message by message.
 */
#include "platform/Keychain.h"
#include "platform/VpnTunnelManager.h"
#include "platform/VpnTunnelProtocol.h"
#include "standin/vpn-service/VpnService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace vq::platform {
namespace {

using Statuses = QList<VpnStatus>;

const QByteArray sharedSecret = QByteArray(64, 'a');
const KeychainItem secretItem{QStringLiteral("VPN"), QStringLiteral("s")};

// Runs one preferences call to its end and returns its error text, where empty means success. An
// unanswered call gives a text that is not empty, so it cannot pass for success.
QString awaitCompletion(const std::function<void(VpnManager::Completion)> &call)
{
    std::optional<QString> error;
    call([&error](const QString &text) { error = text; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return error.has_value(); }, 10000));
    return error.value_or(QStringLiteral("no answer"));
}

// The app's tunnel backend against the stand-in service on loopback.
class VpnTunnelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.listen());
        serviceAddress = service.identity();
        storeSecret(sharedSecret);
        manager = makeManager();
        VpnProfile profile;
        profile.serverAddress = serviceAddress;
        profile.remoteIdentifier = serviceAddress;
        profile.localIdentifier = QStringLiteral("5b8e3bfa-9b53-4c5e-9d2a-0f6a0e9c2d11");
        profile.sharedSecretReference = Keychain::referenceOf(secretItem);
        profile.localizedDescription = QStringLiteral("Vesk Varnoquill Secure Connection");
        profile.enabled = true;
        manager->setProfile(profile);
        ASSERT_EQ(awaitCompletion([&](auto done) { manager->savePreferences(done); }), "");
        // Drops what saving the profile may have reported, so a test's list begins with its own
        // actions.
        statuses.clear();
    }

    std::unique_ptr<VpnTunnelManager> makeManager()
    {
        auto made = std::make_unique<VpnTunnelManager>(preferencesPath(), keychain);
        // The lambda holds its own pointer because the member manager is set only after this
        // method returns. With the new manager as context too, the connection ends with it.
        QObject::connect(made.get(), &VpnManager::statusChanged, made.get(),
                         [this, manager = made.get()] { statuses << manager->status(); });
        return made;
    }

    QString preferencesPath() const { return folder.filePath(QStringLiteral("vpn.json")); }

    // The manager's profile refers to the item, so a secret replaced or removed here counts at the
    // next start, without saving the profile again.
    void storeSecret(const QByteArray &secret)
    {
        bool stored = false;
        keychain.write(secretItem, secret, [&](bool ok) { stored = ok; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return stored; }));
    }

    void removeSecret()
    {
        bool removed = false;
        keychain.remove(secretItem, [&](bool ok) { removed = ok; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return removed; }));
    }

    bool awaitStatus(VpnStatus status)
    {
        return QTest::qWaitFor([&] { return manager->status() == status; }, 10000);
    }

    void connectTunnel()
    {
        ASSERT_EQ(manager->startTunnel(), "");
        ASSERT_TRUE(awaitStatus(VpnStatus::Connected));
        statuses.clear();
    }

    QTemporaryDir folder;
    standin::VpnService service{sharedSecret};
    QString serviceAddress;
    Keychain keychain{Keychain::Storage::MemoryOnly};
    std::unique_ptr<VpnTunnelManager> manager;
    Statuses statuses;
};

TEST_F(VpnTunnelTest, connectsWithTheSharedSecret)
{
    ASSERT_EQ(manager->startTunnel(), "");
    ASSERT_TRUE(awaitStatus(VpnStatus::Connected));
    EXPECT_EQ(statuses, Statuses({VpnStatus::Connecting, VpnStatus::Connected}));
    EXPECT_EQ(service.tunnelCount(), 1);
    EXPECT_EQ(manager->startTunnel(), ""); // already up: nothing changes
    EXPECT_EQ(statuses.size(), 2);
}

TEST_F(VpnTunnelTest, reportsWhatTheServiceDoesToTheTunnel)
{
    connectTunnel();
    service.blip(std::chrono::milliseconds(50));
    ASSERT_TRUE(awaitStatus(VpnStatus::Reasserting));
    ASSERT_TRUE(awaitStatus(VpnStatus::Connected));

    service.dropTunnels();
    ASSERT_TRUE(awaitStatus(VpnStatus::Disconnected));
    // No Disconnected between Reasserting and Connected: a short break leaves the tunnel in place.
    EXPECT_EQ(statuses, Statuses({VpnStatus::Reasserting, VpnStatus::Connected,
                                  VpnStatus::Disconnected}));
}

TEST_F(VpnTunnelTest, stoppingEndsTheTunnelAtOnce)
{
    connectTunnel();
    manager->stopTunnel();
    // Checked before events run again: stopTunnel changes the status itself, while the service
    // learns of it later and needs the wait below.
    EXPECT_EQ(manager->status(), VpnStatus::Disconnected);
    EXPECT_EQ(statuses, Statuses({VpnStatus::Disconnected}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return service.tunnelCount() == 0; }));
    manager->stopTunnel(); // nothing left to stop
    EXPECT_EQ(statuses.size(), 1);
}

// Each way the tunnel can fail to come up ends in "disconnected" without a tunnel.
TEST_F(VpnTunnelTest, failedStartsEndDisconnected)
{
    const std::vector<std::pair<const char *, std::function<void()>>> failures = {
        {"service refuses", [&] { service.setRefusingSecret(true); }},
        {"wrong secret", [&] { storeSecret("not the shared secret"); }},
        {"no keychain item", [&] { removeSecret(); }},
        {"service unreachable", [&] { service.setReachable(false); }},
        {"another service's identity", [&] { service.setIdentity(QStringLiteral("vpn.other")); }},
    };
    for (const auto &[name, fail] : failures) {
        SCOPED_TRACE(name);
        fail();
        statuses.clear();
        // The start itself is accepted; what goes wrong later shows only as a status. Connecting
        // has to be set before this returns, or awaitStatus would take the old Disconnected for
        // the answer.
        ASSERT_EQ(manager->startTunnel(), "");
        EXPECT_TRUE(awaitStatus(VpnStatus::Disconnected));
        EXPECT_EQ(statuses, Statuses({VpnStatus::Connecting, VpnStatus::Disconnected}));
        EXPECT_EQ(service.tunnelCount(), 0);
    }
}

TEST_F(VpnTunnelTest, profileIsKeptAcrossLaunchesWithoutTheSecret)
{
    const VpnProfile saved = manager->profile();
    manager = makeManager();
    // A new manager knows no profile until it has loaded the file, and Invalid stands for that.
    EXPECT_EQ(manager->status(), VpnStatus::Invalid);
    EXPECT_EQ(awaitCompletion([&](auto done) { manager->loadPreferences(done); }), "");
    EXPECT_EQ(manager->profile(), saved);
    EXPECT_EQ(manager->status(), VpnStatus::Disconnected);

    QFile file(preferencesPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(sharedSecret));
}

TEST_F(VpnTunnelTest, withoutAProfileThereIsNothingToStart)
{
    QFile::remove(preferencesPath());
    manager = makeManager();
    EXPECT_EQ(awaitCompletion([&](auto done) { manager->loadPreferences(done); }), "");
    EXPECT_EQ(manager->profile(), VpnProfile{});
    EXPECT_EQ(manager->status(), VpnStatus::Invalid);
    // With no profile the refusal comes back as text from the call itself, and no status is
    // signalled.
    EXPECT_NE(manager->startTunnel(), "");
    EXPECT_TRUE(statuses.isEmpty());
}

TEST_F(VpnTunnelTest, damagedPreferencesAreKeptAsideAsNoProfileWhileUnreadableOnesAreALoadError)
{
    QFile file(preferencesPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{ not json");
    file.close();
    manager = makeManager();
    EXPECT_EQ(awaitCompletion([&](auto done) { manager->loadPreferences(done); }), "");
    EXPECT_FALSE(manager->profile().enabled);
    // The damaged file is moved, not copied: vpn.json becomes vpn-unreadable-1.json, and mkdir
    // below succeeds only because the old path is free.
    QFile kept(folder.filePath(QStringLiteral("vpn-unreadable-1.json")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "{ not json");

    // Something that cannot be read as a file at all stays where it is.
    ASSERT_TRUE(QDir().mkdir(preferencesPath()));
    // A folder in the file's place exists but cannot be opened as a file, so this is an error and
    // not a missing or damaged profile.
    EXPECT_NE(awaitCompletion([&](auto done) { manager->loadPreferences(done); }), "");
    EXPECT_TRUE(QFileInfo(preferencesPath()).isDir());
}

TEST(VpnServiceAddress, isAHostWithAnOptionalPort)
{
    struct Case
    {
        QString address;
        // Empty when the address must be rejected; the port is then not compared.
        std::optional<QString> host;
        quint16 port;
    };
    // Without a port the default applies. Brackets keep an IPv6 address's own colons apart from
    // the one before the port: [::1]:99 gives host ::1 and port 99.
    for (const Case &c : {Case{"127.0.0.1:4711", "127.0.0.1", 4711},
                          Case{"vpn.example", "vpn.example", vpntunnel::defaultPort},
                          Case{"[::1]:99", "::1", 99}, Case{"", std::nullopt, 0},
                          Case{"host:port", std::nullopt, 0}, Case{"host/path", std::nullopt, 0}}) {
        SCOPED_TRACE(c.address.toStdString());
        const auto parsed = vpntunnel::parseServiceAddress(c.address);
        ASSERT_EQ(parsed.has_value(), c.host.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->host, *c.host);
            EXPECT_EQ(parsed->port, c.port);
        }
    }
}

// A peer speaking to the service by hand: a wrong secret's proof is refused.
TEST_F(VpnTunnelTest, serviceRefusesAProofMadeWithAnotherSecret)
{
    // The right secret goes first as a counter-check: the same messages with only the secret
    // changed must turn the verdict.
    const std::vector<std::pair<QByteArray, QByteArray>> cases = {
        {sharedSecret, vpntunnel::accepted},
        {"another secret", vpntunnel::refused},
    };
    for (const auto &[secret, verdict] : cases) {
        SCOPED_TRACE(secret.constData());
        auto *socket = new QTcpSocket;
        vpntunnel::Channel channel(socket);
        QSignalSpy received(&channel, &vpntunnel::Channel::received);
        socket->connectToHost(QHostAddress::LocalHost, service.port());
        ASSERT_TRUE(socket->waitForConnected(5000));
        channel.send(vpntunnel::hello,
                     {serviceAddress.toUtf8(), "device", vpntunnel::newNonce().toHex()});
        ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }));
        // Taking the message out leaves the spy empty, so the next wait for one message means the
        // verdict.
        const auto challenge = received.takeFirst();
        ASSERT_EQ(challenge[0].toByteArray(), vpntunnel::challenge);
        // The second argument lists the message's fields; the first of them is the service's nonce
        // in hex.
        const QByteArray nonce = QByteArray::fromHex(challenge[1].value<QList<QByteArray>>()[0]);
        // The proof is worked out from the secret and this nonce; the secret itself is not sent.
        channel.send(vpntunnel::proofWord,
                     {vpntunnel::proof(vpntunnel::Role::App, secret, nonce).toHex()});
        ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }));
        EXPECT_EQ(received.takeFirst()[0].toByteArray(), verdict);
    }
}

} // namespace
} // namespace vq::platform
