/*
 * Declares the adapter through which the configuration screens reach shared state and controller
 * actions, so that they depend on config::SettingsHost and not on the app classes.
 */
#pragma once

#include "config/SettingsHost.h"

namespace vq::app {

class AppDelegate;

// The configuration screens' view of the shared state and the central controller.
class SettingsServices : public config::SettingsHost
{
public:
    explicit SettingsServices(AppDelegate &app);

    // Returns a reference to the delegate's store, so changes made through it are seen by the
    // whole app.
    store::ConfigStore &configStore() override;
    void loadConfig() override;
    void saveConfig() override;
    QString documentsPath() override;
    int serverState() override;
    QString signedInUserId() override;
    QString hostingAddress() override;
    store::ServerConfigurationPtr selectedConfig() override;
    void setSelectedConfig(store::ServerConfigurationPtr configuration) override;
    void setEditingConfig(store::ServerConfigurationPtr configuration) override;
    void showAlert(const QString &title, const QString &message) override;
    void showSignInRequired() override;
    void showLoader(platform::Screen *over) override;
    void hideLoader() override;
    void connectionError() override;
    // The three callbacks are handed on to the controller, which decides when they run.
    void getFriends(std::function<void()> success, std::function<void()> failure,
                    std::function<void()> listsLoaded) override;
    bool copyDirectory(const QString &from, const QString &to) override;
    bool createDirectory(const QString &path) override;
    bool deleteDirectory(const QString &path) override;
    QString contactsVCardFile() override;
    QString pluginIndexUrl() override;

private:
    // Not owned: the delegate must outlive this object.
    AppDelegate &app;
};

} // namespace vq::app
