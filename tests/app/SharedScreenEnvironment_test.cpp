/*
 * Checks that releasing memory replaces the whole console log with a single red line saying so.
 */
#include "app/AppDelegate.h"

#include <gtest/gtest.h>

using vq::app::AppDelegate;

TEST(SharedScreenEnvironmentTest, MemoryReleaseLeavesOneRedLineInTheConsoleLog)
{
    AppDelegate app;
    app.consoleText = vq::host::RichText(QStringLiteral("lots of output\n"));
    app.screenEnvironment.releaseMemory();
    EXPECT_EQ(app.consoleText.text(), QStringLiteral("Log cleared to release memory.\n"));
    EXPECT_EQ(app.consoleText.formatAt(0).foreground().color(), QColor(255, 0, 0));
}
