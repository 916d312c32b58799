/*
 * Runs tabViewController in a real window and checks the interface state it keeps in AppDelegate,
 * its network alerts, the loading overlay, the actions behind its alerts and the refusal of world
 * names already taken. Each test calls launch itself, which lets it prepare the fake VPN manager
 * first. URLs to open and requests to end the process are diverted into fixture fields, where the
 * tests read them. Much of the controller's work reaches the main thread through the event loop,
 * so the tests poll for results or process events before checking. Worlds are real folders under
 * the scoped documents path, compared as text before and after.
 */
#include "app/AppDelegate.h"
#include "app/NetworkAlerts.h"
#include "app/tabViewController.h"
#include "config/LevelChoice.h"
#include "config/WorldChoice.h"
#include "platform/AlertPresenter.h"
#include "platform/MainThread.h"
#include "platform/MainWindow.h"
#include "tests/support/MachineWidePortLock.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowActions.h"
#include "worlds/CreatedWorldMenu.h"
#include "worlds/LevelMetadata.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace vq::app;
using namespace vq::platform;

namespace {

// A VPN manager whose preference load answers what the test chose.
class FakeVpnManager : public VpnManager
{
public:
    void loadPreferences(Completion completion) override
    {
        // The answer comes through the event loop, not inside this call, and loadError is read
        // only when the posted call runs. The fake must therefore outlive the posted call.
        postToMain([this, completion] { completion(loadError); });
    }
    // Completes at once with an empty error, the same value that loadError has by default for a
    // successful load.
    void savePreferences(Completion completion) override { completion({}); }
    VpnProfile profile() const override { return storedProfile; }
    void setProfile(const VpnProfile &profile) override { storedProfile = profile; }
    // Stays Disconnected whatever is called; starting and stopping a tunnel do not change it.
    VpnStatus status() const override { return VpnStatus::Disconnected; }
    QString startTunnel() override { return {}; }
    void stopTunnel() override { ++stops; }

