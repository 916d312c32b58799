/*
 * Runs the app's main controller, alerts and VPN manager against a VPN service on loopback and
 * follows what the owner would see. connectAtFirstLaunch brings a test to a connected tunnel; the
 * test then upsets the service, the profile file or the network between and waits for alerts by
 * title. shownTitles keeps the titles shown since it was last cleared, so it also answers for
 * alerts that are gone. The NetworkOutage tests put a relay between app and service, which can cut
 * off the host and the tunnel separately. The settings must be in place before launch reads them.
 */
#include "app/AppDelegate.h"
#include "app/tabViewController.h"
#include "platform/Alert.h"
#include "platform/AlertPresenter.h"
#include "platform/Keychain.h"
#include "platform/MainWindow.h"
#include "platform/MakerSettings.h"
#include "platform/VpnTunnelManager.h"
#include "standin/vpn-service/VpnService.h"
#include "tests/support/MachineWidePortLock.h"
#include "tests/support/TestEnvironment.h"
#include "tests/vpn/TunnelRelay.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vq::app {
namespace {

using platform::Alert;
using platform::AlertPresenter;
using platform::VpnStatus;

const QString accessTitle = QStringLiteral("Access to the Vesk Network");
const QString connectedTitle = QStringLiteral("Connected to the Vesk Network!");
const QString disconnectedTitle = QStringLiteral("Disconnected from the Vesk Network!");
const QString unreachableTitle = QStringLiteral("Vesk Network Unreachable!");
const QString waitingText = QStringLiteral("Waiting for internet...");

// The central controller with the stand-in tunnel, against the stand-in VPN service on loopback.
class NetworkConnectionEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.listen());
        serveAt(service.identity());
        // The presenter is shared by the process and outlives the fixture; with the service as
        // context the connection ends when the fixture does.
        QObject::connect(&AlertPresenter::instance(), &AlertPresenter::shown, &service,
                [this](Alert *alert) { shownTitles << alert->title(); });
        QObject::connect(&service, &standin::VpnService::appRefused, [this] { ++refusals; });
    }

    void TearDown() override
    {
        window.reset();
        // An alert left visible would be found by the next test's awaitAlert.
        for (Alert *alert : AlertPresenter::instance().visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
    }

    // The app reaches the service at this address, which the service takes as its identity.
    void serveAt(const QString &vpnServerHost)
    {
        service.setIdentity(vpnServerHost);
        settings = platform::MakerSettings::fromValues(
            {{QStringLiteral("vpnServerHost"), vpnServerHost},
             {QStringLiteral("vpnSharedSecret"), QString::fromLatin1(secret)}});
    }

    void launch()
    {
        auto root = std::make_unique<tabViewController>(app, *settings, &vpn);
        // The window takes ownership of the controller in the next line, so this pointer holds
        // only until window is reset; what needs the controller, such as applicationWillTerminate,
        // comes before that.
        controller = root.get();
        window = std::make_unique<platform::MainWindow>(std::move(root));
        window->show();
    }

    Alert *awaitAlert(const QString &title)
    {
        Alert *alert = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] { return (alert = AlertPresenter::instance().findAlert(title)); }, 60000);
        return shown ? alert : nullptr;
    }

    // A first launch up to the owner's confirmation of the connection.
    void connectAtFirstLaunch()
    {
        launch();
        Alert *access = awaitAlert(accessTitle);
        ASSERT_TRUE(access);
        access->clickButton(0);
        Alert *connected = awaitAlert(connectedTitle);
        ASSERT_TRUE(connected);
        EXPECT_EQ(service.tunnelCount(), 1);
        connected->clickButton(0); // on to the core-files check
        // The alert has to be gone, or a later awaitAlert for the same title would return this old
        // one.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !AlertPresenter::instance().findAlert(connectedTitle); }));
        shownTitles.clear();
    }

    // Members are built in this order: the secret before the service that takes it, the folders
    // before the app, config and keychain before the tunnel manager.
    const QByteArray secret = QByteArray(64, 'c');
    // The alerts of a lost connection send "stop" to the fixed command port.
    test::MachineWidePortLock portLock;
    test::ScopedAppFolders folders;
    QTemporaryDir config;
    standin::VpnService service{secret};
    platform::Keychain keychain;
    platform::VpnTunnelManager vpn{config.filePath(QStringLiteral("vpn-profile.json")), keychain};
    std::optional<platform::MakerSettings> settings;
    AppDelegate app;
    tabViewController *controller = nullptr;
    std::unique_ptr<platform::MainWindow> window;
    QStringList shownTitles;
    int refusals = 0;
};

