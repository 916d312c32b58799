#include "host/Chromule.h"
#include "host/CommandPort.h"
#include "host/ConsoleViewController.h"
#include "host/ProcessLoad.h"
#include "host/RunFiles.h"
#include "host/ServerLauncher.h"
#include "host/ServerOutputRouter.h"
#include "host/ServerStateMachine.h"
#include "platform/MainWindow.h"
#include "platform/NavigationStack.h"
#include "platform/TabBarController.h"
#include "standin/hosted-program/CorePacker.h"
#include "tests/support/MachineWidePortLock.h"
#include "tests/support/TestEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

using namespace vq::host;

namespace {

// An upper limit, not a delay: a wait ends as soon as its condition holds.
constexpr int waitMs = 60000;
// Goes into both the pack options and the run request, so the data file is opened with the
// password it was packed with.
const QString password = QStringLiteral("sample,password0123456789");

// The central controller's part in a run, wired as the app wires it: launcher output through
// the router, the end of the run into the state machine, the stop and the console commands
// through the command port.
class ServerHostFixture : public ::testing::Test, public ServerStateHost, public ServerOutputHost
{
protected:
    // Order matters here: the state machine holds a reference to the status view, and the router
    // one to the state machine, so they are built in that order. A failed ASSERT skips the test
    // body, but TearDown still runs.
    void SetUp() override
    {
        app.serverStatusView = new ServerStatusView;
        app.ANSIHelper = std::make_unique<Chromule>();
        m_stateMachine = std::make_unique<ServerStateMachine>(*this, *app.serverStatusView);
        m_router = std::make_unique<ServerOutputRouter>(*this, *m_stateMachine, m_processLoad,
                                                        *app.ANSIHelper, app.consoleText);
        // Both lambdas reach the router and state machine through this. Those members are
        // destroyed before m_launcher, so a run must have ended by the time the fixture goes away.
        QObject::connect(&m_launcher, &ServerLauncher::serverOutput,
                         [this](const QString &chunk) { m_router->handleServerOutput(chunk); });
        // The end of a run gives STOPPED whatever its cause; the state machine tells a wanted stop
        // from a crash by what came before.
        QObject::connect(&m_launcher, &ServerLauncher::serverDidExit,
                         [this] { m_stateMachine->setVQState(STOPPED); });

        auto console = std::make_unique<ConsoleViewController>(
            app, refToConsole, [this](const QString &command) {
                m_commandPort.sendConsoleCommand(command);
            });
        std::vector<std::unique_ptr<vq::platform::Screen>> tabs;
        tabs.push_back(std::make_unique<vq::platform::NavigationStack>(std::move(console)));
        auto root = std::make_unique<vq::platform::TabBarController>();
        root->setScreens(std::move(tabs));
        m_window = std::make_unique<vq::platform::MainWindow>(std::move(root));
        m_window->show();
        // The helpers below dereference refToConsole without a check, so no test may begin while
        // it is null.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !refToConsole.isNull(); }, 5000));
    }

    void TearDown() override
    {
        // A test that fails halfway leaves its program running. EXPECT, unlike ASSERT, lets the
        // cleanup below go on even if the program does not end in time.
        if (m_launcher.isRunning()) {
            m_commandPort.sendStop();
            EXPECT_TRUE(QTest::qWaitFor([this] { return !m_launcher.isRunning(); }, waitMs));
        }
        // The window owns the console screen, which uses app, so it goes before anything of app is
        // deleted.
        m_window.reset();
        delete app.serverStatusView;
    }

    // The start path's part: core files, run files, STARTING, then the run.
    void startServer(double worldGenerationSeconds)
    {
        // The digests come from the files packed just now, so the request expects exactly those
        // files. An ASSERT that fails in here leaves this helper, not the calling test; the test
        // then fails at its next wait.
        vq::standin::CorePackOptions options;
        options.dataFilePassword = password;
        options.worldGenerationSeconds = worldGenerationSeconds;
        const auto digests = vq::standin::packCoreFiles(m_folders.documentsPath(), options);
        ASSERT_TRUE(digests);
        RunFiles::writeServerProperties(
            m_folders.documentsPath(),
            QJsonDocument::fromJson(R"json({"level-name": "Console (flat)"})json").object());
        ServerRunRequest request;
        request.documentsPath = m_folders.documentsPath();
        request.expectedProgramDigest = digests->program;
        request.expectedSettingsDigest = digests->settings;
        request.dataFilePassword = password;
        request.globals.documentsPath = m_folders.documentsPath();
        request.globals.worldName = QStringLiteral("Console (flat)");
        // Set before the launch, so that the first output and even an immediate exit are handled
        // from STARTING.
        m_stateMachine->setVQState(STARTING);
        ASSERT_TRUE(m_launcher.start(request));
    }

    // Waits for the state; a run that ends before it stops the wait.
    bool waitForState(int state)
    {
        // Waiting for RUNNING while the program dies ends at STOPPED and returns false, without
        // using up the full minute. The state is compared again afterwards because either
        // condition may have ended the wait.
        QTest::qWaitFor([&] {
            return m_stateMachine->VQState() == state
                   || (state != STOPPED && m_stateMachine->VQState() == STOPPED);
        }, waitMs);
        return m_stateMachine->VQState() == state;
    }