    QString loadError;
    VpnProfile storedProfile;
    int stops = 0;
};

class CentralControllerTest : public ::testing::Test
{
protected:
    // Also called by hand between the cases of one test, so it has to leave the fixture ready for
    // another launch.
    void TearDown() override
    {
        window.reset();
        for (Alert *alert : AlertPresenter::instance().visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
    }

    // The manager may be null, which stands for a system without one. A second launch within a
    // test needs the previous window and its alerts cleared first.
    void launch(VpnManager *manager)
    {
        auto root = std::make_unique<tabViewController>(app, settings, manager);
        controller = root.get();
        // Both hooks are set before the window is made, so that a URL or an exit requested while
        // the view loads is already caught. Returning true reports the URL as opened.
        controller->setUrlOpener([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
        controller->setTerminator([this](int status) { exitStatus = status; });
        window = std::make_unique<MainWindow>(std::move(root));
        window->show();
    }

    Alert *waitForAlert(const QString &title)
    {
        Alert *alert = nullptr;
        // The condition stores what it finds, so the alert of the last poll is at hand afterwards.
        // After five seconds without a match the result is null, which callers have to check.
        const bool shown = QTest::qWaitFor(
            [&] { return (alert = AlertPresenter::instance().findAlert(title)); }, 5000);
        return shown ? alert : nullptr;
    }

    // The controller's alerts may send "stop" to the fixed command port.
    vq::test::MachineWidePortLock portLock;
    // Members are destroyed in reverse order, so the port lock above is held until the rest of the
    // fixture is gone. The folders likewise exist before app is built and are removed after it.
    vq::test::ScopedAppFolders folders;
    AppDelegate app;
    MakerSettings settings = MakerSettings::fromValues({
        {"twitterPageUrl", "https://social.example/twitter"},
        {"facebookPageUrl", "https://social.example/facebook"},
        {"supportEmailAddress", "help@maker.example"},
    });
    // Declared before window, since the controller inside that window is given a pointer to it.
    FakeVpnManager vpn;
    tabViewController *controller = nullptr;
    std::unique_ptr<MainWindow> window;
    QList<QUrl> opened;
    // Empty means that no exit was requested, which a plain int could not tell from an exit with
    // status 0.
    std::optional<int> exitStatus;
};

// The created worlds' folders, each with the level name its "level.dat" holds.
std::string createdWorldsWithLevelNames(const QString &documentsPath)
{
    QStringList worlds;
    const QDir folder(documentsPath + QStringLiteral("/RUN/worlds"));
    // Sorting by name makes the joined text comparable from one call to the next.
    for (const QString &world : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile level(folder.filePath(world + QStringLiteral("/level.dat")));
        // A file that cannot be opened is read as empty bytes. When no root or no level name
        // results, the world is still listed with nothing after the colon, so a damaged world
        // shows up as a difference.
        const auto root = vq::worlds::levelDat::readRoot(
            level.open(QIODevice::ReadOnly) ? level.readAll() : QByteArray());
        const vq::worlds::NbtTag *tag = root ? root->find(vq::worlds::levelDat::levelNameKey) : nullptr;
        const QString *name = tag ? tag->get<QString>() : nullptr;
        worlds << world + QStringLiteral(": ") + (name ? *name : QString());
    }
    return worlds.join(QStringLiteral("; ")).toStdString();
}

} // namespace

TEST_F(CentralControllerTest, ViewLoadLinksTheSharedStateAndMakesTheDocumentsFolders)
{
    launch(&vpn);
    EXPECT_EQ(app.refToTab, controller);
    EXPECT_TRUE(app.ANSIHelper);
    // cleanPath removes redundant separators and dots, so only the location is compared.
    EXPECT_EQ(app.documentsDirPath, QDir::cleanPath(folders.documentsPath()));
    for (const char *folder : {"tworlds", "RUN/worlds", "RUN/plugins"})
        EXPECT_TRUE(QDir(folders.documentsPath()).exists(folder)) << folder;
    EXPECT_EQ(vpn.stops, 1) << "a tunnel left over is stopped first";
    ASSERT_TRUE(app.loader);
    // isHidden looks at the widget's own hidden flag, whereas isVisible would also depend on its
    // ancestors being shown.
    EXPECT_FALSE(app.loader->isHidden()) << "the overlay covers the interface until start-up ends";
    EXPECT_FALSE(app.loaderActivity->isAnimating());
}

TEST_F(CentralControllerTest, TheLoaderStillShowsAfterTheScreenItCoveredClosed)
{
    launch(&vpn);
    // The second round is the real check: it needs the overlay to be usable again after the first
    // screen that held it has closed.
    for (int screen = 0; screen < 2; ++screen) {
        controller->presentScreen(std::make_unique<Screen>(), false);
        Screen *presented = controller->presentedScreen();
        controller->showLoader(presented);
        ASSERT_TRUE(QTest::qWaitFor([&] { return app.loader && app.loader->isVisible(); }, 5000))
            << "screen " << screen;
        EXPECT_EQ(app.loader->parentWidget(), presented->view());
        EXPECT_TRUE(app.loaderActivity->isAnimating());
        controller->dismissScreen(false);
        // Runs deletions queued with deleteLater now. Qt deletes child widgets with their parent,
        // so an overlay left inside the closed screen's view would go here; without this line the
        // check below could pass too early.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(app.loader) << "screen " << screen;
    }
}

TEST_F(CentralControllerTest, WithoutTheAppsProfileTheOwnerIsAskedForAccess)
{
    struct Case
    {
        const char *loadError;
        const char *description;
        bool withManager;
    };
    // The cases reach the same alert by different ways. In the third the manager does hold a
    // profile with a description, but the failed load has to count as having none.
    const Case cases[] = {
        {"", "", true},                                                     // no profile
        {"", "Someone Else's VPN", true},                                   // another profile
        {"permission denied", "Vesk Varnoquill Secure Connection", true},   // load failed
        {"", "", false},                                                    // no manager at all
    };
    for (const Case &c : cases) {
        // Set before launch, because the controller asks for the preferences during its start.
        vpn.loadError = QString::fromLatin1(c.loadError);
        vpn.storedProfile.localizedDescription = QString::fromLatin1(c.description);
        launch(c.withManager ? &vpn : nullptr);
        Alert *access = waitForAlert(QStringLiteral("Access to the Vesk Network"));
        ASSERT_TRUE(access) << c.loadError << c.description;
        EXPECT_EQ(access->tag(), networkAlert::access);
        EXPECT_EQ(controller->currentNetworkAlert(), access);
        EXPECT_EQ(access->buttonTitles(), QStringList{QStringLiteral("OK")});
        // Removes this case's window and alert; otherwise the next waitForAlert could find the old
        // alert and pass without a new one.
        TearDown();
    }
}

TEST_F(CentralControllerTest, SameNetworkAlertTypeIsNotShownTwiceAndProgressReplacesIt)
{
    launch(&vpn);
    Alert *access = waitForAlert(QStringLiteral("Access to the Vesk Network"));
    ASSERT_TRUE(access);
    controller->showVPNAlert(networkAlert::access, QString());
    // Gives a wrongly queued second alert the chance to appear before the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(AlertPresenter::instance().visibleAlerts().size(), 1);

    // Progress is shown in the hud and not as an Alert, so the access alert has to vanish and no
    // network alert remains current.
    controller->showVPNAlert(networkAlert::progress, QStringLiteral("Connecting to the Vesk Network..."));
    ASSERT_TRUE(app.hud);
    EXPECT_EQ(app.hud->labelText(), QStringLiteral("Connecting to the Vesk Network..."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return AlertPresenter::instance().visibleAlerts().isEmpty(); }, 2000));
    EXPECT_EQ(controller->currentNetworkAlert(), nullptr);
}

TEST_F(CentralControllerTest, AppStartupEndsStoppedWithOverlayAndNetworkAlertGone)
{
    launch(&vpn);
    // The alert must be on screen before start-up runs, or its absence at the end would prove
    // nothing.
    ASSERT_TRUE(waitForAlert(QStringLiteral("Access to the Vesk Network")));
    // A value other than 0, so that the 0 expected below has to be set by appStartup.
    app.VQState = 3;
    controller->appStartup();
    EXPECT_TRUE(app.appStarted);
    EXPECT_EQ(app.VQState, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.loader->isHidden(); }, 2000));
    EXPECT_TRUE(AlertPresenter::instance().visibleAlerts().isEmpty());
}

