/*
 * Gives the configuration screens one interface to the app. Shared values such as the selected
 * configuration are read from or written to the delegate directly, while loading, saving, alerts,
 * directory work and maker settings are forwarded to the central controller. The object keeps no
 * copy of its own, so a screen sees the current value at each call.
 */
#include "app/SettingsServices.h"

#include "app/AppDelegate.h"
#include "app/NetworkAlerts.h"
#include "app/tabViewController.h"

namespace vq::app {

SettingsServices::SettingsServices(AppDelegate &appDelegate) : app(appDelegate) {}

store::ConfigStore &SettingsServices::configStore()
{
    // The controller makes the store before any screen exists and keeps it for the app's life.
    return *app.allConfig;
}

void SettingsServices::loadConfig()
{
    // The forwarding calls use refToTab without a test, so the controller must exist before a
    // screen makes them.
    app.refToTab->loadConfig();
}

void SettingsServices::saveConfig()
{
    app.refToTab->saveConfig();
}

QString SettingsServices::documentsPath()
{
    return app.documentsDirPath;
}

int SettingsServices::serverState()
{
    return app.VQState;
}

QString SettingsServices::signedInUserId()
{
    // Gives an empty string when there is no player, so callers need no separate null case.
    return app.localPlayer ? app.localPlayer->userId : QString();
}

QString SettingsServices::hostingAddress()
{
    return app.localPlayer_ip;
}

store::ServerConfigurationPtr SettingsServices::selectedConfig()
{
    return app.selectedConfig;
}

void SettingsServices::setSelectedConfig(store::ServerConfigurationPtr configuration)
{
    // ServerControl reads this configuration for a run. A null pointer means that none is
    // selected.
    app.selectedConfig = std::move(configuration);
}

void SettingsServices::setEditingConfig(store::ServerConfigurationPtr configuration)
{
    // Kept apart from the selected configuration: PluginsServices hands this one to the plugin
    // screens.
    app.editingConfig = std::move(configuration);
}

void SettingsServices::showAlert(const QString &title, const QString &message)
{
    app.refToTab->showAlert(title, message);
}

void SettingsServices::showSignInRequired()
{
    // The text stays empty because networkAlertContent has fixed wording for this type.
    app.refToTab->showVPNAlert(networkAlert::signInRequired, QString());
}

void SettingsServices::showLoader(platform::Screen *over)
{
    app.refToTab->showLoader(over);
}

void SettingsServices::hideLoader()
{
    app.refToTab->hideLoader();
}

void SettingsServices::connectionError()
{
    app.refToTab->connectionError();
}

void SettingsServices::getFriends(std::function<void()> success, std::function<void()> failure,
                                  std::function<void()> listsLoaded)
{
    app.refToTab->getFriends(std::move(success), std::move(failure), std::move(listsLoaded));
}

bool SettingsServices::copyDirectory(const QString &from, const QString &to)
{
    return app.refToTab->copyDirectory(from, to);
}

bool SettingsServices::createDirectory(const QString &path)
{
    return app.refToTab->createDirectory(path);
}

bool SettingsServices::deleteDirectory(const QString &path)
{
    return app.refToTab->deleteDirectory(path);
}

QString SettingsServices::contactsVCardFile()
{
    return app.refToTab->makerSettings().contactsVCardFile();
}

QString SettingsServices::pluginIndexUrl()
{
    return app.refToTab->makerSettings().pluginIndexUrl();
}

} // namespace vq::app