    bool waitForLog(const QString &text)
    {
        // Searches the whole log, so text that is already there satisfies it at once.
        return QTest::qWaitFor([&] { return app.consoleText.text().contains(text); }, waitMs);
    }

    void typeCommand(const QString &command)
    {
        // Takes the user's path: Return in the text field makes the controller apply its slash and
        // plus rules, then call the command port.
        refToConsole->commandTextField()->setText(command);
        QTest::keyClick(refToConsole->commandTextField(), Qt::Key_Return);
    }

    // ServerStateHost
    void showAlert(const QString &title, const QString &) override { alerts << title; }
    void showProgressAlert(const QString &title, int) override { progressTitles << title; }
    void dismissProgressAlert() override {}
    void serverStarting() override { m_router->resetLastReportedPlayerCount(); }
    void worldStart() override {}
    void worldEnd() override {}
    void startServer() override {}
    void askToStopServer() override {}
    // The state machine is given no command port, so a confirmed stop reaches the program through
    // this callback.
    void sendStop() override { m_commandPort.sendStop(); }

    // ServerOutputHost
    void runInternalCommand(const QString &chunk) override { internalCommands << chunk; }
    // Null until the screen has registered itself, and again once the window is destroyed.
    ConsoleScreenUpdates *console() override { return refToConsole.data(); }
    QString signedInUserId() override { return {}; }
    void sendServerRequest(const QString &, const QList<QPair<QString, QString>> &) override {}

    // Declared first and so released last, after the launcher that it covers. Likewise m_folders
    // exists before app and outlives it.
    vq::test::MachineWidePortLock m_portLock;
    vq::test::ScopedAppFolders m_folders;
    vq::app::AppDelegate app;
    QPointer<ConsoleViewController> refToConsole;
    QStringList alerts;
    QStringList progressTitles;
    QStringList internalCommands;
    ProcessLoad m_processLoad;
    CommandPort m_commandPort;
    ServerLauncher m_launcher;
    std::unique_ptr<ServerStateMachine> m_stateMachine;
    std::unique_ptr<ServerOutputRouter> m_router;
    std::unique_ptr<vq::platform::MainWindow> m_window;
};

TEST_F(ServerHostFixture, StatusLinesRunTheServerUpAndStopServerStopsIt)
{
    // Generating the world keeps the app busy long enough for both load runs.
    startServer(16);
    ASSERT_TRUE(waitForState(GENERATING)) << app.consoleText.text().toStdString();
    ASSERT_TRUE(waitForState(RUNNING)) << app.consoleText.text().toStdString();
    // Compares whole lists, so a title shown twice or out of order fails too.
    EXPECT_EQ(progressTitles, QStringList({"Starting Server", "Generating Terrain"}));
    EXPECT_EQ(alerts, QStringList{"Server Started!"});
    // The chunk is recorded unchanged, with its final line feed, and must match as a whole
    // element.
    EXPECT_TRUE(internalCommands.contains("+lname|Console (flat)|\n"));

    // Coloured lines, without their escape sequences, and no status lines.
    const QString &log = app.consoleText.text();
    // indexOf gives -1 for missing text, which must not reach formatAt.
    const qsizetype line = log.indexOf(QLatin1String("[Server thread/NOTICE]"));
    ASSERT_GE(line, 0);
    EXPECT_EQ(app.consoleText.formatAt(line).foreground().color().rgb(), qRgb(51, 187, 200));
    EXPECT_FALSE(log.contains(QChar(0x1b)));
    EXPECT_FALSE(log.contains(QLatin1String("Online 0/20")));

    // The slash is dropped before sending, so the echo reads "> help".
    typeCommand("/help");
    ASSERT_TRUE(waitForLog("Commands: help, list"));
    EXPECT_TRUE(app.consoleText.text().contains("> help\n"));
    // The view follows the log at its own refreshes, so it may show the answer later than the log
    // has it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return refToConsole->consoleTextView()->shownText().contains("Commands: help"); },
        waitMs));

    // Tells the state machine that the stop is wanted; without this call the same exit counts as a
    // crash, as the next test shows.
    m_stateMachine->stopConfirmed();
    ASSERT_TRUE(waitForState(STOPPED));
    EXPECT_EQ(alerts.last(), "Server Stopped!");
}

TEST_F(ServerHostFixture, StopTypedInTheConsoleIsACrash)
{
    // With no generation time the run is over before "Server Started!" is shown, which is why the
    // crash alert is expected alone.
    startServer(0);
    ASSERT_TRUE(waitForLog("Done! The server is running"));
    typeCommand("stop");
    ASSERT_TRUE(waitForState(STOPPED));
    EXPECT_EQ(alerts, QStringList{"Server Crashed!"});
    EXPECT_TRUE(app.consoleText.text().contains("Stopping the server..."));
}

} // namespace
