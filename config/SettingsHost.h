#pragma once

#include "store/ConfigStore.h"
#include "store/ServerConfiguration.h"

#include <QString>

#include <functional>

namespace vq::platform {
class Screen;
}

namespace vq::config {

// What the configuration screens need from the central controller and the shared state. The
// central controller implements it; every call comes on the main thread.
class SettingsHost
{
public:
    virtual ~SettingsHost() = default;

    virtual store::ConfigStore &configStore() = 0;
    // Reloads the store from its file (every unsaved change is dropped) and saves it.
    virtual void loadConfig() = 0;
    virtual void saveConfig() = 0;
    virtual QString documentsPath() = 0;

    // The server state: 0 while stopped.
    virtual int serverState() = 0;
    // The signed-in account's user id; empty while nobody is signed in.
    virtual QString signedInUserId() = 0;
    // The account's public hosting address; empty while it has none.
    virtual QString hostingAddress() = 0;

    // The configuration the server starts with (a stored record), and the one being edited (the
    // editor's own copy, or the stored record whose plugins are being edited).
    virtual store::ServerConfigurationPtr selectedConfig() = 0;
    virtual void setSelectedConfig(store::ServerConfigurationPtr configuration) = 0;
    virtual void setEditingConfig(store::ServerConfigurationPtr configuration) = 0;

    virtual void showAlert(const QString &title, const QString &message) = 0;
    // The "Sign In required." alert.
    virtual void showSignInRequired() = 0;
    virtual void showLoader(platform::Screen *over) = 0;
    virtual void hideLoader() = 0;
    virtual void connectionError() = 0;
    // Loads the account's friends in two transfers, the friends lists and then the contacts;
    // `listsLoaded` runs between them. The handlers may run on any thread.
    virtual void getFriends(std::function<void()> success, std::function<void()> failure,
                            std::function<void()> listsLoaded) = 0;

    // Paths relative to the documents folder; results are not looked at by the screens.
    virtual bool copyDirectory(const QString &from, const QString &to) = 0;
    virtual bool createDirectory(const QString &path) = 0;
    virtual bool deleteDirectory(const QString &path) = 0;

    // The vCard file the contact picker reads its e-mail contacts from.
    virtual QString contactsVCardFile() = 0;
    // The address of the public plugin index's list, named in the plugins help.
    virtual QString pluginIndexUrl() = 0;
};

} // namespace vq::config
