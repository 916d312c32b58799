#pragma once

#include "host/Chromule.h"
#include "host/RichText.h"
#include "host/ServerStatusView.h"
#include "platform/ActivityIndicator.h"
#include "platform/LoadingOverlay.h"
#include "platform/ProgressOverlay.h"
#include "platform/ScreenFactory.h"

#include <QJsonObject>
#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace vq::platform {
class ApplicationLifecycle;
}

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

    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationDidBecomeActive();
    void applicationWillTerminate();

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
    QString AUDescription;

    // Core information (from "2.bin").
    QString vesk_mp_name;
    QString homeTitle;
    QString homeString;
    QString vqSSH;
    QString yamlSSH;

    // Configuration.
    QJsonObject editingConfig;
    QJsonObject selectedConfig;
    QJsonObject oldPermissions;
    QString fileEditPath;

    // Worlds.
    QJsonObject popupWorldDict;
    int popupWorldType = 0;

    // Account.
    QString localPlayer_nickname;
    QString localPlayer_ip; // null while the account has no direct address
    int localPlayer_port = 0;
    bool isSignedIn = false;
    std::function<void()> remoteBlock;
    QPixmap myProfileImage;
    QPointer<QLabel> myProfileBadge;
};

} // namespace vq::app
