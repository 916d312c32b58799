/*
 * Runs the sample hosted program through the central controller the way an owner does: by tapping
 * the status display, pressing alert buttons, typing in the console and using the permission and
 * world screens. A test may change the settings values first; launch() then reads them, packs the
 * core files and brings the app to STOPPED. Sign-in and a selected configuration must follow
 * before a tap can start the program. From there the run shows in m_app.VQState, the console text
 * and the alerts, which the wait helpers poll while the event loop turns. Destroying the window
 * takes the controller down and ends a run still going.
 */
#include "app/AppDelegate.h"
#include "app/MainStoryboard.h"
#include "app/NetworkAlerts.h"
#include "app/ServerControl.h"
#include "app/tabViewController.h"
#include "config/LevelChoice.h"
#include "config/WorldChoice.h"
#include "config/PermissionsViewController.h"
#include "config/addPermissionGroupViewController.h"
#include "host/ConsoleViewController.h"
#include "host/HostedProgramContract.h"
#include "host/ServerStateMachine.h"
#include "host/ServerStatusView.h"
#include "platform/AlertPresenter.h"
#include "platform/FileTree.h"
#include "platform/Keychain.h"
#include "platform/MainWindow.h"
#include "platform/NavigationStack.h"
#include "platform/NetworkInterfaces.h"
#include "standin/account-service/AccountService.h"
#include "standin/hosted-program/CorePacker.h"
#include "standin/relay-server/RelayAccountHandlers.h"
#include "standin/relay-server/StandInRelay.h"
#include "standin/tls/TestCertificates.h"
#include "standin/world-catalogue/BuiltSampleWorlds.h"
#include "store/ServerConfiguration.h"
#include "standin/settings/MakerSettingsWriter.h"
#include "tests/support/MachineWidePortLock.h"
#include "tests/support/SamplePlayer.h"
#include "tests/support/TestEnvironment.h"
#include "worlds/CreatedWorldMenu.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTest>
#include <QUdpSocket>
#include <functional>
#include <gtest/gtest.h>

using namespace vq;
using namespace vq::host;
using platform::Alert;
using platform::AlertPresenter;

namespace {

// An upper limit only: a wait returns as soon as its condition holds.
constexpr int waitMs = 60000;

// The maker's account server with its relay on loopback, as the local run starts them: serves
// the settings' account API over HTTPS and changes their apiHost to the port it took. A listed
// server gets a relay port of its own, so the relay's fixed ports are left to a local run.
class MakerServers
{
public:
    // Changes the caller's settings values, so it has to be built before launch() reads them. The
    // relay takes its own settings from the values as they were before apiHost is replaced.
    explicit MakerServers(QHash<QString, QString> &settingsValues)
        : m_accounts({settingsValues.value(QStringLiteral("apiPathToken")),
                      settingsValues.value(QStringLiteral("apiSigningSalt"))}),
          m_relay(standin::RelayServerSettings::of(platform::MakerSettings::fromValues(settingsValues)))
    {
        const auto certificates = standin::TestCertificates::generate();
        const quint16 port = m_accounts.listenTls(QSslCertificate(certificates.serverCertificate),
                                                  QSslKey(certificates.serverKey, QSsl::Ec));
        settingsValues.insert(QStringLiteral("apiHost"), QStringLiteral("127.0.0.1:%1").arg(port));
        standin::addRelayHandlers(m_accounts, m_relay);
        // The steps run in this order and stop at the first failure: without a port, no CA
        // certificate is written and the relay does not listen.
        m_ready = port != 0
                  && certificates.writeCaCertificateTo(
                      settingsValues.value(QStringLiteral("apiCaCertificateFile")))
                  && m_relay.listenControlPorts(0, 0);
    }

