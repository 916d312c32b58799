/*
 * Hands the console screen the shared log by reference, so its edits change app.consoleText
 * itself, and passes commands to app.refToTab.
 */
#include "app/ConsoleServices.h"

#include "app/AppDelegate.h"
#include "app/tabViewController.h"

namespace vq::app {

ConsoleServices::ConsoleServices(AppDelegate &appDelegate) : app(appDelegate) {}

host::RichText &ConsoleServices::consoleText()
{
    return app.consoleText;
}

void ConsoleServices::sendConsoleCommand(const QString &command)
{
    if (app.refToTab)
        app.refToTab->sendConsoleCommand(command);
}

} // namespace vq::app
