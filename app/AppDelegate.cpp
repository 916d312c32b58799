/*
 * Links platform events to the central controller, reached through refToTab, and holds the state
 * shared by the subsystems. Events that come while no controller exists are ignored, except launch
 * payloads, which are queued in remoteBlock until sign-in runs them. The configuration getters
 * read through to the store and return empty results without one.
 */
#include "app/AppDelegate.h"

#include "app/AppInfo.h"
#include "app/tabViewController.h"
#include "platform/ApplicationLifecycle.h"
#include "platform/MainThread.h"
#include "platform/RemoteNotifications.h"

#include <utility>

namespace vq::app {

AppDelegate::AppDelegate(QObject *parent) : QObject(parent) {}

AppDelegate::~AppDelegate() = default;

// Call it once per lifecycle object: these connections aren't unique, so a second call would
// deliver the events twice.
void AppDelegate::attachLifecycle(platform::ApplicationLifecycle &lifecycle)
{
    using platform::ApplicationLifecycle;
    connect(&lifecycle, &ApplicationLifecycle::didEnterBackground, this,
            &AppDelegate::applicationDidEnterBackground);
    connect(&lifecycle, &ApplicationLifecycle::didBecomeActive, this,
            &AppDelegate::applicationDidBecomeActive);
    connect(&lifecycle, &ApplicationLifecycle::willTerminate, this,
            &AppDelegate::applicationWillTerminate);
}

void AppDelegate::attachRemoteNotifications(platform::RemoteNotifications &notifications)
{
    using platform::RemoteNotifications;
    remoteNotifications = &notifications;
    // Registration runs in two steps: once the user notification settings are registered, remote
    // notifications are requested, and the token arrives in the next handler.
    connect(&notifications, &RemoteNotifications::didRegisterUserNotificationSettings, this,
            [&notifications] { notifications.registerForRemoteNotifications(); });
    connect(&notifications, &RemoteNotifications::didRegisterForRemoteNotificationsWithDeviceToken, this,
            [this](const QByteArray &token) {
                // refToTab is a QPointer and turns null when the controller is destroyed, so a
                // late token is dropped rather than sent to a dead object.
                if (refToTab)
                    refToTab->didRegisterForRemoteNotificationsWithDeviceToken(token);
            });
    connect(&notifications, &RemoteNotifications::didReceiveRemoteNotification, this,
            [this](const QJsonObject &payload) {
                if (refToTab)
                    refToTab->didReceiveRemoteNotification(payload);
            });
    // Builds a chain of handlers, each new one owning the one before. With payload A waiting and B
    // arriving, remoteBlock becomes B's handler holding A's; running it posts A, then B. The
    // exchange moves the old handler out before the new one is stored.
    connect(&notifications, &RemoteNotifications::launchedWithRemoteNotification, this,
            [this, &notifications](const QJsonObject &payload) {
                notifications.setApplicationIconBadgeNumber(0);
                notifications.cancelAllLocalNotifications();
                // The first connection hands over every payload held while the app was closed:
                // they wait together and are handled in the order they came.
                remoteBlock = [earlier = std::exchange(remoteBlock, nullptr), self = QPointer(this),
                               payload] {
                    if (earlier)
                        earlier();
                    // The controller is looked up when the posted call runs, not when the payload
                    // arrives, so one created in the meantime still gets it.
                    platform::postToMain([self, payload] {
                        if (self && self->refToTab)
                            self->refToTab->handlePushPayload(payload);
                    });
                };
                // The push connection can come after sign-in has finished: then no sign-in
                // would run the handler.
                if (isSignedIn)
                    std::exchange(remoteBlock, nullptr)();
            });
    // Shows the badge in the window title: 3 gives the app name followed by "(3)", and 0 brings
    // back the plain name.
    connect(&notifications, &RemoteNotifications::applicationIconBadgeNumberChanged, this, [this](int number) {
        if (window)
            window->setWindowTitle(number > 0 ? QStringLiteral("%1 (%2)").arg(QString::fromLatin1(appName)).arg(number)
                                              : QString::fromLatin1(appName));
    });
}

bool AppDelegate::applicationDidFinishLaunching()
{
    appStarted = false;
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
    if (refToTab)
        refToTab->applicationWentBackground();
}

void AppDelegate::applicationDidBecomeActive()
{
    if (refToTab)
        refToTab->applicationBecameActive();
}

void AppDelegate::applicationWillTerminate()
{
    if (refToTab)
        refToTab->applicationWillTerminate();
}

// False both when there is no controller and when the URL wasn't an answer to its sign-in.
bool AppDelegate::applicationOpenUrl(const QUrl &url)
{
    return refToTab && refToTab->handleSignInUrl(url);
}

QList<store::HostingListEntry> AppDelegate::hostingConfigArray() const
{
    return allConfig ? allConfig->hostingConfigArray() : QList<store::HostingListEntry>();
}

QStringList AppDelegate::permissionsConfigArray() const
{
    return allConfig ? allConfig->permissionsConfigArray() : QStringList();
}

// Without a store the result is nullopt, which callers can tell apart from an empty map.
std::optional<QMap<QString, store::PermissionGroup>> AppDelegate::oldPermissions() const
{
    return allConfig ? allConfig->oldPermissions() : std::nullopt;
}

} // namespace vq::app