    bool isReady() const { return m_ready; }
    const standin::StandInRelay &relay() const { return m_relay; }

private:
    standin::AccountService m_accounts;
    standin::StandInRelay m_relay;
    bool m_ready = false;
};

// The app as the owner has it after start-up: the central controller in its window, the
// console tab registered, the sample program's core files in the documents folder.
class ServerThroughController : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here leaves out the test body, but GoogleTest still calls TearDown, which
        // therefore has to cope with a fixture that was never launched.
        if (!platform::firstIPv4Interface(QString()))
            GTEST_SKIP() << "no outward interface stands for the VPN tunnel";
        m_values = standin::MakerSettingsWriter::freshValues(m_folders.documentsPath());
    }

    void TearDown() override
    {
        // The pointer is null if launch() was not reached or the test has already destroyed the
        // window. Otherwise a test that broke off early may have left the program running, and it
        // is stopped before the window goes.
        if (m_controller && m_controller->serverControl().isServerRunning()) {
            m_controller->sendStop();
            EXPECT_TRUE(QTest::qWaitFor(
                [this] { return !m_controller->serverControl().isServerRunning(); }, waitMs));
        }
        // Alerts are cleared last, so that those raised while the window closes do not reach the
        // next test.
        m_window.reset();
        dismissAlerts();
    }

    // Start-up through to STOPPED with the given settings; the console tab comes on screen.
    // With `coreVersion`, the core information of the sample program is packed and loaded too.
    void launch(double worldGenerationSeconds = 0, std::optional<QString> coreVersion = std::nullopt)
    {
        // Settings are fixed at this point; later changes to m_values have no effect until the
        // next launch. A test may launch again after it has reset m_window.
        m_settings = platform::MakerSettings::fromValues(m_values);
        app::registerMainStoryboard(m_app.mainStoryboard, m_app);
        auto root = std::make_unique<app::tabViewController>(m_app, m_settings, nullptr);
        m_controller = root.get();
        m_controller->setSignInKeychain(m_keychain);
        m_window = std::make_unique<platform::MainWindow>(std::move(root));
        m_window->show();
        // Without a VPN manager the view's load asks for access; start-up takes that alert down.
        ASSERT_TRUE(waitForAlert(QStringLiteral("Access to the Vesk Network")));

        standin::CorePackOptions options;
        options.dataFilePassword = m_settings.dataFilePassword();
        options.worldGenerationSeconds = worldGenerationSeconds;
        options.coreVersion = coreVersion;
        // The files have to be in the documents folder before appStartup() runs, and their digests
        // are needed after it.
        const auto digests = standin::packCoreFiles(m_folders.documentsPath(), options);
        ASSERT_TRUE(digests);

        m_controller->appStartup();
        dismissAlerts();
        // The core information names the digests of the files just packed.
        m_app.vqSSH = digests->program;
        m_app.yamlSSH = digests->settings;
        // The console tab is the last screen. Selecting it is what brings the console into being,
        // and with it the refToConsole that typeCommand() uses.
        m_controller->setSelectedIndex(int(m_controller->screens().size()) - 1);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_app.refToConsole.isNull(); }, 5000));
    }

    void signIn() { m_app.localPlayer = platform::SignInUser{ownerId, {}, {}, {}}; }
    // The selected record holds just the keys a run needs here; internetHosting sets the mode
    // under which the server is listed with the relay.
    void selectConfiguration(bool internetHosting = false)
    {
        m_app.selectedConfig = std::make_shared<store::ServerConfiguration>(QJsonObject{
            {"level-name", "Through the controller (Default)"},
            {"_config_directory", "Config_1"},
            {"_hosting_modes_Internet", internetHosting ? 1 : 0}});
    }

    // Sends a real mouse click to the display the app currently refers to, so the tap takes the
    // owner's path to the server control.
    void tapStatusDisplay()
    {
        ASSERT_TRUE(m_app.serverStatusView);
        QTest::mouseClick(m_app.serverStatusView, Qt::LeftButton);
    }

    static void dismissAlerts()
    {
        for (Alert *alert : AlertPresenter::instance().visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
    }

    static bool waitForAlert(const QString &title)
    {
        return QTest::qWaitFor([&] { return AlertPresenter::instance().findAlert(title); },
                               waitMs);
    }

    // Waits for the state; a run that ends first stops the wait.
    bool waitForState(int state)
    {
        // Waiting for RUNNING while the program dies ends as soon as the state is STOPPED, and the
        // last comparison turns that into false instead of using up the full minute. The run must
        // have left STOPPED before the call, or the wait for another state fails at once.
        return QTest::qWaitFor([&] {
            return m_app.VQState == state || (state != STOPPED && m_app.VQState == STOPPED);
        }, waitMs) && m_app.VQState == state;
    }

    // Searches the whole console text, so a line already there satisfies it immediately. To wait
    // for a repeated line, count its occurrences instead.
    bool waitForLog(const QString &text)
    {
        return QTest::qWaitFor([&] { return m_app.consoleText.text().contains(text); }, waitMs);
    }

    // A signed-in owner with a selected configuration taps the status display.
    void startServer(double worldGenerationSeconds)
    {
        launch(worldGenerationSeconds);
        signIn();
        selectConfiguration();
        tapStatusDisplay();
    }

    // Replaces whatever is in the field and sends it with the Return key, so it needs the console
    // that launch() brought up.
    void typeCommand(const QString &command)
    {
        m_app.refToConsole->commandTextField()->setText(command);
        QTest::keyClick(m_app.refToConsole->commandTextField(), Qt::Key_Return);
    }

    // The signed-in owner's id, under which the relay lists the server.
    static inline const QString ownerId = QStringLiteral("1042");

    // Declared first and so destroyed last: the lock is held until the window, and any program
    // under it, is gone.
    test::MachineWidePortLock m_portLock;
    test::ScopedAppFolders m_folders;
    // The raw settings, open to change by a test until launch() turns them into m_settings.
    QHash<QString, QString> m_values;
    platform::MakerSettings m_settings;
    platform::Keychain m_keychain{platform::Keychain::Storage::MemoryOnly};
    app::AppDelegate m_app;
    QPointer<app::tabViewController> m_controller; // the window owns it
    std::unique_ptr<platform::MainWindow> m_window;
};

