/*
 * Sends chunks of server output through a real router, state machine, load reader and display,
 * with recorders only at the outer edge. Each test calls handleServerOutput and then looks at the
 * recording host's lines, the log and the display. A chunk takes one of three ways here: a status
 * line goes to the display and the header, a chunk such as +quit|now| to the internal commands,
 * and the others to the log and the console.
 */
#include "host/Chromule.h"
#include "host/ProcessLoad.h"
#include "host/ServerOutputRouter.h"
#include "host/ServerStatusView.h"
#include "platform/CircularProgressLabel.h"
#include "tests/host-console/RecordingStateHost.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace vq::host;

namespace {

// Plays both the output host and its console, so console updates land in the same list as the
// other calls and their order can be checked. Clearing consoleAlive makes console() answer null.
class RecordingOutputHost : public ServerOutputHost, public ConsoleScreenUpdates
{
public:
    void runInternalCommand(const QString &chunk) override { events << "internal " + chunk; }
    ConsoleScreenUpdates *console() override { return consoleAlive ? this : nullptr; }
    QString signedInUserId() override { return userId; }
    void sendServerRequest(const QString &request,
                           const QList<QPair<QString, QString>> &parameters) override
    {
        QString line = "request " + request;
        for (const auto &[key, value] : parameters)
            line += " " + key + "=" + value;
        events << line;
    }
    void updateConsole() override { events << "updateConsole"; }
    void updateHeader(const QString &header) override { events << "header " + header; }

    QStringList events;
    bool consoleAlive = true;
    QString userId;
};

QString statusLine(const QStringList &parts)
{
    return QStringLiteral("\x1b]") + parts.join(u'|');
}

class ServerOutputRouterFixture : public ::testing::Test
{
protected:
    // Runs after the members are built, so processLoad is given the folder's path before these
    // files exist in it.
    ServerOutputRouterFixture()
    {
        QDir(m_proc.path()).mkpath("task/1");
        writeFile("task/1/stat", "1 (vq) S 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0\n");
        writeFile("statm", QByteArray::number(9000) + " " + QByteArray::number(residentPages) + " 0 0 0 0 0\n");
    }

    // ASSERT_TRUE needs a function that returns void, which a constructor is not, so the writing
    // is done here. The file closes on return, which puts the content in place before a reading.
    void writeFile(const QString &name, const QByteArray &content)
    {
        QFile file(m_proc.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // With pages of 4096 bytes, 3000 * 4096 = 12288000 bytes, which the shift by 20 rounds down to
    // 11 MB.
    static QString appMemory()
    {
        return QString::number((quint64(residentPages) * quint64(sysconf(_SC_PAGESIZE))) >> 20)
               + " MB";
    }

    static constexpr int residentPages = 3000;
    QTemporaryDir m_proc;
    RecordingOutputHost host;
    vq::test::RecordingStateHost stateHost;
    ServerStatusView view;
    int state = STOPPED;
    // Members are built in the order they are declared, so whatever the state machine and the
    // router are built from has to stand above them.
    ServerStateMachine stateMachine{stateHost, state, &view};
    ProcessLoad processLoad{m_proc.path()};
    Chromule chromule;
    RichText log;
    ServerOutputRouter router{host, stateMachine, processLoad, chromule, log};
};

TEST_F(ServerOutputRouterFixture, StatusLineDrivesTheDisplayAndTheHeaderOnly)
{
    router.handleServerOutput(
        statusLine({"x", "Online 3/20", "Memory 50 MB", "y", "TPS 19.98", "z"}));
    EXPECT_EQ(view.serverStatus_PlayerCount().startLabelText(), "3");
    EXPECT_DOUBLE_EQ(view.serverStatus_PlayerCount().progress(), 3.0 / 20);
    EXPECT_EQ(view.serverStatus_TPS().startLabelText(), "19");
    EXPECT_EQ(host.events, QStringList{"header 50 MB (" + appMemory() + ")"});
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(ServerOutputRouterFixture, OtherChunksGoToInternalCommandsOrTheConsole)
{
    const QString fiveParts = statusLine({"x", "Online 3/20", "Memory 50 MB", "y", "TPS 19.98"});
    router.handleServerOutput(fiveParts);
    router.handleServerOutput("+quit|now|");
    router.handleServerOutput(QStringLiteral("\x1b[31mred\x1b[0m\n"));
    EXPECT_EQ(host.events, QStringList({"updateConsole", "internal +quit|now|", "updateConsole"}));
    // The five-part line is logged whole, while the colour codes around "red" leave the text and
    // become a format. Position fiveParts.size() is the "r" of "red".
    EXPECT_EQ(log.text(), fiveParts + "red\n");
    EXPECT_EQ(log.formatAt(fiveParts.size()).foreground().color().rgb(), qRgb(194, 54, 33));

    host.events.clear();
    // Without a console, plain text is still logged and a status line is still kept out of the
    // log.
    host.consoleAlive = false;
    router.handleServerOutput("more\n");
    router.handleServerOutput(statusLine({"a", "b", "c", "d", "e", "f"}));
    EXPECT_TRUE(host.events.isEmpty());
    EXPECT_TRUE(log.text().endsWith("red\nmore\n"));
}

TEST_F(ServerOutputRouterFixture, PlayerCountIsReportedOnChangeWhileSignedIn)
{
    host.consoleAlive = false;
    const QString noOnlinePart = statusLine({"a", "b", "c", "d", "e", "f"});
    const QString threePlayers = statusLine({"Online 3/20", "b", "c", "d", "e", "f"});
    // This line must not count as reported: the same count of 1, the default without an Online
    // part, is still sent by the first line after sign-in.
    router.handleServerOutput(noOnlinePart); // signed out: nothing
    host.userId = "u42";
    for (const QString &line : {noOnlinePart, noOnlinePart, threePlayers, threePlayers})
        router.handleServerOutput(line);
    EXPECT_EQ(host.events, QStringList({"request noPlayers playerId=u42 _noPlayers=1",
                                        "request noPlayers playerId=u42 _noPlayers=3"}));
    EXPECT_EQ(router.lastReportedPlayerCount(), 3);
}

} // namespace
