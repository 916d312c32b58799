#include "app/MainStoryboard.h"

#include "app/AppDelegate.h"
#include "app/SettingsServices.h"
#include "app/tabViewController.h"
#include "config/SettingsViewController.h"
#include "host/ConsoleViewController.h"
#include "host/HomeViewController.h"

namespace vq::app {

void registerMainStoryboard(platform::ScreenFactory &storyboard, AppDelegate &app)
{
    // One line per screen.
    storyboard.add(QStringLiteral("HomeViewController"),
                   [&app] { return std::make_unique<host::HomeViewController>(app); });
    storyboard.add(QStringLiteral("SettingsViewController"), [&app] {
        return std::make_unique<config::SettingsViewController>(app, std::make_unique<SettingsServices>(app));
    });
    storyboard.add(QStringLiteral("ConsoleViewController"), [&app] {
        return std::make_unique<host::ConsoleViewController>(
            app, app.refToConsole, [&app](const QString &command) {
                if (app.refToTab)
                    app.refToTab->sendConsoleCommand(command);
            });
    });
}

} // namespace vq::app
