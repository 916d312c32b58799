#pragma once

#include "config/SettingsHost.h"
#include "store/ConfigStore.h"
#include "tests/support/TestEnvironment.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QStringList>

#include <memory>

namespace vq::test {

// The shared state and central controller as the configuration screens see them, over a real
// store in fresh documents and temporary folders. Alerts and requests are recorded.
class FakeSettingsHost : public config::SettingsHost
{
public:
    FakeSettingsHost();

    store::ConfigStore &configStore() override { return m_store; }
    void loadConfig() override { m_store.loadConfig(); }
    void saveConfig() override { m_store.saveConfig(); }
    QString documentsPath() override { return m_folders.documentsPath(); }
    int serverState() override { return state; }
    QString signedInUserId() override { return userId; }
    QString hostingAddress() override { return address; }
    store::ServerConfigurationPtr selectedConfig() override { return selected; }
    void setSelectedConfig(store::ServerConfigurationPtr configuration) override { selected = configuration; }
    void setEditingConfig(store::ServerConfigurationPtr configuration) override { editing = configuration; }
    void showAlert(const QString &title, const QString &message) override { alerts.append({title, message}); }
    void showSignInRequired() override { ++signInRequests; }
    void showLoader(platform::Screen *) override { loaderShown = true; }
    void hideLoader() override { loaderShown = false; }
    void connectionError() override { ++connectionErrors; }
    void getFriends(std::function<void()> success, std::function<void()> failure,
                    std::function<void()> listsLoaded) override;
    bool copyDirectory(const QString &from, const QString &to) override;
    bool createDirectory(const QString &path) override;
    bool deleteDirectory(const QString &path) override;
    QString contactsVCardFile() override { return vCardFile; }
    QString pluginIndexUrl() override { return pluginIndex; }

    // Test helpers.
    QString documentFile(const QString &relativePath) const;
    void writeDocument(const QString &relativePath, const QByteArray &content) const;
    // Stores a configuration with the given values under its name and saves.
    store::ServerConfigurationPtr addConfiguration(const QString &name, QJsonObject values);
    QStringList listedNames() const;
    // Writes "2.bin" with this core information and loads the store again.
    void loadCoreInfo(const QJsonObject &info);
    QStringList alertTitles() const;

    int state = 0;
    QString userId;
    QString address;
    store::ServerConfigurationPtr selected;
    store::ServerConfigurationPtr editing;
    QList<QPair<QString, QString>> alerts;
    int signInRequests = 0;
    bool loaderShown = false;
    int connectionErrors = 0;
    bool friendsLoadSucceeds = true;
    // While set, a friends load waits: its handlers for the lists and for the whole load are kept
    // here.
    bool holdFriendsLoad = false;
    std::function<void()> heldFriendsLists;
    std::function<void()> heldFriendsLoad;
    QString vCardFile;
    QString pluginIndex = QStringLiteral("https://plugins.example/list");

private:
    ScopedAppFolders m_folders;
    store::ConfigStore m_store;
};

} // namespace vq::test
