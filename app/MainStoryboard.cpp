#include "app/MainStoryboard.h"

#include "app/AppDelegate.h"
#include "app/SettingsServices.h"
#include "config/SettingsViewController.h"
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
}

} // namespace vq::app
