#include "app/AppDelegate.h"

#include "app/tabViewController.h"
#include "platform/ApplicationLifecycle.h"

namespace vq::app {

AppDelegate::AppDelegate(QObject *parent) : QObject(parent) {}

AppDelegate::~AppDelegate() = default;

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

std::optional<QMap<QString, store::PermissionGroup>> AppDelegate::oldPermissions() const
{
    return allConfig ? allConfig->oldPermissions() : std::nullopt;
}

} // namespace vq::app
