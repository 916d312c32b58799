/*
 * Tests the logic between the app and its VPN manager: installing the profile, connecting,
 * retrying and asking for alerts. A fake manager counts calls and answers them, and a recording
 * controller keeps the alerts and control-socket renewals it is asked for, so no tunnel is made. A
 * test drives NetworkConnection by its own methods or by report, which sets a status and signals
 * it, and then compares what was recorded. Completions and retries arrive through the event loop,
 * so such results have to be waited for.
 */
#include "app/NetworkAlerts.h"
#include "app/NetworkConnection.h"
#include "platform/ReachabilityMonitor.h"
#include "platform/VpnManager.h"

#include <QTcpServer>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

#include <memory>

namespace vq::app {
namespace {

using platform::VpnProfile;
using platform::VpnStatus;

const QString installingText = QStringLiteral("Installing Secure Vesk Connection...");
const QString connectingText = QStringLiteral("Connecting to the Vesk Network...");

// A VPN manager whose status the test sets; it records what it is asked to do.
class FakeVpnManager : public platform::VpnManager
{
public:
    void loadPreferences(Completion completion) override
    {
        ++loads;
        answerLater(std::move(completion), loadError);
    }
    void savePreferences(Completion completion) override
    {
        // A failed save leaves saved as it was, which is how a test tells a stored profile from
        // one merely set.
        if (saveError.isEmpty())
            saved = current;
        answerLater(std::move(completion), saveError);
    }
    VpnProfile profile() const override { return current; }
    void setProfile(const VpnProfile &profile) override { current = profile; }
    VpnStatus status() const override { return currentStatus; }
    QString startTunnel() override
    {
        // Starting reports success but leaves the status alone; the test decides with report what
        // becomes of the tunnel.
        ++starts;
        return {};
    }
    void stopTunnel() override { ++stops; }

    void report(VpnStatus status)
    {
        currentStatus = status;
        emit statusChanged();
    }

    VpnProfile current;
    std::optional<VpnProfile> saved;
    VpnStatus currentStatus = VpnStatus::Disconnected;
    QString loadError;
    QString saveError;
    int loads = 0;
    int starts = 0;
    int stops = 0;

private:
    void answerLater(Completion completion, QString error)
    {
        // Queued, so the completion runs only after the calling method has returned to the event
        // loop, and not at all if the manager is destroyed first.
        QMetaObject::invokeMethod(
            this, [completion = std::move(completion), error] { completion(error); },
            Qt::QueuedConnection);
    }
};

struct AlertRequest
{
    int type;
    QString text;
    friend bool operator==(const AlertRequest &, const AlertRequest &) = default;
    friend std::ostream &operator<<(std::ostream &out, const AlertRequest &request)
    {
        return out << request.type << " \"" << request.text.toStdString() << '"';
    }
};

class RecordingController : public NetworkConnectionController
{
public:
    void showVPNAlert(int type, const QString &text) override { alerts.push_back({type, text}); }
    void renewControlSocket() override { ++controlSockets; }

    std::vector<AlertRequest> alerts;
    int controlSockets = 0;
};

class NetworkConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The VPN host can be reached: an installation's first reachability finding connects.
        ASSERT_TRUE(vpnHost.listen(QHostAddress::LocalHost));
        vpnHostAddress = QStringLiteral("127.0.0.1:%1").arg(vpnHost.serverPort());
        connection = std::make_unique<NetworkConnection>(
            NetworkConnection::Settings{vpnHostAddress, QString(64, QLatin1Char('f'))}, vpn,
            keychain, controller);
    }

    // Installs as at start-up and lets the first reachability finding connect, then forgets
    // what happened so far.
    void install()
    {
        connection->installVPN();
        ASSERT_TRUE(QTest::qWaitFor([&] { return vpn.starts > 0; }));
        vpn.starts = vpn.stops = vpn.loads = 0;
        // Assigned in place, so the connection goes on using the same object while the tests count
        // from zero.
        controller = {};
    }

