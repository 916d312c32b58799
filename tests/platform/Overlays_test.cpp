/*
 * Tests the overlays that cover a screen, the stacking of presented screens, and the monitor that
 * raises memory warnings. A LoadingOverlay is one lasting object that moves from screen to screen,
 * while a ProgressOverlay is made for one use and deletes itself once hidden. The monitor reads a
 * text file in the format of Linux memory pressure reports and signals through the shared
 * MemoryWarnings object. Deletion, layout and fading need the event loop, so the tests run it
 * before looking at their results.
 */
#include "platform/LoadingOverlay.h"
#include "platform/MainWindow.h"
#include "platform/MemoryWarnings.h"
#include "platform/ProgressOverlay.h"
#include "platform/Screen.h"

#include <QPointer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vq::platform;

TEST(LoadingOverlay, MovesToTheScreenItShowsOnAndCoversIt)
{
    QWidget first;
    QWidget second;
    first.resize(300, 500);
    second.resize(200, 400);
    first.show();
    second.show();
    LoadingOverlay overlay;

    overlay.showOn(&first);
    EXPECT_EQ(overlay.parentWidget(), &first);
    EXPECT_EQ(overlay.geometry(), first.rect());
    EXPECT_TRUE(overlay.activity()->isAnimating());

    overlay.showOn(&second);
    // The resize comes after showOn, so the overlay has to follow its parent's size and not just
    // copy it once.
    second.resize(250, 450);
    EXPECT_EQ(overlay.parentWidget(), &second);
    EXPECT_EQ(overlay.geometry(), second.rect());

    overlay.hideOverlay();
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_FALSE(overlay.activity()->isAnimating());
    EXPECT_EQ(overlay.parentWidget(), &second) << "the overlay stays where it was last shown";
}

TEST(LoadingOverlay, OutlivesEveryScreenItCoveredAndShowsOverTheNext)
{
    MainWindow window(std::make_unique<Screen>());
    window.show();
    Screen &root = *window.rootScreen();
    // The Qt parent owns the overlay. If a closing screen took it along, the QPointer would become
    // null and the assertion below would fail, instead of the test using a dangling pointer.
    QPointer<LoadingOverlay> overlay = new LoadingOverlay(root.view());

    // Hiding leaves the overlay a child of the view it covered, so even a hidden one would be
    // deleted with that view. The second round shows that an overlay moved back to the root can be
    // used and rescued again.
    for (const bool hiddenBeforeClosing : {false, true}) {
        for (int round = 0; round < 2; ++round) {
            root.presentScreen(std::make_unique<Screen>(), false);
            QWidget *covered = root.presentedScreen()->view();
            overlay->showOn(covered);
            ASSERT_EQ(overlay->parentWidget(), covered);
            EXPECT_TRUE(overlay->isVisible());
            if (hiddenBeforeClosing)
                overlay->hideOverlay();

            root.dismissScreen(false);
            // Carries out pending deletions now, so that the covered view is really gone before
            // the checks.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(overlay) << "the overlay outlives the screen it covered";
            EXPECT_EQ(overlay->parentWidget(), root.view());
            EXPECT_FALSE(overlay->isVisible()) << "nothing is left covered";
            EXPECT_FALSE(overlay->activity()->isAnimating());
        }
    }

    root.presentScreen(std::make_unique<Screen>(), false);
    overlay->showOn(root.presentedScreen()->view());
    EXPECT_TRUE(overlay->isVisible()) << "a later screen still gets the overlay";
    EXPECT_EQ(overlay->geometry(), root.presentedScreen()->view()->rect());
    EXPECT_TRUE(overlay->activity()->isAnimating());
}

TEST(PresentedScreen, StaysAboveTheSheetItWasPresentedFromWhenTheWindowLaysOutAgain)
{
    MainWindow window(std::make_unique<Screen>());
    window.resize(390, 844);
    window.show();
    Screen &root = *window.rootScreen();
    root.presentScreen(std::make_unique<Screen>(), false);
    Screen &browser = *root.presentedScreen();
    browser.presentScreen(std::make_unique<Screen>(), false);
    QWidget *editor = browser.presentedScreen()->view();

    // Every sheet comes back on top of the window's content after the window lays out.
    window.resize(400, 850);
    QCoreApplication::postEvent(&window, new QEvent(QEvent::LayoutRequest));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    // One point near the corner and one in the centre. childAt returns the innermost widget at a
    // point, so anything inside the editor counts as a hit on it.
    for (const QPoint at : {QPoint(20, 20), window.rect().center()}) {
        const QWidget *hit = window.childAt(at);
        ASSERT_TRUE(hit);
        EXPECT_TRUE(hit == editor || editor->isAncestorOf(hit)) << hit->metaObject()->className();
    }
}

TEST(ProgressOverlay, ShowsModeProgressAndLabelAndDeletesItselfAfterAnimatedHide)
{
    QWidget screen;
    screen.resize(300, 500);
    screen.show();
    // The overlay deletes itself after hiding, and the QPointer turning null is how the test sees
    // that.
    QPointer<ProgressOverlay> hud = ProgressOverlay::showOn(&screen, false);
    hud->setLabelText(QStringLiteral("Downloading..."));
    hud->setMode(ProgressOverlay::Mode::Determinate);
    // Values above the range are held at its upper end, so 1.5 reads back as 1.0.
    hud->setProgress(1.5);
    EXPECT_EQ(hud->progress(), 1.0);
    EXPECT_EQ(hud->labelText(), QStringLiteral("Downloading..."));
    EXPECT_EQ(hud->geometry(), screen.rect());

    hud->hideOverlay(true);
    EXPECT_TRUE(hud->isHiding());
    EXPECT_TRUE(hud->isVisible()) << "an animated hide fades out first";
    EXPECT_TRUE(QTest::qWaitFor([&] { return hud.isNull(); }, 5000));
}

TEST(MemoryPressure, ReadsTheRecentStallShare)
{
    struct Case
    {
        const char *text;
        std::optional<double> percent;
    };
    // The reading is avg10 from the "some" line. A "full" line alone gives no value even at 40.00,
    // and no value is kept apart from 0.0, which is a real reading without stalls.
    const Case cases[] = {
        {"some avg10=0.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n", 0.0},
        {"some avg10=12.50 avg60=3.00 avg300=1.00 total=99\n", 12.5},
        {"full avg10=40.00 avg60=0.00 avg300=0.00 total=0\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MemoryPressureMonitor::recentStallPercent(c.text), c.percent) << c.text;
}

TEST(MemoryPressure, WarnsOnceWhenPressureRisesAndAgainAfterItFell)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("memory"));
    // The file is closed when the lambda ends, which flushes the text before check reads it.
    const auto setStall = [&](const char *percent) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("some avg10=") + percent + " avg60=0.00 avg300=0.00 total=1\n");
    };
    MemoryPressureMonitor monitor(path);
    // MemoryWarnings is shared by the whole process; the spy counts only what is signalled from
    // here on.
    QSignalSpy warnings(&MemoryWarnings::instance(), &MemoryWarnings::warning);

    // At 25.00 the pressure has risen and gives the first warning; 30.00 is still high and adds
    // none. The fall to 2.00 arms the monitor again, so 15.00 gives the second.
    for (const char *stall : {"1.00", "25.00", "30.00", "2.00", "15.00"}) {
        setStall(stall);
        monitor.check();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(warnings.size(), 2);
}
