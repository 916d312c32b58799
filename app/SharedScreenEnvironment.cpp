/*
 * Connects the screens to the delegate's navigation flag, status display, console log and
 * storyboard, holding no state itself.
 */
#include "app/SharedScreenEnvironment.h"

#include "app/AppDelegate.h"
#include "host/ConsoleCommandPath.h"

namespace vq::app {

SharedScreenEnvironment::SharedScreenEnvironment(AppDelegate &appDelegate) : app(appDelegate) {}

bool SharedScreenEnvironment::pushedView() const
{
    return app.pushedView;
}

void SharedScreenEnvironment::setPushedView(bool pushed)
{
    app.pushedView = pushed;
}

QWidget *SharedScreenEnvironment::statusTitleView() const
{
    // Gives the display current at the time of the call, so a screen must ask again after
    // buildServerStatusView has replaced it.
    return app.serverStatusView;
}

void SharedScreenEnvironment::releaseMemory()
{
    app.consoleText = host::consoleWarningLine(QStringLiteral("Log cleared to release memory."));
}

platform::ScreenFactory &SharedScreenEnvironment::storyboard()
{
    return app.mainStoryboard;
}

} // namespace vq::app