TEST_F(ServerThroughController, TapRunsTheServerUpAndStopServerStopsIt)
{
    // Generating the world keeps the app busy long enough for the load to step the states.
    startServer(16);
    EXPECT_EQ(m_app.VQState, STARTING);
    // The pointer is kept through the start, so the later title check proves that this same alert
    // changes its title rather than a second one appearing.
    QPointer<Alert> progress = AlertPresenter::instance().findAlert("Starting Server");
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->message(), "Please wait...");
    EXPECT_TRUE(progress->buttonTitles().isEmpty());
    ASSERT_TRUE(waitForState(GENERATING)) << m_app.consoleText.text().toStdString();
    EXPECT_EQ(progress->title(), "Generating Terrain") << "the one progress alert is retitled";
    ASSERT_TRUE(waitForState(RUNNING)) << m_app.consoleText.text().toStdString();
    // Either is right: the alert may have been deleted already or merely dismissed.
    EXPECT_TRUE(progress.isNull() || progress->isDismissed());
    ASSERT_TRUE(waitForAlert("Server Started!"));
    dismissAlerts();

    // Coloured output in the console; a typed command reaches the program.
    const QString &log = m_app.consoleText.text();
    const qsizetype line = log.indexOf(QLatin1String("[Server thread/NOTICE]"));
    ASSERT_GE(line, 0);
    // The format is read at the first character of the line: its colour is kept as formatting,
    // while the escape character that introduces colour codes must not be in the text.
    EXPECT_EQ(m_app.consoleText.formatAt(line).foreground().color().rgb(), qRgb(51, 187, 200));
    EXPECT_FALSE(log.contains(QChar(0x1b)));
    EXPECT_FALSE(log.contains(QLatin1String("Online 0/20"))) << "status lines stay out";
    // The console drops the leading slash, so "/help" is echoed as "> help".
    typeCommand("/help");
    ASSERT_TRUE(waitForLog("Commands: help, list"));
    EXPECT_TRUE(m_app.consoleText.text().contains("> help\n"));
    // The view on screen may lag behind the stored console text, so it gets a wait of its own.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return m_app.refToConsole->consoleTextView()->shownText().contains("Commands: help");
        },
        waitMs));

    tapStatusDisplay();
    Alert *question = AlertPresenter::instance().findAlert("Stop Server?");
    ASSERT_TRUE(question);
    EXPECT_EQ(question->tag(), 5);
    // Button 1 confirms the stop. The state turns to STOPPING within the click, before the program
    // has ended.
    question->clickButton(1);
    EXPECT_EQ(m_app.VQState, STOPPING);
    ASSERT_TRUE(waitForState(STOPPED));
    EXPECT_TRUE(waitForAlert("Server Stopped!"));
    EXPECT_EQ(m_app.serverStatusView->serverStatus_Label().text(), "STOPPED");
}