TEST_F(NetworkConnectionEndToEnd, firstLaunchInstallsTheProfileAndConnects)
{
    connectAtFirstLaunch();
    EXPECT_EQ(vpn.profile().localizedDescription, "Vesk Varnoquill Secure Connection");
}

TEST_F(NetworkConnectionEndToEnd, nextLaunchInstallsAgainWithoutAsking)
{
    connectAtFirstLaunch();
    controller->applicationWillTerminate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return service.tunnelCount() == 0; }));
    window.reset();

    launch();
    ASSERT_TRUE(awaitAlert(connectedTitle));
    EXPECT_FALSE(shownTitles.contains(accessTitle));
}

TEST_F(NetworkConnectionEndToEnd, aProfileFileCutShortIsKeptAsideAndWrittenAnewByTheAccessAlertsOk)
{
    connectAtFirstLaunch();
    controller->applicationWillTerminate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return service.tunnelCount() == 0; }));
    window.reset();
    QFile profile(config.filePath(QStringLiteral("vpn-profile.json")));
    ASSERT_TRUE(profile.open(QIODevice::ReadWrite));
    // A file of 400 bytes, for instance, keeps its first 200, which is no longer complete JSON.
    const QByteArray cutShort = profile.readAll().first(profile.size() / 2);
    ASSERT_TRUE(profile.resize(cutShort.size()));
    profile.close();

    // The access alert comes up again, unlike after a launch with a whole file, because a damaged
    // profile counts as none.
    connectAtFirstLaunch();
    QFile kept(config.filePath(QStringLiteral("vpn-profile-unreadable-1.json")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), cutShort);
    EXPECT_EQ(vpn.profile().localizedDescription, "Vesk Varnoquill Secure Connection");
}

TEST_F(NetworkConnectionEndToEnd, repeatedConnectedReportShowsNoSecondAlert)
{
    launch();
    Alert *access = awaitAlert(accessTitle);
    ASSERT_TRUE(access);
    access->clickButton(0);
    Alert *connected = awaitAlert(connectedTitle);
    ASSERT_TRUE(connected);
    // NetworkConnection asks for the connected alert at each such report; the second request has
    // to be dropped on the controller's side, which leaves the first alert standing.
    emit vpn.statusChanged(); // "connected" once more
    QTest::qWait(200);
    EXPECT_FALSE(connected->isDismissed());
    EXPECT_EQ(shownTitles.count(connectedTitle), 1);
}

TEST_F(NetworkConnectionEndToEnd, becomingActiveWhileConnectedChangesNothing)
{
    connectAtFirstLaunch();
    controller->applicationBecameActive();
    QTest::qWait(200);
    EXPECT_EQ(vpn.status(), VpnStatus::Connected);
    EXPECT_EQ(service.tunnelCount(), 1);
    for (const QString &title : {connectedTitle, disconnectedTitle, unreachableTitle})
        EXPECT_FALSE(shownTitles.contains(title)) << title.toStdString();
}

TEST_F(NetworkConnectionEndToEnd, droppedTunnelIsRetriedFourTimesThenReportedDisconnected)
{
    connectAtFirstLaunch();
    // Set before the drop, or the first retry could already succeed.
    service.setRefusingSecret(true);
    service.dropTunnels();
    Alert *disconnected = awaitAlert(disconnectedTitle);
    ASSERT_TRUE(disconnected);
    EXPECT_TRUE(disconnected->buttonTitles().isEmpty());
    // The drop is the first disconnected report; the four retries are refused one by one and bring
    // the second to fifth, and the fifth shows the alert.
    EXPECT_EQ(refusals, 4);

    service.setRefusingSecret(false);
    controller->applicationBecameActive(); // returning to the app tries again
    EXPECT_TRUE(awaitAlert(connectedTitle));
}

TEST_F(NetworkConnectionEndToEnd, unreachableHostIsReportedAndTheConnectionReturnsWithIt)
{
    connectAtFirstLaunch();
    service.setReachable(false);
    // Looks in shownTitles because this alert may have given way to another before the wait sees
    // it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownTitles.contains(unreachableTitle); }, 15000));
    ASSERT_TRUE(awaitAlert(disconnectedTitle));

    ASSERT_TRUE(service.setReachable(true));
    EXPECT_TRUE(awaitAlert(connectedTitle));
}

