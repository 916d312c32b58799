#pragma once

#include "app/ConsoleServices.h"
#include "app/FriendsData.h"
#include "app/FriendsServices.h"
#include "app/HomeServices.h"
#include "app/PluginsServices.h"
#include "app/SettingsServices.h"
#include "app/SharedScreenEnvironment.h"
#include "app/WorldsServices.h"
#include "host/Chromule.h"
#include "host/RichText.h"
#include "host/ServerStatusView.h"
#include "platform/ActivityIndicator.h"
#include "platform/LoadingOverlay.h"
#include "platform/ProgressOverlay.h"
#include "platform/ScreenFactory.h"
#include "platform/SignInUser.h"
#include "store/ConfigStore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace vq::platform {
class ApplicationLifecycle;
class RemoteNotifications;
}
namespace vq::host {
class ConsoleViewController;
class HomeViewController;
}

namespace vq::config {
class PermissionsViewController;
class PluginsConfigViewController;
class SettingsViewController;
class addPermissionGroupViewController;
}
namespace vq::online {
class ManageFriendsViewController;
class addFriendsViewController;
}

namespace vq::worlds {
class WorldDetailViewController;
class WorldsViewController;
} // namespace vq::worlds

namespace vq::app {

class tabViewController;

// The one shared state of the app, as plain members read and written on the main thread, and
// the hand-off of the application's life-cycle events to the central controller.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // Forwards the life cycle's events from now on.
    void attachLifecycle(platform::ApplicationLifecycle &lifecycle);
    // Receives the remote notifications from now on: the token and the payloads go to the central
    // controller while it exists; a launch payload is handled at once while signed in and
    // otherwise waits in remoteBlock for sign-in, after those that came before it.
    void attachRemoteNotifications(platform::RemoteNotifications &notifications);

    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationDidBecomeActive();
    void applicationWillTerminate();
    // A URL given to the app: handed to the sign-in client, true when it answered its sign-in.
    bool applicationOpenUrl(const QUrl &url);

    // The screens by identifier ("ManageFriendsViewController", ...).
    platform::ScreenFactory mainStoryboard;

    // Server host core.
    QPointer<QWidget> window;
    QString documentsDirPath;
    int VQState = 0;
    host::RichText consoleText;
    std::unique_ptr<host::Chromule> ANSIHelper;
    QPointer<tabViewController> refToTab;
    bool appStarted = false;
    bool pushedView = false;
    // The status display; its rings and label are reached through it.
    QPointer<host::ServerStatusView> serverStatusView;
    QPointer<platform::LoadingOverlay> loader;
    QPointer<platform::ActivityIndicator> loaderActivity;
    QPointer<platform::ProgressOverlay> hud;
    int unzipType = 0;
    bool transferGotData = false;

    // Core information (from "2.bin"), as the last successful load of the store found it.
    QJsonArray cmdsTextArray;    // CommandEntry objects and section-heading texts
    QJsonArray optionsTextArray; // OptionEntry objects and section-heading texts
    QString vesk_mp_name;
    QString homeTitle;
    QString homeString;
    QString vqSSH;
    QString yamlSSH;

    // Configuration: the central controller's store (its pending update description is the
    // message of the last core update), read through the views below.
    QPointer<store::ConfigStore> allConfig;
    QList<store::HostingListEntry> hostingConfigArray() const;
    QStringList permissionsConfigArray() const;
    std::optional<QMap<QString, store::PermissionGroup>> oldPermissions() const;
    store::ServerConfigurationPtr editingConfig;
    store::ServerConfigurationPtr selectedConfig;
    QString fileEditPath;
    QPointer<config::SettingsViewController> refToSettings;
    QPointer<config::PermissionsViewController> refToPermissions;
    QPointer<config::addPermissionGroupViewController> refToaddPermissionGroup;
    QPointer<config::PluginsConfigViewController> refToPluginsConfig;

    // Worlds.
    QJsonObject popupWorldDict;
    int popupWorldType = 0;
    QPointer<worlds::WorldsViewController> refToWorlds;
    QPointer<worlds::WorldDetailViewController> refToWorldDetail;

    // Account.
    std::optional<platform::SignInUser> localPlayer;
    QString localPlayer_nickname;
    QString localPlayer_ip; // null while the account has no direct address
    int localPlayer_port = 0;
    bool isSignedIn = false;
    std::function<void()> remoteBlock;
    QPointer<platform::RemoteNotifications> remoteNotifications;
    std::optional<FriendsData> myFriends;
    QPixmap myProfileImage;
    QPointer<QLabel> myProfileBadge;

    // Screen registry: each entry holds the live screen of its class, or null.
    QPointer<host::HomeViewController> refToHome;
    QPointer<host::ConsoleViewController> refToConsole;
    QPointer<online::ManageFriendsViewController> refToManageFriends;
    QPointer<online::addFriendsViewController> refToAddFriends;

    // What the screens of the subsystems reach of the shared state and the central controller.
    SharedScreenEnvironment screenEnvironment{*this};
    HomeServices homeServices{*this};
    ConsoleServices consoleServices{*this};
    SettingsServices settingsServices{*this};
    FriendsServices friendsServices{*this};
    PluginsServices pluginsServices{*this};
    WorldsServices worldsServices{*this};
};

} // namespace vq::app