TEST_F(ServerThroughController, ASecondStartUpLeavesTheTabOnShowItsStatusDisplay)
{
    launch();
    // A guarded pointer, so the test can see whether the old display has been deleted.
    const QPointer<ServerStatusView> first = m_app.serverStatusView;
    ASSERT_TRUE(first && first->isVisible());

    m_controller->appStartup(); // as after a reconnect's confirmation
    dismissAlerts();
    // Deletions put off with deleteLater() are carried out here; without this, a display already
    // doomed would still look alive in the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(first) << "the tab on show keeps its display";
    EXPECT_TRUE(first->isVisible());
    EXPECT_NE(m_app.serverStatusView, first);
    // Only the state is set, no program runs. It is enough to make a tap ask about stopping
    // instead of starting a server.
    m_app.VQState = 3;
    QTest::mouseClick(first, Qt::LeftButton);
    ASSERT_TRUE(waitForAlert(QStringLiteral("Stop Server?"))) << "a tap on it still reaches the server";
    dismissAlerts();
    m_app.VQState = 0;

    // Leaving the console tab and coming back is what swaps the old display for the new one.
    m_controller->setSelectedIndex(0);
    m_controller->setSelectedIndex(int(m_controller->screens().size()) - 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_app.serverStatusView->isVisible()) << "coming on screen takes the new display";
    EXPECT_FALSE(first) << "the old one goes with its place in the bar";
}

TEST_F(ServerThroughController, AnIdleProgramRunsAndItsServerIsListedWithTheRelay)
{
    // Comes before launch(), so that the app reads the apiHost of this server.
    MakerServers makerServers(m_values);
    ASSERT_TRUE(makerServers.isReady());
    launch();
    signIn();
    selectConfiguration(true);
    tapStatusDisplay();
    ASSERT_TRUE(waitForLog("Done! The server is running"));

    // Nothing but calm status lines from here: they step the states all the same.
    ASSERT_TRUE(waitForState(GENERATING)) << m_app.consoleText.text().toStdString();
    ASSERT_TRUE(waitForState(RUNNING)) << m_app.consoleText.text().toStdString();
    EXPECT_TRUE(waitForAlert("Server Started!"));
    const standin::StandInRelay &relay = makerServers.relay();
    // The server is not listed at first, so the pointer is checked on each poll before its
    // keep-alives are counted.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return relay.server(ownerId) && relay.server(ownerId)->keepAlives() > 0; },
        waitMs))
        << "the running server is listed and its relay kept alive";
}

TEST_F(ServerThroughController, StopTypedInTheConsoleIsACrash)
{
    startServer(0);
    ASSERT_TRUE(waitForLog("Done! The server is running"));
    // The word goes to the program as an ordinary command. The controller did not ask for this
    // stop, so it reports the end of the run as a crash.
    typeCommand("stop");
    ASSERT_TRUE(waitForState(STOPPED));
    EXPECT_TRUE(waitForAlert("Server Crashed!"));
    EXPECT_FALSE(AlertPresenter::instance().findAlert("Server Stopped!"));
    EXPECT_TRUE(m_app.consoleText.text().contains("Stopping the server..."));
}

