/*
 * Checks that the reachability monitor signals when a host starts or stops answering, and only
 * then, and that address lookup leaves the loopback interface out.
 */
#include "platform/NetworkInterfaces.h"
#include "platform/ReachabilityMonitor.h"
#include "standin/vpn-service/VpnService.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace vq::platform {
namespace {

TEST(ReachabilityMonitor, announcesEachChangeWithItselfAsSender)
{
    standin::VpnService service("secret");
    ASSERT_TRUE(service.listen());
    ReachabilityMonitor monitor(QStringLiteral("127.0.0.1"), service.port(),
                                std::chrono::milliseconds(50));
    QSignalSpy changes(&monitor, &ReachabilityMonitor::reachabilityChanged);
    monitor.startNotifier();

    // The first round counts as a change too, since nothing was known before the first probe.
    for (const bool reachable : {true, false, true}) {
        SCOPED_TRACE(reachable);
        service.setReachable(reachable);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !changes.isEmpty(); }, 10000));
        // Taking the entry empties the spy, so the check after the wait, about four probes of 50
        // ms, sees only new signals.
        EXPECT_EQ(changes.takeFirst()[0].value<ReachabilityMonitor *>(), &monitor);
        EXPECT_EQ(monitor.isReachable(), reachable);
        QTest::qWait(200); // several probes with the same finding announce nothing
        EXPECT_TRUE(changes.isEmpty());
    }
}

TEST(NetworkInterfaces, vpnAddressIsLoopbackWithoutTheNamedInterface)
{
    EXPECT_EQ(vpnAddress(QStringLiteral("vq-no-such-interface")), "127.0.0.1");
    // The loopback interface never counts as the tunnel.
    EXPECT_EQ(firstIPv4Interface(QStringLiteral("lo")).has_value(), false);
}

} // namespace
} // namespace vq::platform