// An outage of the network between the app and the service, staged by a relay between them.
struct Outage
{
    // Becomes the end of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    const char *name;
    std::function<void(test::TunnelRelay &)> begin;
    // Ends the outage once the owner waits for the network; none: it lasts.
    std::function<void(test::TunnelRelay &)> end;
    QString outcome; // the network alert the app ends up with
    int disconnectedReports;
};

// GoogleTest finds this by argument type and prints the name for a failing case in place of the
// raw bytes of the struct.
void PrintTo(const Outage &outage, std::ostream *out)
{
    *out << outage.name;
}

class NetworkOutage : public NetworkConnectionEndToEnd, public ::testing::WithParamInterface<Outage>
{
protected:
    void SetUp() override
    {
        // The base comes first: the relay needs the port of a listening service, and serveAt below
        // replaces the address that the base set.
        NetworkConnectionEndToEnd::SetUp();
        relay.emplace(service.port());
        ASSERT_TRUE(relay->listen());
        serveAt(QStringLiteral("127.0.0.1:%1").arg(relay->port()));
        // Seconds to spare, so that a busy machine's pauses never pass for an outage.
        const platform::vpntunnel::KeepAlive keepAlive{std::chrono::seconds(1),
                                                       std::chrono::seconds(5)};
        vpn.setKeepAlive(keepAlive);
        // An unanswered handshake is given up after 3 seconds, so four retries take about 12, well
        // within awaitAlert's 60.
        vpn.setHandshakeTimeout(std::chrono::seconds(3));
        service.setKeepAlive(keepAlive);
    }

    bool windowIsFree() const { return !app.hud || app.hud->isHiding(); }

    std::optional<test::TunnelRelay> relay; // in front of the listening service
};

TEST_P(NetworkOutage, endsInANetworkAlertThatFreesTheWindow)
{
    const Outage &outage = GetParam();
    connectAtFirstLaunch();
    int disconnectedReports = 0;
    // Declared after the counter and so destroyed before it: as the connection's context it stops
    // the counting before the counter goes out of scope.
    QObject counting;
    QObject::connect(&vpn, &platform::VpnManager::statusChanged, &counting, [&] {
        disconnectedReports += vpn.status() == VpnStatus::Disconnected;
    });

    outage.begin(*relay);
    if (outage.end) {
        Alert *unreachable = awaitAlert(unreachableTitle);
        ASSERT_TRUE(unreachable);
        unreachable->clickButton(0);
        // The outage ends only once the window shows the waiting text; ending it sooner would not
        // show that the host's return frees the window.
        ASSERT_TRUE(QTest::qWaitFor([&] { return app.hud && app.hud->labelText() == waitingText; }));
        outage.end(*relay);
    }
    ASSERT_TRUE(awaitAlert(outage.outcome));
    EXPECT_TRUE(windowIsFree());
    EXPECT_EQ(disconnectedReports, outage.disconnectedReports);
}

INSTANTIATE_TEST_SUITE_P(
    ThroughARelay, NetworkOutage,
    ::testing::Values(
        // The tunnel outlives a short outage, so only the host's return ends the wait.
        Outage{"listenerClosedWhileTheTunnelStays",
               [](test::TunnelRelay &relay) { relay.closeListener(); },
               [](test::TunnelRelay &relay) { ASSERT_TRUE(relay.listen()); }, connectedTitle, 0},
        Outage{"tunnelSilentlyDropped",
               [](test::TunnelRelay &relay) { relay.silenceEstablished(); }, {}, connectedTitle,
               1},
        // One report for the dropped tunnel, one for each of the four retries.
        Outage{"handshakeNeverAnswered",
               [](test::TunnelRelay &relay) {
                   // Both are needed: with the old link alone silenced, the first retry would get
                   // through as in the case above. New connections are still taken, so a retry
                   // waits out its handshake instead of being turned away.
                   relay.silenceEstablished();
                   relay.silenceNewConnections();
               },
               {}, disconnectedTitle, 5}),
    [](const auto &param) { return std::string(param.param.name); });

} // namespace
} // namespace vq::app