// Each case opens the stop question during a run, lets something happen, and then answers it. An
// answer that comes too late must leave the state at STOPPED, not move it to STOPPING with no
// program left to end.
TEST_F(ServerThroughController, StopServerAnsweredAfterTheRunEndedLeavesTheServerStartable)
{
    struct Case
    {
        const char *name;
        std::function<void()> whileAsked; // what happens while the question is open
        int answeredState;                // the state right after "STOP SERVER"
    };
    const Case cases[] = {
        {"the run still alive", [] {}, STOPPING},
        {"the program ended",
         [this] {
             typeCommand("stop");
             ASSERT_TRUE(waitForState(STOPPED));
         },
         STOPPED},
        {"start-up ran again after a network alert stopped the run",
         [this] {
             m_controller->showVPNAlert(app::networkAlert::disconnected, QString());
             ASSERT_TRUE(waitForState(STOPPED));
             m_controller->appStartup();
         },
         STOPPED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startServer(0);
        ASSERT_TRUE(waitForLog("Done! The server is running"));
        tapStatusDisplay();
        QPointer<Alert> question = AlertPresenter::instance().findAlert("Stop Server?");
        ASSERT_TRUE(question);
        // A failed ASSERT inside the case's function returns only from that function; the checks
        // after it still run.
        c.whileAsked();
        // The question has to outlive the end of the run, or there would be no late answer to
        // test.
        ASSERT_TRUE(question);

        question->clickButton(1);
        EXPECT_EQ(m_app.VQState, c.answeredState);
        if (c.answeredState == STOPPING) {
            ASSERT_TRUE(waitForState(STOPPED));
            EXPECT_TRUE(waitForAlert("Server Stopped!"));
        }
        dismissAlerts();
        // A fresh start shows that the late answer left nothing behind: the state goes to STARTING
        // and no stop question appears.
        m_controller->serverControlClick();
        EXPECT_EQ(m_app.VQState, STARTING) << "the next tap starts a run";
        EXPECT_FALSE(AlertPresenter::instance().findAlert("Stop Server?"));

        // The new run is fully up before the window is destroyed, which stops it, so the next case
        // launches from a clean state.
        ASSERT_TRUE(waitForLog("Done! The server is running"));
        m_window.reset();
        dismissAlerts();
    }
}

TEST_F(ServerThroughController, QuittingWhileTheProgramRunsStopsItBeforeTheAppIsGone)
{
    startServer(0);
    ASSERT_TRUE(waitForLog("Done! The server is running"));

    m_window.reset(); // the app quits: the window takes the central controller with it
    // The program has ended and its runtime has let go of the command port.
    QUdpSocket commandPort;
    // With DontShareAddress the bind fails while another socket holds the port, so success shows
    // that the program's runtime has released it.
    EXPECT_TRUE(commandPort.bind(QHostAddress::LocalHost, contract::commandPort,
                                 QAbstractSocket::DontShareAddress));
}

TEST_F(ServerThroughController, StartIsRefusedWithoutTunnelSignInOrConfiguration)
{
    struct Case
    {
        const char *name;
        bool tunnel;
        bool signedIn;
        bool configured;
        const char *alert; // none: the tap does nothing visible
    };
    // Each row takes away one of the three conditions and keeps the other two, so the outcome can
    // be put down to that one.
    const Case cases[] = {
        {"no tunnel", false, true, true, nullptr},
        {"signed out", true, false, true, "Sign In required."},
        {"no configuration", true, true, false, "No Config"},
    };
    // Each case starts from this copy; otherwise the interface name set for "no tunnel" would
    // carry over into the next ones.
    const QHash<QString, QString> values = m_values;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_values = values;
        if (!c.tunnel)
            m_values.insert(QStringLiteral("vpnInterfaceName"), QStringLiteral("no-such-tunnel"));
        // m_app outlives the window of each case, so the sign-in and configuration of the case
        // before have to be removed.
        m_app.localPlayer.reset();
        m_app.selectedConfig.reset();
        launch();
        if (c.signedIn)
            signIn();
        if (c.configured)
            selectConfiguration();

        tapStatusDisplay();
        // Gives queued work a chance to run, so that a late alert or start would show up in the
        // checks below.
        QCoreApplication::processEvents();
        EXPECT_EQ(m_app.VQState, STOPPED);
        EXPECT_FALSE(m_controller->serverControl().isServerRunning());
        const QList<Alert *> shown = AlertPresenter::instance().visibleAlerts();
        if (c.alert) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown.first()->title(), QString::fromLatin1(c.alert));
        } else {
            EXPECT_TRUE(shown.isEmpty());
        }
        m_window.reset();
        dismissAlerts();
    }
}

} // namespace

namespace {

// The row of a command in the sample program's catalogue.
qsizetype commandRow(const QJsonArray &catalogue, const QString &command)
{
    // Gives the row for the command's switch in the group editor as well, and -1 for a command
    // that is not in the catalogue.
    for (qsizetype row = 0; row < catalogue.size(); ++row) {
        if (catalogue.at(row).toObject().value("cmd").toString() == command)
            return row;
    }
    return -1;
}

} // namespace

