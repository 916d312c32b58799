/*
 * Runs a complete sample program under ServerLauncher and talks to it as the app and a player
 * would: commands go to a local UDP port, a game client asks for a reply, and all printed text
 * comes back through the launcher's signal. The fixture packs the program into a temporary
 * documents folder, and runAndStop takes it through one run, from start and readiness to the
 * test's own steps and the stop command. The wait functions keep the event loop going, because
 * without it no output would arrive. Chunks pile up until a test clears them, and every wait
 * searches them from the beginning.
 */
#include "config/PluginsFolder.h"
#include "host/HostedProgramContract.h"
#include "host/RunFiles.h"
#include "host/ServerLauncher.h"
#include "standin/hosted-program/PackedSampleProgram.h"
#include "tests/support/MachineWidePortLock.h"
#include "tests/support/SamplePlayer.h"
#include "tests/support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace vq::host {
namespace {

// The limit for each single wait, not for a whole test.
constexpr int waitMs = 30000;
const QString password = QStringLiteral("sample,password0123456789");

// The sample program packed into a fresh documents folder and run by a launcher, with every
// output chunk kept in order.
class SampleProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_program = standin::PackedSampleProgram::pack(folders.documentsPath(), password,
                                                       /*worldGenerationSeconds=*/1);
        ASSERT_TRUE(m_program);
        // Needs the folder that pack has just filled. The program is packed once for each test,
        // while the properties hold for all of its runs.
        RunFiles::writeServerProperties(
            folders.documentsPath(),
            QJsonDocument::fromJson(
                R"json({"level-name": "Sample (flat)", "server-port": 20000})json")
                .object());
        QObject::connect(&launcher, &ServerLauncher::serverOutput,
                         [this](const QString &chunk) { chunks << chunk; });
        // Lets a wait give up as soon as the run is over instead of using up its whole time.
        QObject::connect(&launcher, &ServerLauncher::serverDidExit, [this] { m_ended = true; });
    }

    // Built anew for every start, so a test changes the permission groups or the configuration
    // folder by setting the member before it calls runAndStop.
    ServerRunRequest request() const
    {
        ServerLaunchGlobals globals;
        globals.worldName = QStringLiteral("Sample (flat)");
        globals.userId = QStringLiteral("owner-id");
        globals.nickname = QStringLiteral("Owner");
        globals.permissionGroups = permissionGroups;
        globals.defaultPermissionGroup = QStringLiteral("0");
        globals.configDirectory = configDirectory;
        return m_program->runRequest(std::move(globals));
    }

    // Runs the event loop until a chunk satisfies the test; answers whether one did before the
    // run ended or the time ran out.
    bool waitForChunk(const std::function<bool(const QString &)> &test)
    {
        const QDeadlineTimer deadline(waitMs);
        // The index lasts through the passes of the loop, so each chunk is tested once per call. A
        // new call begins at 0 again and also finds text printed earlier, so a text that has
        // already been seen satisfies the wait at once.
        for (qsizetype seen = 0;;) {
            for (; seen < chunks.size(); ++seen) {
                if (test(chunks[seen]))
                    return true;
            }
            // Checked after the scan, so chunks that arrived together with the end of the run are
            // still looked at.
            if (m_ended || deadline.hasExpired())
                return false;
            QSignalSpy more(&launcher, &ServerLauncher::serverOutput);
            // Waits in slices of 100 ms, since a run that ends without more output would not wake
            // this spy.
            more.wait(100);
        }
    }

    bool waitForText(const QString &text)
    {
        return waitForChunk([&text](const QString &chunk) { return chunk.contains(text); });
    }

    // A datagram brings no answer here, so callers wait for the text the program prints in
    // response.
    static void sendCommand(const QByteArray &command)
    {
        QUdpSocket socket;
        socket.writeDatagram(command, QHostAddress::LocalHost, contract::commandPort);
    }

    // Runs the program until it is ready, then stops it; answers whether it returned.
    std::optional<bool> runAndStop(const std::function<void()> &whileRunning)
    {
        // Created before the start, so an early end cannot be missed. An empty result means the
        // program did not get ready or did not stop, while false means it ended in some way other
        // than returning.
        QSignalSpy exited(&launcher, &ServerLauncher::serverDidExit);
        // Still true from an earlier run in the same test, which would make the first wait give up
        // too soon.
        m_ended = false;
        if (!launcher.start(request()) || !waitForText(QStringLiteral("Done! The server is"))) {
            ADD_FAILURE() << "not ready: " << chunks.join(QString()).toStdString();
            return std::nullopt;
        }
        whileRunning();
        sendCommand("stop\n");
        if (!exited.wait(waitMs)) {
            ADD_FAILURE() << "not stopped: " << chunks.join(QString()).toStdString();
            return std::nullopt;
        }
        return exited.at(0).at(0).toBool();
    }

    // Each command name in perms has a space on both sides, so two neighbours such as list and say
    // are separated by two spaces.
    QString permissionGroups =
        QStringLiteral(R"({"0":{"name":"Default","perms":" help ","options":""}})");
    ServerLaunchGlobals::Value configDirectory;
    // Declared before the folders and the launcher and therefore destroyed after them, so the lock
    // is held until the launcher has gone.
    test::MachineWidePortLock portLock;
    test::ScopedAppFolders folders;
    ServerLauncher launcher;
    QStringList chunks;