TEST_F(CentralControllerTest, LoaderCallsFromOtherThreadsKeepTheirOrder)
{
    launch(&vpn);
    Screen other;
    other.view()->resize(200, 300);
    // The calls must take effect in the order made: shown on the controller, moved to other, then
    // hidden. If the hide ran before the second show, the overlay would end up visible on other.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        controller->showLoader(controller);
        controller->showLoader(&other);
        controller->hideLoader();
    }));
    worker->start();
    // Blocks the main thread until the worker ends, so the loader calls must queue their work and
    // return; one that waited for the main thread would hang here. The queued work runs in the
    // qWaitFor below.
    worker->wait();
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.loader->parentWidget() == other.view(); }, 2000));
    EXPECT_TRUE(app.loader->isHidden()) << "one hide hides the overlay wherever it was shown";
    EXPECT_FALSE(app.loaderActivity->isAnimating());

    // A later show has to undo the hide and bring the overlay back to the controller's view. It
    // also takes it out of other, which is destroyed when the test ends.
    worker.reset(QThread::create([&] { controller->showLoader(controller); }));
    worker->start();
    worker->wait();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app.loader->isHidden(); }, 2000));
    EXPECT_EQ(app.loader->parentWidget(), controller->view());
    EXPECT_TRUE(app.loaderActivity->isAnimating());
}