TEST_F(ServerThroughController, AGroupEditedWhileTheServerRunsReachesItOnceAtDoneAndItsPlayersLoseTheCommand)
{
    // With a core version, the core information is packed and loaded too; it fills the command
    // catalogue from which the rows are looked up.
    launch(0, QStringLiteral("1"));
    signIn();
    selectConfiguration();

    // The permissions tab: a new group "builders" that may use /say.
    const QList<platform::Screen *> tabs = m_controller->screens();
    // Finds the tab by the screen on top of its navigation stack, so the test does not depend on
    // the order of the tabs.
    const auto permissionsTab = std::find_if(tabs.begin(), tabs.end(), [](platform::Screen *tab) {
        auto *stack = qobject_cast<platform::NavigationStack *>(tab);
        return stack && qobject_cast<config::PermissionsViewController *>(stack->topScreen());
    });
    ASSERT_NE(permissionsTab, tabs.end());
    m_controller->setSelectedIndex(int(permissionsTab - tabs.begin()));
    ASSERT_TRUE(m_app.refToPermissions);
    m_app.refToPermissions->newConfigClick();
    Alert *prompt = AlertPresenter::instance().findAlert("New Permission Group");
    ASSERT_TRUE(prompt);
    prompt->typeText("Builders");
    prompt->clickButton(1);
    QPointer<config::addPermissionGroupViewController> editor = m_app.refToaddPermissionGroup;
    ASSERT_TRUE(editor);
    using Section = config::addPermissionGroupViewController::Section;
    const qsizetype sayRow = commandRow(m_app.cmdsTextArray, "say");
    ASSERT_GE(sayRow, 0);
    // Two commands are switched on. Taking /say away later leaves one, which the subtitle at the
    // end shows as "1 command allowed."
    for (const char *command : {"list", "say"})
        editor->switchAt(Section::CommandsSection, commandRow(m_app.cmdsTextArray, command))->click();
    editor->doneClick();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_app.refToPermissions.isNull(); }, 5000));

    tapStatusDisplay();
    ASSERT_TRUE(waitForLog("Done! The server is running"));
    // The name was typed as "Builders" but reaches the program in lower case, next to the default
    // group.
    ASSERT_TRUE(waitForLog("permission groups: default, builders"));
    test::SamplePlayer player;
    const QString nickname = player.nickname();
    // The player has to be connected before the next command can put it into the group.
    ASSERT_TRUE(waitForLog("Connection started from"));
    m_controller->sendConsoleCommand("sp " + nickname + " builders");
    ASSERT_TRUE(waitForLog(nickname + " now has the permission group builders"));
    // This first /say goes through, so the refusal later on can only come from the edit in
    // between.
    player.command("say hello");
    ASSERT_TRUE(waitForLog(nickname + " issued server command: /say hello"));

    // While it runs, the owner takes /say from the group.
    const auto updatesReceived = [this] {
        // Counts the lines instead of looking for one, because an earlier update would satisfy a
        // plain search.
        return m_app.consoleText.text().count(QLatin1String("Host message +updatePermissions"));
    };
    const qsizetype updatesBefore = updatesReceived();
    ASSERT_TRUE(m_app.refToPermissions);
    // Row 1 is "builders", after the default group in row 0; the title of the menu confirms it.
    m_app.refToPermissions->editHostingCellClick(1);
    Alert *menu = AlertPresenter::instance().findAlert("builders");
    ASSERT_TRUE(menu);
    menu->clickButton(1);
    editor = m_app.refToaddPermissionGroup;
    ASSERT_TRUE(editor);
    QCheckBox *say = editor->switchAt(Section::CommandsSection, sayRow);
    // The switch was saved as on, so the click that follows turns it off.
    ASSERT_TRUE(say->isChecked());
    say->click();
    editor->doneClick();
    // Exactly one more than before: changing the switch alone sends nothing, and Done sends the
    // groups a single time. The count is checked again after the player's refusal, in case a
    // second update arrives late.
    ASSERT_TRUE(QTest::qWaitFor([&] { return updatesReceived() == updatesBefore + 1; }, waitMs));

    player.command("say again");
    ASSERT_TRUE(waitForLog(nickname + " was refused /say: not allowed in permission group builders"));
    EXPECT_TRUE(player.hears("You do not have permission to use /say.", waitMs));
    EXPECT_EQ(updatesReceived(), updatesBefore + 1) << "the groups reach the program once, at Done";
    ASSERT_TRUE(m_app.refToPermissions);
    EXPECT_EQ(m_app.refToPermissions->rowView(1)->findChild<QLabel *>("subtitle")->text(),
              "1 command allowed.");
}

