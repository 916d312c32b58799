/*
 * Checks when a screen derived from RegistryScreen enters and leaves its registry entry, a
 * QPointer held by the fixture, during pushes, pops, tab switches and presentations. The fixture
 * shows a window with two tabs, each a navigation stack around a screen that counts its own
 * events. The environment's pushed flag steers the outcome: a screen covered while it is set keeps
 * its entry and view, while one left with the flag clear loses both. Whatever comes on screen
 * clears the flag.
 */
#include "platform/MainWindow.h"
#include "platform/MemoryWarnings.h"
#include "platform/NavigationStack.h"
#include "platform/RegistryScreen.h"
#include "platform/TabBarController.h"
#include "tests/support/FakeScreenEnvironment.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace vq::platform;
using vq::test::FakeScreenEnvironment;

namespace {

class CountingScreen : public RegistryScreen
{
public:
    CountingScreen(ScreenEnvironment &screenEnvironment, QPointer<CountingScreen> &entry,
                   const QString &title)
        : RegistryScreen(screenEnvironment)
    {
        // This only names the entry to use. The entry stays null until the view loads, which is
        // why the second tab's entry is empty at first.
        registerIn(entry);
        setTitle(title);
    }

    void openChild(std::unique_ptr<Screen> child) { pushChild(std::move(child), true); }

    int loads = 0;
    int appearances = 0;
    int observersStopped = 0;

protected:
    // The base version has to run as well, or the registration under test would not happen; the
    // counter only observes it.
    void viewDidLoad() override
    {
        RegistryScreen::viewDidLoad();
        ++loads;
    }
    void viewWillAppear() override
    {
        RegistryScreen::viewWillAppear();
        ++appearances;
    }
    void stopObservers() override { ++observersStopped; }
};

class RegistryScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<std::unique_ptr<Screen>> tabs;
        tabs.push_back(std::make_unique<NavigationStack>(
            std::make_unique<CountingScreen>(environment, refToFirst, QStringLiteral("First"))));
        tabs.push_back(std::make_unique<NavigationStack>(
            std::make_unique<CountingScreen>(environment, refToSecond, QStringLiteral("Second"))));
        auto root = std::make_unique<TabBarController>();
        root->setScreens(std::move(tabs));
        // Ownership moves into the window on the next line, so this plain pointer is valid only
        // while the window lives.
        tabBar = root.get();
        window = std::make_unique<MainWindow>(std::move(root));
        // Showing the window loads the selected tab alone, so a test starts with the first screen
        // registered and the second not.
        window->show();
    }

    void TearDown() override
    {
        window.reset();
        // Popped and dismissed screens go now, while the environment they point at still lives.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Members are destroyed in reverse order, so the environment and the entries outlive the
    // window and the screens that refer to them.
    FakeScreenEnvironment environment;
    QPointer<CountingScreen> refToFirst;
    QPointer<CountingScreen> refToSecond;
    QPointer<CountingScreen> refToChild;
    TabBarController *tabBar = nullptr;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(RegistryScreenTest, EntriesFollowAPushAPopAndATabSwitch)
{
    ASSERT_TRUE(refToFirst);
    EXPECT_FALSE(refToSecond) << "a tab not yet shown has not loaded its view";
    CountingScreen *first = refToFirst;
    EXPECT_EQ(first->titleView(), environment.statusView.data());

    environment.pushed = true; // the flag is cleared by whatever comes on screen
    first->openChild(std::make_unique<CountingScreen>(environment, refToChild, QStringLiteral("Child")));
    EXPECT_TRUE(refToChild);
    EXPECT_FALSE(environment.pushed);
    EXPECT_TRUE(refToFirst) << "a screen that pushed stays registered";
    EXPECT_TRUE(first->isViewLoaded());

    first->navigationStack()->popScreen(true);
    // The child's own appearance cleared the flag, so the child leaves with it clear and gives up
    // its entry.
    EXPECT_FALSE(refToChild) << "a popped screen unregisters";
    EXPECT_EQ(refToFirst, first);
    EXPECT_EQ(first->loads, 1) << "the pushing screen kept its view";
    // One appearance came from showing the window and one from the pop.
    EXPECT_EQ(first->appearances, 2);

    tabBar->setSelectedIndex(1);
    EXPECT_FALSE(refToFirst) << "left while the flag was clear";
    EXPECT_FALSE(first->isViewLoaded());
    EXPECT_EQ(first->observersStopped, 1);
    EXPECT_TRUE(refToSecond);

    tabBar->setSelectedIndex(0);
    EXPECT_EQ(refToFirst, first);
    EXPECT_EQ(first->loads, 2) << "the content is built afresh";
    EXPECT_FALSE(refToSecond);
}

TEST_F(RegistryScreenTest, ContentBuiltAfreshShowsInItsTab)
{
    // The navigation stack still owns the screen when its entry is cleared, so this plain pointer
    // stays usable across tab switches.
    CountingScreen *first = refToFirst;
    for (int visit = 0; visit < 2; ++visit) {
        tabBar->setSelectedIndex(1);
        tabBar->setSelectedIndex(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        ASSERT_EQ(refToFirst, first);
        EXPECT_TRUE(first->view()->isVisible()) << "visit " << visit;
        // A rebuilt view that was not put back into the tab would be a window of its own, or have
        // a different one.
        EXPECT_EQ(first->view()->window(), window.get()) << "visit " << visit;
    }
}

TEST_F(RegistryScreenTest, PresentedScreenKeepsThePresenterWhileTheFlagIsSet)
{
    CountingScreen *first = refToFirst;
    bool presented = false;
    // Set by hand before presenting, because the flag is what tells the presenter that it is being
    // covered and not left.
    environment.pushed = true;
    first->presentScreen(std::make_unique<CountingScreen>(environment, refToChild, QStringLiteral("Sheet")),
                         false, [&] { presented = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return presented; }, 2000));
    EXPECT_TRUE(refToChild);
    EXPECT_TRUE(refToFirst);

    refToChild->dismissScreen(false);
    // The entry is empty as soon as the dismissal returns, before the event loop runs again.
    EXPECT_FALSE(refToChild);
    EXPECT_EQ(refToFirst, first);
    EXPECT_EQ(first->loads, 1);
}

TEST_F(RegistryScreenTest, MemoryWarningReleasesMemory)
{
    MemoryWarnings::instance().raise();
    QCoreApplication::processEvents();
    // The number of releases is left open, since more than one listener may answer a warning.
    EXPECT_GE(environment.memoryReleases, 1);
}
