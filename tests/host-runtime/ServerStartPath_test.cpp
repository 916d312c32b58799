/*
 * Runs the start path against a recording host and a real launcher, then checks what the host was
 * asked for and what the launched program saw. The fixture puts a set of core files into the
 * documents folder and connects spies to the launcher's exit and output signals before anything
 * starts. The host logs each request as one string in a shared list, so a single list comparison
 * covers both content and order. Runs end asynchronously, so the tests wait on the exit spy before
 * they read output.
 */
#include "host/ServerStartPath.h"

#include "tests/host-runtime/TestCore.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

namespace vq::host {
namespace {

// Records what the start path asks of the central controller, in order.
class RecordingHost : public ServerStartHost
{
public:
    explicit RecordingHost(const test::TestCore &core) : m_core(core) {}

    QString vpnAddress() override { return tunnelAddress; }
    bool hasSignedInUser() override { return signedIn; }
    void showSignInRequired() override { calls << "sign in required"; }
    std::optional<QJsonObject> selectedConfiguration() override { return configuration; }
    void showAlert(const QString &title, const QString &message) override
    {
        calls << "alert " + title + ": " + message;
    }
    void openLanDiscoverySocket() override { calls << "lan socket"; }
    void setHostingFlags(bool internet, bool ipInternet) override
    {
        calls << QStringLiteral("hosting %1 %2").arg(internet).arg(ipInternet);
    }
    void setVQState(int state) override
    {
        // Sampled at the moment of the state change: a check after start() returns could not tell
        // which of the two came first.
        const bool propertiesWritten =
            QFile::exists(m_core.filePath(QStringLiteral("RUN/server.properties")));
        calls << QStringLiteral("state %1%2")
                     .arg(state)
                     .arg(propertiesWritten ? " after properties" : "");
    }
    ServerRunRequest sharedRunValues() override { return m_core.request(); }
    void clearConsoleLog() override { calls << "clear console"; }

    // These defaults meet the preconditions the tests cover, so a test case has to spoil just one
    // of them.
    QString tunnelAddress = QStringLiteral("10.0.0.2");
    bool signedIn = true;
    // The two hosting values differ in type on purpose: the number 1 and the text "1" are expected
    // to give "hosting 1 0", so text does not switch a mode on. The apostrophe in the level name
    // has to survive the way into a PHP string.
    std::optional<QJsonObject> configuration = QJsonDocument::fromJson(
        R"({"_hosting_modes_Internet": 1, "_hosting_modes_Internet_ip": "1",
            "level-name": "It's here", "_config_directory": "Config_9", "motd": "Hi"})").object();
    QStringList calls;

private:
    const test::TestCore &m_core;
};

class ServerStartPathTest : public ::testing::Test
{
protected:
    ServerStartPathTest()
        : core(folders.documentsPath()), host(core), startPath(host, launcher),
          exited(&launcher, &ServerLauncher::serverDidExit),
          output(&launcher, &ServerLauncher::serverOutput)
    {
        // Echoes two launch globals, so the output proves that configuration values reached the
        // script.
        core.setProgram(
            R"(<?php echo $GLOBALS['vesk_world_name'] . '|' . $GLOBALS['vesk_config'];)");
    }

    // Declaration order matters: core needs the folder path, host refers to core, startPath takes
    // host and launcher, and the spies need a living launcher.
    test::ScopedAppFolders folders;
    test::TestCore core;
    RecordingHost host;
    ServerLauncher launcher;
    ServerStartPath startPath;
    QSignalSpy exited;
    QSignalSpy output;
};

TEST_F(ServerStartPathTest, StartsTheRunAfterItsStepsInOrder)
{
    startPath.start();

    EXPECT_EQ(host.calls, QStringList({"lan socket", "hosting 1 0", "state 1 after properties",
                                       "clear console"}));
    ASSERT_TRUE(exited.wait(20000));
    ASSERT_EQ(output.size(), 1);
    // "Config_9" is given as a bare folder name and arrives as a full path below the documents
    // folder.
    EXPECT_EQ(output.at(0).at(0).toString(), "It's here|" + core.documentsPath() + "/Config_9");
}

TEST_F(ServerStartPathTest, UnmetPreconditionsStartNothing)
{
    struct Case
    {
        const char *name;
        void (*arrange)(RecordingHost &);
        QStringList expectedCalls;
    };
    const Case cases[] = {
        {"no tunnel", [](RecordingHost &h) { h.tunnelAddress = QStringLiteral("127.0.0.1"); }, {}},
        {"signed out", [](RecordingHost &h) { h.signedIn = false; }, {"sign in required"}},
        {"no configuration", [](RecordingHost &h) { h.configuration.reset(); },
         {"alert No Config: No configuration is currently selected. Please go to the Settings tab "
          "and select a configuration to use for your server. Then try to start the server "
          "again."}},
    };
    for (const Case &testCase : cases) {
        // A fresh host for each case, so that one spoiled precondition does not carry over into
        // the next.
        RecordingHost caseHost(core);
        testCase.arrange(caseHost);
        ServerStartPath(caseHost, launcher).start();

        EXPECT_EQ(caseHost.calls, testCase.expectedCalls) << testCase.name;
        EXPECT_FALSE(launcher.isRunning()) << testCase.name;
        EXPECT_FALSE(QFile::exists(core.filePath("RUN/server.properties"))) << testCase.name;
    }
}

TEST_F(ServerStartPathTest, TapWhileThePreviousRunIsAliveDoesNothing)
{
    // The program polls every 10 ms for "go" relative to its working directory, so the run stays
    // alive until the test writes "RUN/go".
    core.setProgram("<?php while (!file_exists('go')) usleep(10000);");
    startPath.start();
    ASSERT_TRUE(launcher.isRunning());
    // Drops the first start's calls; whatever is recorded from here on comes from the second one.
    host.calls.clear();

    startPath.start();
    EXPECT_TRUE(host.calls.isEmpty());

    // Lets the program leave its loop, so the run ends before the fixture is torn down.
    core.writeFile("RUN/go", "");
    EXPECT_TRUE(exited.wait(20000));
}

} // namespace
} // namespace vq::host