namespace {

// The folders under the run's worlds folder.
QStringList createdWorlds(const QString &documentsPath)
{
    // Gives an empty list when the folder does not exist yet.
    return QDir(documentsPath + QStringLiteral("/RUN/worlds"))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

TEST_F(ServerThroughController, TheProgramRunsOnADownloadedWorldCopiedIntoAConfigurationAndOnceRenamed)
{
    launch();
    signIn();
    // A catalogue world as its download leaves it under "tworlds".
    const QString downloaded = QStringLiteral("12 - Sky Islands");
    const QString documents = m_folders.documentsPath();
    ASSERT_TRUE(platform::fileTree::copy(
        QDir(standin::builtSampleWorldsFolder()).filePath(downloaded),
        documents + QStringLiteral("/tworlds/") + downloaded));

    // The editor's Done on a new world made as a copy of it.
    QJsonObject values{{"_config_directory", "Config_1"},
                       {"_level", config::LevelChoice{downloaded,
                                                      config::LevelChoice::copyOfDownloaded}
                                      .toJson()}};
    // On success the call gives nothing back and has put the name of the copied world folder into
    // "level-name".
    ASSERT_FALSE(config::settleWorldChoice(values, QStringLiteral("Home"), m_app.settingsServices));
    const QString copied = values.value("level-name").toString();
    ASSERT_EQ(createdWorlds(documents), QStringList{copied});
    auto configuration = std::make_shared<store::ServerConfiguration>(values);
    m_app.settingsServices.configStore().insertConfiguration(QStringLiteral("Home"), configuration);
    m_app.settingsServices.saveConfig();
    // The store and the selection share one record, so a rename made through the store reaches the
    // next run without selecting again.
    m_app.selectedConfig = configuration;

    // Each run uses the world in place: nothing generated, no other world made.
    const auto runsOnTheWorld = [&](const QString &world) {
        SCOPED_TRACE(world.toStdString());
        tapStatusDisplay(); // the console starts afresh with each run
        ASSERT_TRUE(waitForLog("Done! The server is running"))
            << m_app.consoleText.text().toStdString();
        EXPECT_FALSE(m_app.consoleText.text().contains("Generating a new world"));
        // The list must hold this world alone. After the rename, that also shows that the folder
        // was moved and no copy stayed under the old name.
        EXPECT_EQ(createdWorlds(documents), QStringList{world});
        EXPECT_TRUE(QFile::exists(documents + "/RUN/worlds/" + world + "/level.dat"));
        EXPECT_FALSE(QFile::exists(documents + "/RUN/worlds/" + world + "/terrain.txt"));
        // The stop question is wanted next, so the run has to get past its start first.
        ASSERT_TRUE(waitForState(RUNNING));
        dismissAlerts();
        tapStatusDisplay();
        Alert *question = AlertPresenter::instance().findAlert("Stop Server?");
        ASSERT_TRUE(question);
        question->clickButton(1);
        ASSERT_TRUE(waitForState(STOPPED));
        EXPECT_TRUE(waitForAlert("Server Stopped!"));
        dismissAlerts();
    };
    runsOnTheWorld(copied);

    // Renamed from its settings menu: the configuration follows it.
    worlds::CreatedWorldMenu menu(m_app.worldsServices, [] {});
    // The menu is opened by the world's folder name, while its alert carries the name of the
    // configuration that uses it.
    menu.open(copied);
    Alert *worldMenu = AlertPresenter::instance().findAlert("Home");
    ASSERT_TRUE(worldMenu) << "not refused as in use once the server stopped";
    worldMenu->clickButton(1);
    Alert *prompt = AlertPresenter::instance().findAlert("Rename Configuration");
    ASSERT_TRUE(prompt);
    // Cleared so that the new name is "Away" and nothing else.
    prompt->textField()->clear();
    prompt->typeText("Away");
    prompt->clickButton(1);
    // Read from the record created before the rename: the new folder name has to arrive there for
    // the second run to find its world.
    const QString renamed = configuration->value("level-name").toString();
    ASSERT_NE(renamed, copied);
    runsOnTheWorld(renamed);
}
