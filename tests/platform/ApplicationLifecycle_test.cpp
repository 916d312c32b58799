/*
 * Drives one real window through hiding, showing, minimising and restoring, and checks that the
 * lifecycle object built on it reports each change.
 */
#include "platform/ApplicationLifecycle.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using vq::platform::ApplicationLifecycle;

TEST(ApplicationLifecycle, HiddenOrMinimisedWindowMeansBackground)
{
    QWidget window;
    window.show();
    ApplicationLifecycle lifecycle(window);
    QSignalSpy background(&lifecycle, &ApplicationLifecycle::didEnterBackground);
    QSignalSpy foreground(&lifecycle, &ApplicationLifecycle::willEnterForeground);

    window.hide();
    EXPECT_TRUE(lifecycle.isInBackground());
    window.show();
    EXPECT_FALSE(lifecycle.isInBackground());
    window.setWindowState(Qt::WindowMinimized);
    // The window system may apply a state change later, so this runs the event loop for up to 2
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return lifecycle.isInBackground(); }, 2000));
    window.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !lifecycle.isInBackground(); }, 2000));

    EXPECT_EQ(background.size(), 2);
    EXPECT_EQ(foreground.size(), 2);
}
