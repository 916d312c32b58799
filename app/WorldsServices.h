/*
 * Declares the adapter that lets the Worlds screens work against the WorldsHost interface without
 * depending on the AppDelegate or the central controller. The AppDelegate is only
 * forward-declared, so including this header does not pull in its definition.
 */
#pragma once

#include "worlds/WorldsHost.h"

namespace vq::app {

class AppDelegate;

// The Worlds screens' view of the shared state and the central controller.
class WorldsServices : public worlds::WorldsHost
{
public:
    explicit WorldsServices(AppDelegate &app);

    QString documentsPath() override;
    QString temporaryPath() override;
    QString signedInUserId() override;
    int serverState() override;
    store::ConfigStore &configStore() override;
    store::ServerConfigurationPtr selectedConfig() override;
    void saveConfig() override;
    void sendServerRequest(const QString &name, const QVariantMap &parameters,
                           worlds::WorldRequestReply reply) override;
    void showAlert(const QString &title, const QString &message) override;
    void showLoader(platform::Screen *over) override;
    void hideLoader() override;
    void connectionError() override;
    bool copyDirectory(const QString &from, const QString &to) override;
    bool moveDirectory(const QString &from, const QString &to) override;
    bool deleteDirectory(const QString &path) override;
    QJsonObject popupWorldDict() override;
    worlds::WorldKind popupWorldType() override;
    void setPopupWorld(const QJsonObject &world, worlds::WorldKind kind) override;
    void downloadWorld(qint64 worldId) override;
    void reloadWorlds() override;

private:
    // The adapter's only member, held by reference: the AppDelegate must outlive this object, and
    // what the setters write lands in state shared with the rest of the app.
    AppDelegate &app;
};

} // namespace vq::app
