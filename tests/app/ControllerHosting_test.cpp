#include "app/AppDelegate.h"
#include "app/tabViewController.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace vq;

TEST(ControllerHosting, AServerWithoutAListingRelaysUnlistedUntilItsWorldEnds)
{
    const test::ScopedAppFolders folders;
    app::AppDelegate appDelegate;
    const auto settings = platform::MakerSettings::fromValues({
        {"relayServerAddress", "127.0.0.1"},
        {"apiSigningSalt", "salt"},
        {"relayControlPassword", "password"},
    });
    app::tabViewController controller(appDelegate, settings, nullptr);

    controller.worldStart();
    EXPECT_TRUE(controller.relaySession().relayOpen());
    EXPECT_EQ(controller.relaySession().srvPort(), online::HostingRegistration::defaultRelayPort);

    controller.worldEnd();
    EXPECT_FALSE(controller.relaySession().relayOpen());
    controller.serverRunEnded(); // hosting already ended: nothing more
    EXPECT_FALSE(controller.relaySession().relayOpen());
}
