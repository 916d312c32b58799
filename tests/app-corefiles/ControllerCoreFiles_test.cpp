/*
 * Drives the central controller of a launched app through a core update, a failed download, a
 * sign-out from elsewhere, a corrupt core and a world download. The fixture points the app's
 * settings at an account service inside the test process, and the tests queue that service's
 * answers before they trigger a request. Progress is read back from the overlay in app.hud, from
 * the process-wide alert presenter and from files in the documents folder. The parameterised
 * fixture at the end adds the screens and a world catalogue, to check what is left covering the
 * tabs.
 */
#include "app/AppDelegate.h"
#include "app/MainStoryboard.h"
#include "app/NetworkAlerts.h"
#include "app/tabViewController.h"
#include "platform/AlertPresenter.h"
#include "platform/MainWindow.h"
#include "platform/ProgressOverlay.h"
#include "standin/world-catalogue/BuiltSampleWorlds.h"
#include "standin/world-catalogue/WorldCatalogue.h"
#include "store/EncryptedData.h"
#include "tests/support/StandInAccount.h"
#include "tests/support/MachineWidePortLock.h"
#include "tests/support/TestEnvironment.h"
#include "worlds/WorldDetailViewController.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace vq::app;
using namespace vq::platform;
using vq::test::waitUntil;

namespace {

const QString password = QStringLiteral("data-file-password");
const QString worldChallengeSalt = QStringLiteral("w0rldch4ll3ng3s4lt");

// A failed ASSERT_TRUE returns from this helper alone: the test is marked as failed, but the
// caller carries on. The file is closed, and so flushed, when it goes out of scope.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A core of one version as the maker hands it out.
void writeCore(const QString &folder, const QString &version)
{
    const QJsonObject info{{"internal_version", version}, {"cmds", QJsonArray()},
                           {"options", QJsonArray()}};
    // Encrypted with the same password that the fixture passes on as "dataFilePassword", so that
    // the app can read the version back. value() throws if the encryption failed.
    writeFile(folder + QStringLiteral("/2.bin"),
              vq::store::EncryptedData::encrypt(QJsonDocument(info).toJson(), password).value());
    // The content names its version, so a test can tell from 1.bin alone which core is on disk.
    writeFile(folder + QStringLiteral("/1.bin"), "program " + version.toUtf8());
    writeFile(folder + QStringLiteral("/varnoquill.yml"), "motd: hello");
}

// The controller of a launched app, with the account service as the maker's server.
class ControllerCoreFilesTest : public ::testing::Test
{
protected:
    enum class Screens { None, All };

    // The service has to be there first, because its host, keys and certificate file go into the
    // settings. The raw controller pointer is taken before the window receives ownership of the
    // screen.
    explicit ControllerCoreFilesTest(Screens screens = Screens::None)
    {
        const vq::store::AccountApiSettings api = account.clientSettings();
        settings = MakerSettings::fromValues({{"apiHost", api.host},
                                              {"apiPathToken", api.keys.pathToken},
                                              {"apiSigningSalt", api.keys.signingSalt},
                                              {"apiCaCertificateFile", api.caCertificateFile},
                                              {"dataFilePassword", password},
                                              {"worldChallengeSalt", worldChallengeSalt}});
        if (screens == Screens::All)
            registerMainStoryboard(app.mainStoryboard, app);
        auto root = std::make_unique<tabViewController>(app, settings, nullptr);
        controller = root.get();
        // Records the exit status instead of ending the test process.
        controller->setTerminator([this](int status) { exitStatus = status; });
        window = std::make_unique<MainWindow>(std::move(root));
        window->show();
    }