TEST_F(CentralControllerTest, AlertsFromOtherThreadsShowOnTheMainThread)
{
    launch(&vpn);
    std::unique_ptr<QThread> worker(QThread::create([&] { controller->connectionError(); }));
    worker->start();
    worker->wait();
    Alert *alert = waitForAlert(QStringLiteral("Connection Error:"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QStringLiteral("Please check your internet connection and try again."));
    EXPECT_EQ(alert->buttonTitles(), QStringList{QStringLiteral("OK")});
    // Without a delegate, answering this alert reaches none of the tag routes.
    EXPECT_EQ(alert->delegate(), nullptr);
}

TEST_F(CentralControllerTest, EscapeAndTheCloseButtonOnSignedOutAndCorruptCoreEndTheApp)
{
    launch(&vpn);
    // Two ways to close an alert without pressing its OK button; both must count as an answer, or
    // the user could go on using an app that has to end.
    const std::function<void(Alert &)> ways[] = {
        [](Alert &alert) { vq::test::pressEscape(alert); },
        [](Alert &alert) { vq::test::pressCloseButton(alert); },
    };
    for (const int tag : {alertTag::signedOut, alertTag::corruptCore}) {
        for (const auto &way : ways) {
            // Forgets the status of the previous round, which would otherwise satisfy the check
            // below.
            exitStatus.reset();
            auto *alert = new Alert(QStringLiteral("Corrupt Core"), QString(), controller,
                                    QStringLiteral("OK"));
            alert->setTag(tag);
            alert->present();
            way(*alert);
            // An empty optional does not equal 0, so this fails when no exit was requested. There
            // is no wait before it: the exit has to be requested while the alert is being closed.
            EXPECT_EQ(exitStatus, 0) << "tag " << tag;
            EXPECT_TRUE(alert->isDismissed()) << "tag " << tag;
        }
    }
}

TEST_F(CentralControllerTest, ContactAlertOpensTheConfiguredAddresses)
{
    launch(&vpn);
    // Button 0 is Cancel, and buttons 1 to 3 add one URL each, so button 1 gives opened[0] and
    // button 3 gives opened[2].
    for (int button = 0; button <= 3; ++button) {
        controller->socialClick();
        Alert *contact = waitForAlert(QStringLiteral("Contact Us!"));
        ASSERT_TRUE(contact);
        contact->clickButton(button);
    }
    ASSERT_EQ(opened.size(), 3) << "Cancel opens nothing";
    EXPECT_EQ(opened[0], QUrl("https://social.example/twitter"));
    EXPECT_EQ(opened[1], QUrl("https://social.example/facebook"));
    // FullyEncoded keeps the spaces of the subject as %20; the default form of toString would
    // decode them.
    EXPECT_EQ(opened[2].toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:help@maker.example?subject=Vesk%20Varnoquill%20Support%20(1.0)"));
}

TEST_F(CentralControllerTest, SignedOutAndCorruptCoreEndTheApp)
{
    launch(&vpn);
    for (const int tag : {alertTag::signedOut, alertTag::corruptCore}) {
        exitStatus.reset();
        // The title is the same in both rounds because the tag alone decides the outcome.
        auto *alert = new Alert(QStringLiteral("Signed Out!"), QString(), controller,
                                QStringLiteral("OK"));
        alert->setTag(tag);
        alert->present();
        alert->clickButton(0);
        EXPECT_EQ(exitStatus, 0) << "tag " << tag;
    }
}

TEST_F(CentralControllerTest, AWorldNameTakenInAnotherCaseIsRefusedAndNoWorldIsTouched)
{
    launch(&vpn);
    // Gives each world a folder and a level.dat holding the same name, as a rename or clone could
    // alter either of them.
    for (const QString world : {"Castle (Default)", "Keep (Default)"}) {
        vq::worlds::NbtCompound root;
        root.insert(vq::worlds::levelDat::levelNameKey, vq::worlds::NbtTag(world));
        QDir(folders.documentsPath()).mkpath("RUN/worlds/" + world);
        QFile level(folders.documentsPath() + "/RUN/worlds/" + world + "/level.dat");
        ASSERT_TRUE(level.open(QIODevice::WriteOnly));
        level.write(vq::worlds::levelDat::build(root).value());
    }
    // Spelled out in full and checked once before the cases, so a fault in the preparation is not
    // mistaken for a changed world.
    const std::string before = "Castle (Default): Castle (Default); Keep (Default): Keep (Default)";
    ASSERT_EQ(createdWorldsWithLevelNames(folders.documentsPath()), before);

    vq::worlds::CreatedWorldMenu menu(app.worldsServices, [] {});
    // Opens the world's menu, presses the button, answers the prompt with "castle" and reports
    // whether the prompt came back with the refusal. A missing menu or prompt gives false, so the
    // case fails without using a null alert.
    const auto menuRefuses = [&](const QString &world, int button, const QString &prompt) {
        menu.open(world);
        // The menu is titled with the part before " (", so "Keep (Default)" is looked up as
        // "Keep".
        Alert *menuAlert = AlertPresenter::instance().findAlert(world.section(" (", 0, 0));
        if (!menuAlert)
            return false;
        menuAlert->clickButton(button);
        Alert *asked = AlertPresenter::instance().findAlert(prompt);
        if (!asked)
            return false;
        // The field may already hold a suggested name, and typed text would be added to it.
        asked->textField()->clear();
        asked->typeText("castle");
        asked->clickButton(1);
        // The refusal is a prompt with the same title, so only its message tells it from the first
        // one.
        Alert *again = AlertPresenter::instance().findAlert(prompt);
        const bool refused = again && again->message().startsWith("Sorry that name already exists.");
        if (again)
            again->clickButton(0);
        return refused;
    };
    // The editor takes another path: the choice is stored under "_level" and settleWorldChoice
    // returns the refusal directly, with no alert to answer.
    const auto editorRefuses = [&](const vq::config::LevelChoice &choice) {
        QJsonObject values{{"_level", choice.toJson()}};
        const auto refusal = vq::config::settleWorldChoice(values, "castle", app.settingsServices);
        return refusal && refusal->title == "Error: Invalid World Name";
    };
    const struct
    {
        const char *what;
        // Held as a function so that a case runs only when the loop reaches it, followed at once
        // by its own check of the folders.
        std::function<bool()> refused;
    } cases[] = {
        {"Keep renamed", [&] { return menuRefuses("Keep (Default)", 1, "Rename Configuration"); }},
        {"Keep cloned", [&] { return menuRefuses("Keep (Default)", 2, "Clone Configuration"); }},
        {"Castle cloned", [&] { return menuRefuses("Castle (Default)", 2, "Clone Configuration"); }},
        {"a new world in the editor",
         [&] { return editorRefuses({"Default", vq::config::LevelChoice::newDefault}); }},
        {"a copy of Keep in the editor",
         [&] { return editorRefuses({"Keep (Default)", vq::config::LevelChoice::copyOfCreated}); }},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(c.refused()) << c.what;
        // Compared after each case and not just at the end, so a world that was renamed, added or
        // given another level name is reported under the case that did it.
        EXPECT_EQ(createdWorldsWithLevelNames(folders.documentsPath()), before) << c.what;
    }
}
