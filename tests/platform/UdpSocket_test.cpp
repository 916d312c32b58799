/*
 * Sends real datagrams over loopback between bound sockets and checks what UdpSocket reports
 * through its signals. A test sends from one socket, lets the event loop turn inside a spy's wait,
 * and then reads the recorded signal arguments. Whether beginReceiving() comes before or after the
 * sends decides if datagrams are delivered as they arrive or pile up first.
 */
#include "platform/UdpSocket.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using vq::platform::UdpSocket;

namespace {

const QHostAddress loopback(QHostAddress::LocalHost);

// Neither bind names a port, so tests ask localPort() for the destination. The spies are declared
// after the sockets because their initialisers use them.
struct BoundPair : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(sender.bind(loopback));
        ASSERT_TRUE(receiver.bind(loopback));
    }

    UdpSocket sender;
    UdpSocket receiver;
    QSignalSpy received{&receiver, &UdpSocket::received};
    QSignalSpy sent{&sender, &UdpSocket::sent};
    QSignalSpy notSent{&sender, &UdpSocket::notSent};
};

} // namespace

TEST_F(BoundPair, DeliversWithSenderHostAndPortAndReportsTheTag)
{
    receiver.beginReceiving();
    sender.send("hello", QStringLiteral("127.0.0.1"), receiver.localPort(), 7);
    EXPECT_TRUE(sent.isEmpty()); // reported from the event loop, not from inside send()
    ASSERT_TRUE(received.wait(5000));
    const QList<QVariant> datagram = received.takeFirst();
    EXPECT_EQ(datagram[0].value<UdpSocket *>(), &receiver);
    EXPECT_EQ(datagram[1].toByteArray(), QByteArray("hello"));
    EXPECT_EQ(datagram[2].toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(datagram[3].value<quint16>(), sender.localPort());
    // Nothing waits for sent separately, so its report has to come no later than the datagram.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0][1].value<long>(), 7);
}

TEST_F(BoundPair, HoldsDatagramsUntilReceivingBegins)
{
    sender.send("early", QStringLiteral("127.0.0.1"), receiver.localPort(), 0);
    ASSERT_TRUE(sent.wait(5000));
    // Gives the datagram time to arrive, so that an empty spy means it was held back and not still
    // on its way.
    QTest::qWait(50);
    EXPECT_TRUE(received.isEmpty());
    receiver.beginReceiving();
    // The signal may already have come from inside beginReceiving(); wait() would then sit out its
    // timeout for a second one, so the count is looked at first.
    ASSERT_TRUE(received.size() == 1 || received.wait(5000));
    EXPECT_EQ(received[0][1].toByteArray(), QByteArray("early"));
}

TEST_F(BoundPair, ConnectedSocketTalksOnlyToItsPeer)
{
    UdpSocket stranger;
    receiver.connectToPeer(loopback, sender.localPort());
    receiver.beginReceiving();
    stranger.send("ignored", QStringLiteral("127.0.0.1"), receiver.localPort(), 0);
    sender.send("from peer", QStringLiteral("127.0.0.1"), receiver.localPort(), 0);
    ASSERT_TRUE(received.wait(5000));
    // Leaves room for the stranger's datagram to turn up late, so that a count of one shows it was
    // dropped.
    QTest::qWait(50);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][1].toByteArray(), QByteArray("from peer"));

    QSignalSpy receivedBySender(&sender, &UdpSocket::received);
    sender.beginReceiving();
    receiver.send("reply", 3);
    ASSERT_TRUE(receivedBySender.wait(5000));
    EXPECT_EQ(receivedBySender[0][1].toByteArray(), QByteArray("reply"));
}

TEST_F(BoundPair, FailedSendsReportNotSentWithTheirTag)
{
    UdpSocket unconnected;
    QSignalSpy unconnectedNotSent(&unconnected, &UdpSocket::notSent);
    // No address is given and no peer is connected, so tag 4 has to come back through notSent.
    unconnected.send("x", 4);
    sender.send("x", QStringLiteral("not-an-address"), 1, 5);
    ASSERT_TRUE(notSent.wait(5000));
    EXPECT_EQ(notSent[0][1].value<long>(), 5);
    // This failure may have been reported while the other one was awaited.
    ASSERT_TRUE(unconnectedNotSent.size() == 1 || unconnectedNotSent.wait(5000));
    EXPECT_EQ(unconnectedNotSent[0][1].value<long>(), 4);
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(BoundPair, CloseReportsOnceAndCancelsPendingSends)
{
    QSignalSpy closed(&sender, &UdpSocket::closed);
    sender.send("late", QStringLiteral("127.0.0.1"), receiver.localPort(), 6);
    // No event loop turn lies between the send and this call, so the datagram is still pending and
    // has to end in notSent with tag 6.
    sender.close();
    sender.close();
    // Read without waiting: the signal has to come from inside close(), and the second call must
    // add nothing.
    EXPECT_EQ(closed.size(), 1);
    EXPECT_TRUE(sender.isClosed());
    ASSERT_TRUE(notSent.wait(5000));
    EXPECT_EQ(notSent[0][1].value<long>(), 6);
    EXPECT_FALSE(sender.bind(loopback));
}

TEST_F(BoundPair, DrainsABurstOneBatchPerEventLoopTurn)
{
    constexpr int burst = 2 * UdpSocket::receiveBatch + 5;
    for (int i = 0; i < burst; ++i)
        sender.send(QByteArray::number(i), QStringLiteral("127.0.0.1"), receiver.localPort(), i);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.size() == burst; }, 5000));
    QTest::qWait(50); // every datagram waits in the receiver's buffer

    receiver.beginReceiving();
    // No event loop turn has run yet, so this batch was delivered from inside beginReceiving()
    // itself.
    EXPECT_EQ(received.size(), UdpSocket::receiveBatch); // the rest waits for later turns
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == burst; }, 5000));
    for (int i = 0; i < burst; ++i)
        EXPECT_EQ(received[i][1].toByteArray(), QByteArray::number(i));
}

// Bursts that overrun a batch, one after another: the socket never stops listening, whichever
// way the turns that drain a burst fall.
TEST_F(BoundPair, KeepsReceivingBurstAfterBurst)
{
    receiver.beginReceiving();
    // A plain QUdpSocket writes at once, so a whole burst is sent before the receiver gets its
    // next turn.
    QUdpSocket burstSender;
    ASSERT_TRUE(burstSender.bind(loopback));
    constexpr int burst = 2 * UdpSocket::receiveBatch + 5;
    for (int round = 1; round <= 50; ++round) {
        for (int i = 0; i < burst; ++i)
            burstSender.writeDatagram(QByteArray::number(i), loopback, receiver.localPort());
        // The spy counts across rounds, so round 3 is complete at 3 * burst signals.
        ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == round * burst; }, 5000))
            << "round " << round << ": " << received.size() - (round - 1) * burst << " of " << burst;
    }
}
