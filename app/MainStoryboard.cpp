/*
 * Registers a builder for each of the app's main screens under the name by which the storyboard
 * knows it. Registration creates no screen: a builder makes a new one when it is called and hands
 * over its ownership. The builders pass in the services object for the screen's area and, for most
 * screens, the shared environment and an app.refTo member through which other code can find the
 * screen.
 */
#include "app/MainStoryboard.h"

#include "app/AppDelegate.h"
#include "config/PermissionsViewController.h"
#include "config/PluginsConfigViewController.h"
#include "config/SettingsViewController.h"
#include "config/addPermissionGroupViewController.h"
#include "config/fileEditConfigViewController.h"
#include "host/ConsoleViewController.h"
#include "host/HomeViewController.h"
#include "online/ManageFriendsViewController.h"
#include "online/addFriendsViewController.h"
#include "worlds/WorldDetailViewController.h"
#include "worlds/WorldsViewController.h"

namespace vq::app {

// The builders capture app by reference and read its members when they run, so the AppDelegate
// must outlive the storyboard's use of them. The names are plain texts the compiler cannot check;
// a renamed screen needs the same change wherever it is asked for by name.
void registerMainStoryboard(platform::ScreenFactory &storyboard, AppDelegate &app)
{
    // One line per screen.
    storyboard.add(QStringLiteral("HomeViewController"), [&app] {
        return std::make_unique<host::HomeViewController>(app.screenEnvironment, app.refToHome,
                                                          app.homeServices);
    });
    storyboard.add(QStringLiteral("SettingsViewController"), [&app] {
        // FriendsServices reads this same app.refToSettings to reach the configuration editor.
        return std::make_unique<config::SettingsViewController>(app.screenEnvironment, app.refToSettings,
                                                                app.settingsServices);
    });
    storyboard.add(QStringLiteral("PermissionsViewController"), [&app] {
        // Shares settingsServices with the settings screen and the group screen below, so the
        // three work through one object.
        return std::make_unique<config::PermissionsViewController>(app.screenEnvironment,
                                                                   app.refToPermissions, app.settingsServices);
    });
    storyboard.add(QStringLiteral("addPermissionGroupViewController"), [&app] {
        return std::make_unique<config::addPermissionGroupViewController>(
            app.screenEnvironment, app.refToaddPermissionGroup, app.settingsServices);
    });
    storyboard.add(QStringLiteral("PluginsConfigViewController"), [&app] {
        return std::make_unique<config::PluginsConfigViewController>(app.screenEnvironment, app.refToPluginsConfig,
                                                                     app.pluginsServices);
    });
    storyboard.add(QStringLiteral("fileEditConfigViewController"), [&app] {
        // Takes no app.refTo member, unlike the other screens here.
        return std::make_unique<config::fileEditConfigViewController>(app.screenEnvironment, app.pluginsServices);
    });
    storyboard.add(QStringLiteral("ConsoleViewController"), [&app] {
        return std::make_unique<host::ConsoleViewController>(app.screenEnvironment, app.refToConsole,
                                                             app.consoleServices);
    });
    storyboard.add(QStringLiteral("ManageFriendsViewController"), [&app] {
        // Shares friendsServices with the add-friends screen, so a timeout set there applies to
        // both.
        return std::make_unique<online::ManageFriendsViewController>(app.screenEnvironment, app.refToManageFriends,
                                                                     app.friendsServices);
    });
    storyboard.add(QStringLiteral("addFriendsViewController"), [&app] {
        return std::make_unique<online::addFriendsViewController>(app.screenEnvironment, app.refToAddFriends,
                                                                  app.friendsServices);
    });
    storyboard.add(QStringLiteral("WorldsViewController"), [&app] {
        return std::make_unique<worlds::WorldsViewController>(app.screenEnvironment, app.refToWorlds,
                                                              app.worldsServices);
    });
    storyboard.add(QStringLiteral("WorldDetailViewController"), [&app] {
        // Built without the screen environment, so its constructor arguments differ from those of
        // the worlds list above.
        return std::make_unique<worlds::WorldDetailViewController>(app.refToWorldDetail,
                                                                   app.worldsServices);
    });
}

} // namespace vq::app
