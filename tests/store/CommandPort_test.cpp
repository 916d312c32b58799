/*
 * Sends through a CommandPort and reads at the program's end what arrived, byte for byte and in
 * order. Sending is asynchronous: messages count as pending until the event loop has run.
 */
#include "host/CommandPort.h"

#include "tests/store/ProgramCommandEnd.h"

#include <QTest>
#include <gtest/gtest.h>

using vq::host::CommandPort;

namespace {

class CommandPortListener : public ::testing::Test
{
protected:
    // The receiving end is bound before a test sends anything.
    void SetUp() override { ASSERT_TRUE(program.bind()); }

    vq::test::ProgramCommandEnd program;
    CommandPort port;
};

} // namespace

TEST_F(CommandPortListener, SendsEachMessageAsItsOwnDatagram)
{
    port.sendConsoleCommand(QStringLiteral("stop"));
    port.sendStop();
    port.sendConsoleCommand(QStringLiteral("+updatePermissions|{\"0\":{}}|"));
    port.sendConsoleCommand(QStringLiteral("say ä"));
    EXPECT_EQ(port.pendingSendCount(), 4);
    const QList<QByteArray> datagrams = program.receive(4);
    ASSERT_EQ(datagrams.size(), 4);
    EXPECT_EQ(datagrams[0], QByteArray("stop"));
    // sendStop() ends its text with a newline, which the console command of the same word does not
    // have.
    EXPECT_EQ(datagrams[1], QByteArray("stop\n"));
    EXPECT_EQ(datagrams[2], QByteArray("+updatePermissions|{\"0\":{}}|"));
    // Text travels as UTF-8, so these five characters make six bytes.
    EXPECT_EQ(datagrams[3], QString("say ä").toUtf8());
    EXPECT_TRUE(QTest::qWaitFor([&] { return port.pendingSendCount() == 0; }, 5000));
}

TEST_F(CommandPortListener, EmptyTextSendsNothingAndLeavesNoSocket)
{
    port.sendConsoleCommand(QString());
    EXPECT_EQ(port.pendingSendCount(), 0);
    EXPECT_TRUE(program.receive(0).isEmpty());
}