    // The window goes first and takes the controller with it while app still exists. The alerts
    // belong to a presenter shared by the whole process, so one left open could be found by the
    // next test.
    ~ControllerCoreFilesTest() override
    {
        window.reset();
        for (Alert *alert : AlertPresenter::instance().visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
    }

    // Gives null when the wait ends without such an alert, so callers check the result before
    // using it.
    Alert *waitForAlert(const QString &title)
    {
        Alert *alert = nullptr;
        waitUntil([&] { return (alert = AlertPresenter::instance().findAlert(title)); });
        return alert;
    }

    // The owner confirms the "Connected" alert, as the network connection shows it.
    void confirmConnected()
    {
        controller->showVPNAlert(networkAlert::connected, QString());
        Alert *connected = waitForAlert(QStringLiteral("Connected to the Vesk Network!"));
        ASSERT_TRUE(connected);
        connected->clickButton(0);
    }

    // Empty while there is no overlay, which lets a test poll it at moments when app.hud is null.
    QString overlayLabel() const { return app.hud ? app.hud->labelText() : QString(); }

    // The controller's alerts may send "stop" to the fixed command port.
    vq::test::MachineWidePortLock portLock;
    vq::test::ScopedAppFolders folders;
    vq::test::StandInAccount account;
    QTemporaryDir served;
    MakerSettings settings;
    AppDelegate app;
    // Owned by window, so it dangles once window is reset.
    tabViewController *controller = nullptr;
    std::unique_ptr<MainWindow> window;
    // Stays empty until the controller asks for the app to end.
    std::optional<int> exitStatus;
};

} // namespace

TEST_F(ControllerCoreFilesTest, ConnectedLeadsThroughTheDownloadToStartUp)
{
    writeCore(folders.documentsPath(), QStringLiteral("4"));
    writeCore(served.path(), QStringLiteral("5"));
    // The description holds a backslash and an "n" as two characters; the alert at the end of the
    // test shows them as a real line break.
    account.service().setCoreUpdate({served.path(), QStringLiteral("5"),
                                     QStringLiteral("Fixes\\nMore")});
    bool sawRing = false;

    confirmConnected();
    ASSERT_TRUE(waitUntil([&] {
        // Latched on each poll, since the ring is on show only for a while and may be gone by the
        // time appStarted turns true.
        sawRing = sawRing
               || (overlayLabel() == QStringLiteral("Downloading...")
                   && app.hud->mode() == ProgressOverlay::Mode::Determinate);
        return app.appStarted;
    }));

    EXPECT_TRUE(sawRing);
    // The newest request has to be the update check, and it carries the version from the local
    // 2.bin, 4, not the 5 on offer.
    const auto &request = account.service().requests().constLast();
    EXPECT_EQ(request.name, QStringLiteral("get_update"));
    EXPECT_EQ(request.query.value(QStringLiteral("VQInternalVersion")), QStringLiteral("4"));
    QFile program(folders.documentsPath() + QStringLiteral("/1.bin"));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    EXPECT_EQ(program.readAll(), QByteArray("program 5"));
    Alert *message = waitForAlert(QStringLiteral("5"));
    ASSERT_TRUE(message) << "start-up shows the update's description";
    EXPECT_EQ(message->message(), QStringLiteral("Fixes\nMore"));
}

TEST_F(ControllerCoreFilesTest, WithoutCoreOrDownloadTheOwnerWaitsForTheInternet)
{
    confirmConnected();
    // Read straight after the click, before the next wait lets the request fail and the text
    // change.
    EXPECT_EQ(overlayLabel(), QStringLiteral("Checking for data..."));
    Alert *failed = waitForAlert(QStringLiteral("Download Failed!"));
    ASSERT_TRUE(failed);
    EXPECT_EQ(controller->currentNetworkAlert(), failed);
    EXPECT_EQ(failed->delegate(), nullptr);
    EXPECT_EQ(overlayLabel(), QStringLiteral("Waiting for internet..."));
    EXPECT_FALSE(app.appStarted);
}

TEST_F(ControllerCoreFilesTest, SignedOutElsewhereEndsTheApp)
{
    // The location in this answer comes back in the alert's text. The controller deals with such
    // an answer itself, so the completion passed below must not run.
    account.service().answerNext(QStringLiteral("get_nick"),
                                 vq::standin::Answer::loggedOut(QStringLiteral("Berlin")));
    bool completed = false;
    controller->sendServerRequest(QStringLiteral("get_nick"), QVariantMap(),
                                  [&](const QString &, const QByteArray &, const auto &) {
                                      completed = true;
                                  });
    Alert *signedOut = waitForAlert(QStringLiteral("Signed Out!"));
    ASSERT_TRUE(signedOut);
    EXPECT_EQ(signedOut->message(),
              QStringLiteral("Sorry, you signed in from another location (Berlin)."));
    EXPECT_EQ(signedOut->tag(), 6);
    signedOut->clickButton(0);
    EXPECT_TRUE(exitStatus.has_value());
    EXPECT_FALSE(completed);
}

TEST_F(ControllerCoreFilesTest, CorruptCoreDeletesTheCoreInformationAndEndsTheApp)
{
    writeCore(folders.documentsPath(), QStringLiteral("4"));
    controller->failSSH();
    Alert *corrupt = waitForAlert(QStringLiteral("Corrupt Core"));
    ASSERT_TRUE(corrupt);
    EXPECT_EQ(corrupt->tag(), 7);
    // Checked before the click: the core information is gone as soon as the alert is up, whatever
    // the owner does next.
    EXPECT_FALSE(QFile::exists(folders.documentsPath() + QStringLiteral("/2.bin")));
    corrupt->clickButton(0);
    // An empty optional does not equal 0, so this also proves that the app was told to end.
    EXPECT_EQ(exitStatus, 0);
}

namespace {

// What is on show over the tab interface when a world download starts in the popup above it.
enum class OverlayBeforeDownload { NetworkProgress, CoreFilesUpdate };

// GoogleTest finds this by the enum's namespace and prints the name instead of raw bytes, so it
// has to stay beside the enum.
void PrintTo(OverlayBeforeDownload overlay, std::ostream *out)
{
    *out << (overlay == OverlayBeforeDownload::NetworkProgress ? "NetworkProgress" : "CoreFilesUpdate");
}

class WorldDownloadOverAnOverlay : public ControllerCoreFilesTest,
                                   public ::testing::WithParamInterface<OverlayBeforeDownload>
{
protected:
    WorldDownloadOverAnOverlay() : ControllerCoreFilesTest(Screens::All) {}

    void showOverlay(OverlayBeforeDownload overlay)
    {
        if (overlay == OverlayBeforeDownload::NetworkProgress) {
            controller->showVPNAlert(networkAlert::progress, QStringLiteral("Reconnecting..."));
            return;
        }
        // The update's request goes unanswered, so its overlay stays while the world comes.
        account.service().answerNext(QStringLiteral("get_update"), vq::standin::Answer::silence());
        confirmConnected();
        ASSERT_TRUE(app.hud && app.hud->isVisible());
    }

    // The id must be in the catalogue, because its entry is dereferenced unchecked. The player is
    // signed in before the popup opens.
    void downloadFromThePopup(int worldId)
    {
        app.localPlayer = SignInUser{QStringLiteral("player-1"), {}, {}, {}};
        app.worldsServices.setPopupWorld(*catalogue.entry(worldId), vq::worlds::WorldKind::NotDownloaded);
        controller->presentScreen(app.mainStoryboard.create(QStringLiteral("WorldDetailViewController")), false);
        ASSERT_TRUE(app.refToWorldDetail);
        app.refToWorldDetail->downloadButton()->click();
    }

    // Searches the whole view rather than asking app.hud, so an overlay that app.hud no longer
    // points to is found too.
    bool anOverlayCoversTheTabs() const
    {
        const auto overlays = controller->view()->findChildren<ProgressOverlay *>();
        return std::any_of(overlays.cbegin(), overlays.cend(),
                           [](const ProgressOverlay *overlay) { return overlay->isVisible(); });
    }

    // A click where the owner sees the tab, as the window hands it on.
    void clickTab(int index)
    {
        auto *tabs = window->findChild<QTabBar *>();
        ASSERT_TRUE(tabs);
        // The click is sent to the window at the tab's position, not to the tab bar itself. An
        // overlay lying above the tabs would therefore catch it, as it would catch the owner's
        // click.
        const QPoint centre = tabs->mapTo(window.get(), tabs->tabRect(index).center());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centre);
    }