    std::optional<QByteArray> storedReference()
    {
        // The outer optional says that getPw answered, the inner one whether there is an item.
        std::optional<std::optional<QByteArray>> answer;
        connection->getPw(QStringLiteral("any name"), [&](auto reference) { answer = reference; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
        return answer.value_or(std::nullopt);
    }

    bool awaitAlert(const AlertRequest &request)
    {
        // Looks at the latest request only, so an earlier equal one does not satisfy it once
        // another has followed.
        return QTest::qWaitFor(
            [&] { return !controller.alerts.empty() && controller.alerts.back() == request; });
    }

    QTcpServer vpnHost;
    QString vpnHostAddress;
    FakeVpnManager vpn;
    platform::Keychain keychain{platform::Keychain::Storage::MemoryOnly};
    RecordingController controller;
    std::unique_ptr<NetworkConnection> connection;
};

TEST_F(NetworkConnectionTest, installSavesTheProfileWithTheSecretByReference)
{
    connection->installVPN();
    // Read without waiting: the installing text is asked for before installVPN returns.
    EXPECT_EQ(controller.alerts.front(), AlertRequest({networkAlert::progress, installingText}));
    ASSERT_TRUE(awaitAlert({networkAlert::progress, connectingText}));
    connection->installVPN(); // as at a later launch
    // The second call has put the installing text last again, so this waits for a new connecting
    // text and not for the old one.
    ASSERT_TRUE(awaitAlert({networkAlert::progress, connectingText}));

    ASSERT_TRUE(vpn.saved.has_value());
    const std::optional<QByteArray> reference = storedReference();
    ASSERT_TRUE(reference.has_value());
    EXPECT_EQ(vpn.saved->serverAddress, vpnHostAddress);
    EXPECT_EQ(vpn.saved->remoteIdentifier, vpnHostAddress);
    // The identifier is made by the connection, so only its form as a UUID can be checked.
    EXPECT_FALSE(QUuid::fromString(vpn.saved->localIdentifier).isNull());
    EXPECT_EQ(vpn.saved->sharedSecretReference, *reference);
    EXPECT_FALSE(vpn.saved->extendedAuthentication || vpn.saved->disconnectOnSleep
                 || vpn.saved->onDemand);
    EXPECT_EQ(vpn.saved->localizedDescription, "Vesk Varnoquill Secure Connection");
    EXPECT_TRUE(vpn.saved->enabled);

    // Reinstalling replaced the one item: after one deletion there is none left.
    bool deleted = false;
    connection->delPw([&] { deleted = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return deleted; }));
    EXPECT_EQ(storedReference(), std::nullopt);
}

TEST_F(NetworkConnectionTest, failedLoadOrSaveAsksForTheProfileAgain)
{
    for (QString *error : {&vpn.loadError, &vpn.saveError}) {
        *error = QStringLiteral("refused");
        // Forgets the first round's access alert, which would otherwise satisfy the second round's
        // wait at once.
        controller = {};
        connection->installVPN();
        EXPECT_TRUE(awaitAlert({networkAlert::access, {}}));
        *error = QString();
    }
    // In the first round saving would have worked, so this also shows that a failed load does not
    // go on to a save.
    EXPECT_FALSE(vpn.saved.has_value());
}

TEST_F(NetworkConnectionTest, connectedTunnelIsLeftAlone)
{
    vpn.currentStatus = VpnStatus::Connected;
    connection->connectVPN(0);
    QTest::qWait(20);
    // None of the counters can be negative, so a sum of zero means that each is zero.
    EXPECT_EQ(vpn.stops + vpn.starts + vpn.loads + controller.controlSockets, 0);
    EXPECT_TRUE(controller.alerts.empty());
}

TEST_F(NetworkConnectionTest, eachStatusReportShowsItsAlert)
{
    install();
    const std::vector<std::pair<VpnStatus, std::optional<AlertRequest>>> reports = {
        {VpnStatus::Connecting, AlertRequest{networkAlert::progress, connectingText}},
        {VpnStatus::Connected, AlertRequest{networkAlert::connected, {}}},
        {VpnStatus::Connected, AlertRequest{networkAlert::connected, {}}}, // again: asked again
        {VpnStatus::Reasserting, AlertRequest{networkAlert::progress, "Reconnecting..."}},
        {VpnStatus::Disconnecting, std::nullopt},
        {VpnStatus::Invalid, std::nullopt},
    };
    for (const auto &[status, alert] : reports) {
        controller.alerts.clear();
        vpn.report(status);
        EXPECT_EQ(controller.alerts.empty(), !alert.has_value()) << int(status);
        // back() must not be called on an empty list; a missing alert has failed the line above
        // already.
        if (alert && !controller.alerts.empty()) {
            EXPECT_EQ(controller.alerts.back(), *alert);
        }
    }
}

TEST_F(NetworkConnectionTest, fifthDisconnectedReportInARowShowsTheDisconnectedAlert)
{
    install();
    connection->connectVPN(0);
    for (int report = 1; report <= 4; ++report) {
        vpn.report(VpnStatus::Disconnected);
        // connectVPN made the first renewal, so retry 1 brings the count to 2 and retry 4 to 5.
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.controlSockets == report + 1; }))
            << "retry " << report;
        EXPECT_TRUE(controller.alerts.empty());
    }
    vpn.report(VpnStatus::Disconnected);
    ASSERT_TRUE(awaitAlert({networkAlert::disconnected, {}}));
    QTest::qWait(600);
    EXPECT_EQ(controller.controlSockets, 5) << "no fifth retry";
    // One start from connectVPN and four from the retries; install had set the counter back to
    // zero.
    EXPECT_EQ(vpn.starts, 5);

    vpn.report(VpnStatus::Connecting);
    EXPECT_EQ(controller.alerts.back(), AlertRequest({networkAlert::progress, connectingText}));
}

TEST_F(NetworkConnectionTest, unreachableHostShowsItsAlertAndStillConnects)
{
    // Its notifier is not started, so no probe has found the host and it counts as unreachable.
    platform::ReachabilityMonitor neverProbed(QStringLiteral("127.0.0.1"), 1);
    connection->reachabilityChanged(&neverProbed);
    EXPECT_EQ(controller.alerts, std::vector<AlertRequest>({{networkAlert::unreachable, {}}}));
    EXPECT_EQ(controller.controlSockets, 1);
    EXPECT_EQ(vpn.stops, 1);
    // The stop is counted as soon as the call returns; the start is given time to follow.
    EXPECT_TRUE(QTest::qWaitFor([&] { return vpn.starts == 1; }));
}

} // namespace
} // namespace vq::app
