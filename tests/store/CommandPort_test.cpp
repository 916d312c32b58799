#include "host/CommandPort.h"

#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>

using vq::host::CommandPort;

namespace {

// The hosted program's end of the command port.
class CommandPortListener : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_program.bind(QHostAddress::LocalHost, vq::host::consolePort));
    }

    QList<QByteArray> receive(qsizetype count)
    {
        QList<QByteArray> datagrams;
        [[maybe_unused]] const bool all = QTest::qWaitFor([&] {
            while (m_program.hasPendingDatagrams())
                datagrams << m_program.receiveDatagram().data();
            return datagrams.size() >= count;
        }, 5000);
        return datagrams;
    }

    QList<QByteArray> receiveNothingMore()
    {
        QTest::qWait(100);
        return receive(0);
    }

    CommandPort port;

private:
    QUdpSocket m_program;
};

} // namespace

TEST_F(CommandPortListener, SendsEachMessageAsItsOwnDatagram)
{
    port.sendConsoleCommand(QStringLiteral("stop"));
    port.sendStop();
    port.sendConsoleCommand(QStringLiteral("+updatePermissions|{\"0\":{}}|"));
    port.sendConsoleCommand(QStringLiteral("say ä"));
    EXPECT_EQ(port.pendingSendCount(), 4);
    const QList<QByteArray> datagrams = receive(4);
    ASSERT_EQ(datagrams.size(), 4);
    EXPECT_EQ(datagrams[0], QByteArray("stop"));
    EXPECT_EQ(datagrams[1], QByteArray("stop\n"));
    EXPECT_EQ(datagrams[2], QByteArray("+updatePermissions|{\"0\":{}}|"));
    EXPECT_EQ(datagrams[3], QString("say ä").toUtf8());
    EXPECT_TRUE(QTest::qWaitFor([&] { return port.pendingSendCount() == 0; }, 5000));
}

TEST_F(CommandPortListener, EmptyTextSendsNothingAndLeavesNoSocket)
{
    port.sendConsoleCommand(QString());
    EXPECT_EQ(port.pendingSendCount(), 0);
    EXPECT_TRUE(receiveNothingMore().isEmpty());
}