private:
    std::optional<standin::PackedSampleProgram> m_program;
    bool m_ended = false;
};

bool isStatusLine(const QString &chunk)
{
    // Five bars or more give at least six parts. The escape character with the bracket sets these
    // lines apart from coloured log lines, which begin with the escape character and a different
    // bracket.
    return chunk.startsWith(QLatin1String("\x1b]")) && chunk.split(QLatin1Char('|')).size() >= 6;
}

TEST_F(SampleProgramTest, RunsServesTheGameAndStopsOnCommand)
{
    const auto whileRunning = [this] {
        ASSERT_TRUE(waitForChunk(isStatusLine));

        QUdpSocket game;
        // Port 0 lets the system choose a free port, and the program's reply comes back to it.
        ASSERT_TRUE(game.bind(QHostAddress::LocalHost, 0));
        // A datagram of 33 bytes: one leading byte, 8 zero bytes, 16 fixed bytes and 8 more zero
        // bytes. The lengths are given explicitly because a zero byte would otherwise end the
        // text.
        game.writeDatagram(QByteArray("\x01", 1) + QByteArray(8, '\0')
                               + QByteArray::fromHex("00ffff00fefefefefdfdfdfd12345678")
                               + QByteArray(8, '\0'),
                           QHostAddress::LocalHost, contract::gamePort);
        // Blocks without handling the launcher's signals. Output printed meanwhile is delivered
        // during the next waitForChunk.
        ASSERT_TRUE(game.waitForReadyRead(waitMs));
        const QByteArray pong = game.receiveDatagram().data();
        EXPECT_TRUE(pong.startsWith('\x1c'));
        EXPECT_TRUE(pong.contains("MCPE;")) << pong.toStdString();

        sendCommand(R"(+updatePermissions|{"0":{"name":"Builders"}}|)");
        EXPECT_TRUE(waitForText(QStringLiteral("Permission groups now: Builders")));
        sendCommand("ban p9 griefing");
        EXPECT_TRUE(waitForText(QStringLiteral("Banned p9")));
    };

    EXPECT_EQ(runAndStop(whileRunning), true);

    EXPECT_TRUE(chunks.first().contains(QLatin1String("from /src/Server.php")))
        << chunks.first().toStdString();
    // Compares whole chunks, so the command has to arrive as a chunk of its own, not joined to
    // other text.
    EXPECT_TRUE(chunks.contains(QStringLiteral("+lname|Sample (flat)|\n")));
    EXPECT_TRUE(chunks.first().startsWith(QLatin1String("\x1b[36m["))); // coloured log line
    const QString status = *std::find_if(chunks.begin(), chunks.end(), isStatusLine);
    EXPECT_TRUE(status.contains(QLatin1String("Online 0/20"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QLatin1String("TPS")));
    EXPECT_TRUE(status.contains(QLatin1String("Memory")));
    QFile bans(folders.documentsPath() + "/veskBans.cfg");
    ASSERT_TRUE(bans.open(QIODevice::ReadOnly));
    // The command "ban p9 griefing" is stored under the player's name, with name, "Internet" and
    // reason joined by bars.
    EXPECT_EQ(QJsonDocument::fromJson(bans.readAll()).object().value("p9").toString(),
              "p9|Internet|griefing");
}

TEST_F(SampleProgramTest, PlayersMayUseOnlyTheCommandsOfTheirGroupAsTheHostLastSentThem)
{
    // Set before runAndStop, which reads it when it builds the request. Group 0 may only list;
    // group 7 may also say.
    permissionGroups = QStringLiteral(
        R"({"0":{"name":"default","perms":" list ","options":""},)"
        R"("7":{"name":"builders","perms":" list  say ","options":""}})");
    const auto whileRunning = [this] {
        test::SamplePlayer player;
        ASSERT_TRUE(waitForText(QStringLiteral("Connection started from")));
        const QByteArray nickname = player.nickname().toUtf8();

        player.command("say hello");
        ASSERT_TRUE(waitForText(nickname + " was refused /say: not allowed in permission group default"))
            << chunks.join(QString()).toStdString();
        EXPECT_TRUE(player.hears("You do not have permission to use /say.", waitMs));

        // The group is given as "Builders" although its name is "builders", so the case of the
        // letters must not matter.
        sendCommand("sp " + nickname + " Builders");
        ASSERT_TRUE(waitForText(nickname + " now has the permission group builders"));
        player.command("say hello");
        EXPECT_TRUE(waitForText(nickname + " issued server command: /say hello"));

        // Takes say away from group 7 while the player stays in it. The next attempt must be
        // refused by the new rules, without a new connection.
        sendCommand(R"(+updatePermissions|{"0":{"name":"default","perms":" list ","options":""},)"
                    R"("7":{"name":"builders","perms":" list ","options":""}}|)");
        ASSERT_TRUE(waitForText(QStringLiteral("Permission groups now: default, builders")));
        // The words differ in each step because waitForText also finds older output: a second "say
        // hello" would match the line printed before.
        player.command("say again");
        EXPECT_TRUE(waitForText(nickname + " was refused /say: not allowed in permission group builders"));
        player.command("help");
        EXPECT_TRUE(player.hears("Commands: help, list", waitMs)) << "help is forced; say is gone";

        // Group 7 is missing from this list and group 0 now allows say. The command passes only if
        // the player has fallen back to group 0.
        sendCommand(R"(+updatePermissions|{"0":{"name":"default","perms":" say ","options":""}}|)");
        player.command("say back");
        EXPECT_TRUE(waitForText(nickname + " issued server command: /say back"))
            << "a player whose group is gone has the default group";
    };

    EXPECT_EQ(runAndStop(whileRunning), true);
}

TEST_F(SampleProgramTest, SecondRunInTheSameProcessFindsItsWorld)
{
    ASSERT_EQ(runAndStop([] {}), true);
    EXPECT_TRUE(QFile::exists(folders.documentsPath() + "/RUN/worlds/Sample (flat)/terrain.txt"));
    // Without this the ready text of the first run would satisfy the wait of the second, and the
    // first run's message about a new world would fail the check below.
    chunks.clear();

    EXPECT_EQ(runAndStop([] {}), true);
    EXPECT_TRUE(std::none_of(chunks.begin(), chunks.end(), [](const QString &chunk) {
        return chunk.contains(QLatin1String("Generating a new world"));
    }));
}

TEST_F(SampleProgramTest, AConfigurationsFirstStartBringsTheExamplePluginOnce)
{
    // The first run has no configuration folder set, so it shows that the plugin is tied to one.
    ASSERT_EQ(runAndStop([] {}), true);
    EXPECT_EQ(QDir(folders.documentsPath()).entryList({"Config_*"}, QDir::AllEntries), QStringList())
        << "without a configuration folder nothing is installed";

    configDirectory = QStringLiteral("Config_1");
    const QString plugins = folders.documentsPath() + "/Config_1/plugins";
    ASSERT_TRUE(QDir(folders.documentsPath()).mkdir("Config_1"));
    chunks.clear();
    ASSERT_EQ(runAndStop([] {}), true);
    using Type = config::PluginEntry::Type;
    EXPECT_EQ(config::listPluginsFolder(plugins, true),
              QList<config::PluginEntry>({{Type::RootFolder, "Example"}}))
        << "the archive is there but never listed";
    EXPECT_TRUE(QFileInfo(plugins + "/Example.phar").size() > 0);
    // With false as the second argument the listing begins with an entry that leads back up; the
    // root listing above has none.
    EXPECT_EQ(config::listPluginsFolder(plugins + "/Example", false),
              QList<config::PluginEntry>({{Type::Back, ".."}, {Type::TextFile, "config.yml"}}));

    // Removes both the plugin's folder and its archive. If a missing plugin were enough to install
    // it, the third run would bring it back.
    ASSERT_TRUE(QDir(plugins + "/Example").removeRecursively());
    ASSERT_TRUE(QFile::remove(plugins + "/Example.phar"));
    chunks.clear();
    ASSERT_EQ(runAndStop([] {}), true);
    EXPECT_EQ(QDir(plugins).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList())
        << "a plugin the owner deleted stays deleted";
}

} // namespace
} // namespace vq::host
