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

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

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

// The central controller with the stand-in tunnel, against the stand-in VPN service on loopback.
class NetworkConnectionEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.listen());
        settings = platform::MakerSettings::fromValues(
            {{QStringLiteral("vpnServerHost"), service.identity()},
             {QStringLiteral("vpnSharedSecret"), QString::fromLatin1(secret)}});
        QObject::connect(&AlertPresenter::instance(), &AlertPresenter::shown, &service,
                [this](Alert *alert) { shownTitles << alert->title(); });
        QObject::connect(&service, &standin::VpnService::appRefused, [this] { ++refusals; });
    }

    void TearDown() override
    {
        window.reset();
        for (Alert *alert : AlertPresenter::instance().visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
    }

    void launch()
    {
        auto root = std::make_unique<tabViewController>(app, *settings, &vpn);
        controller = root.get();
        window = std::make_unique<platform::MainWindow>(std::move(root));
        window->show();
    }

    Alert *awaitAlert(const QString &title)
    {
        Alert *alert = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] { return (alert = AlertPresenter::instance().findAlert(title)); }, 15000);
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
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !AlertPresenter::instance().findAlert(connectedTitle); }));
        shownTitles.clear();
    }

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

TEST_F(NetworkConnectionEndToEnd, repeatedConnectedReportShowsNoSecondAlert)
{
    launch();
    Alert *access = awaitAlert(accessTitle);
    ASSERT_TRUE(access);
    access->clickButton(0);
    Alert *connected = awaitAlert(connectedTitle);
    ASSERT_TRUE(connected);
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
    service.setRefusingSecret(true);
    service.dropTunnels();
    Alert *disconnected = awaitAlert(disconnectedTitle);
    ASSERT_TRUE(disconnected);
    EXPECT_TRUE(disconnected->buttonTitles().isEmpty());
    EXPECT_EQ(refusals, 4);

    service.setRefusingSecret(false);
    controller->applicationBecameActive(); // returning to the app tries again
    EXPECT_TRUE(awaitAlert(connectedTitle));
}

TEST_F(NetworkConnectionEndToEnd, unreachableHostIsReportedAndTheConnectionReturnsWithIt)
{
    connectAtFirstLaunch();
    service.setReachable(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownTitles.contains(unreachableTitle); }, 15000));
    ASSERT_TRUE(awaitAlert(disconnectedTitle));

    ASSERT_TRUE(service.setReachable(true));
    EXPECT_TRUE(awaitAlert(connectedTitle));
}

} // namespace
} // namespace vq::app