    vq::standin::WorldCatalogue catalogue{account.service(), worldChallengeSalt,
                                          vq::standin::builtSampleWorldsFolder()};
};

TEST_P(WorldDownloadOverAnOverlay, LeavesNoOverlayOverTheTabsOnceTheNetworkFlowAndTheDownloadEnd)
{
    writeCore(folders.documentsPath(), QStringLiteral("4"));
    showOverlay(GetParam());
    // A failed ASSERT in showOverlay ends only that helper, so the test has to stop itself here.
    if (HasFatalFailure())
        return;

    downloadFromThePopup(21);
    Alert *downloaded = waitForAlert(QStringLiteral("World Downloaded!"));
    ASSERT_TRUE(downloaded);
    downloaded->clickButton(0);
    EXPECT_FALSE(app.refToWorldDetail);
    // The network flow ends as after a reconnection: its overlay goes, start-up runs.
    confirmConnected();
    ASSERT_TRUE(waitUntil([&] { return app.appStarted; }));

    ASSERT_TRUE(waitUntil([&] { return !anOverlayCoversTheTabs(); }));
    // Picks a tab that is not selected, 2 when 1 is selected and 1 otherwise, so a click that gets
    // through must change the index.
    const int otherTab = controller->selectedIndex() == 1 ? 2 : 1;
    clickTab(otherTab);
    EXPECT_EQ(controller->selectedIndex(), otherTab);
}

INSTANTIATE_TEST_SUITE_P(Overlays, WorldDownloadOverAnOverlay,
                         ::testing::Values(OverlayBeforeDownload::NetworkProgress,
                                           OverlayBeforeDownload::CoreFilesUpdate));

} // namespace
