/*
 * Checks how the controller opens and closes its relay session as a world starts and ends, and
 * what the console shows when a joining player is turned away. Each test builds a controller on a
 * fresh AppDelegate and the same settings, then calls worldStart and worldEnd itself. In the
 * second test a probe stands at the relay's port, learns the session's own port from its first
 * datagram, and sends a join back to it.
 */
#include "app/AppDelegate.h"
#include "app/tabViewController.h"
#include "tests/support/DatagramProbe.h"
#include "tests/support/MachineWidePortLock.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace vq;

namespace {

// The loopback address keeps the session's traffic on this machine, where the probe can receive
// it.
platform::MakerSettings relaySettings()
{
    return platform::MakerSettings::fromValues({
        {"relayServerAddress", "127.0.0.1"},
        {"apiSigningSalt", "salt"},
        {"relayControlPassword", "password"},
    });
}

} // namespace

TEST(ControllerHosting, AServerWithoutAListingRelaysUnlistedUntilItsWorldEnds)
{
    const test::ScopedAppFolders folders;
    app::AppDelegate appDelegate;
    const auto settings = relaySettings();
    app::tabViewController controller(appDelegate, settings, nullptr);

    controller.worldStart();
    EXPECT_TRUE(controller.relaySession().relayOpen());
    EXPECT_EQ(controller.relaySession().srvPort(), online::HostingRegistration::defaultRelayPort);

    controller.worldEnd();
    EXPECT_FALSE(controller.relaySession().relayOpen());
    controller.serverRunEnded(); // hosting already ended: nothing more
    EXPECT_FALSE(controller.relaySession().relayOpen());
}

TEST(ControllerHosting, APlayerRefusedByAFullTableIsNamedInRedOnTheConsole)
{
    // The relay port is a fixed number, so the lock is taken before the probe binds it. Being
    // declared first it is also released last, once the probe has gone.
    const test::MachineWidePortLock portLock;
    const test::ScopedAppFolders folders;
    test::DatagramProbe relay(online::HostingRegistration::defaultRelayPort);
    ASSERT_TRUE(relay.isBound());
    app::AppDelegate appDelegate;
    const auto settings = relaySettings();
    app::tabViewController controller(appDelegate, settings, nullptr);
    controller.worldStart();
    ASSERT_TRUE(relay.waitForCount(1));
    // With room for zero entries the very first player is already one too many.
    controller.relaySession().setLimits({0, 0});

    const QString line = "Player p1 cannot join: the player table is full (at most 0 entries).\n";
    relay.send(QByteArray("\x0Ap1\x01\x01ping"), relay.received().first().port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appDelegate.consoleText.text().endsWith(line); }, 5000));
    // The console may hold earlier text, so the line's first character is found by counting back
    // from the end.
    const qsizetype at = appDelegate.consoleText.size() - line.size();
    EXPECT_EQ(appDelegate.consoleText.formatAt(at).foreground().color(), QColor(255, 0, 0));
    controller.worldEnd();
}
