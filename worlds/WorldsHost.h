#pragma once

#include "store/ConfigStore.h"
#include "store/ServerConfiguration.h"
#include "worlds/WorldDownloadHost.h"
#include "worlds/WorldLists.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

namespace vq::platform {
class Screen;
}

namespace vq::worlds {

// What the Worlds screen, its world menu and the world detail popup need from the central
// controller and the shared state. The app implements it; every call comes on the main thread.
class WorldsHost
{
public:
    virtual ~WorldsHost() = default;

    virtual QString documentsPath() = 0;
    // With its trailing separator.
    virtual QString temporaryPath() = 0;
    // The signed-in account's user id; empty while nobody is signed in.
    virtual QString signedInUserId() = 0;
    // The server state: 0 while stopped.
    virtual int serverState() = 0;

    // The configurations, the one the server runs with, and saving them.
    virtual store::ConfigStore &configStore() = 0;
    virtual store::ServerConfigurationPtr selectedConfig() = 0;
    virtual void saveConfig() = 0;

    // An account API request; the reply comes on the main thread, or never for a refusal. The
    // reply is let go once the request has ended, whether it came or not.
    virtual void sendServerRequest(const QString &name, const QVariantMap &parameters,
                                   WorldRequestReply reply) = 0;

    virtual void showAlert(const QString &title, const QString &message) = 0;
    virtual void showLoader(platform::Screen *over) = 0;
    virtual void hideLoader() = 0;
    virtual void connectionError() = 0;

    // Paths relative to the documents folder; a move or copy first removes the destination.
    virtual bool copyDirectory(const QString &from, const QString &to) = 0;
    virtual bool moveDirectory(const QString &from, const QString &to) = 0;
    virtual bool deleteDirectory(const QString &path) = 0;

    // The world the detail popup shows, handed over by the Worlds screen.
    virtual QJsonObject popupWorldDict() = 0;
    virtual WorldKind popupWorldType() = 0;
    virtual void setPopupWorld(const QJsonObject &world, WorldKind kind) = 0;

    // Starts the download of a catalogue world (the central controller's).
    virtual void downloadWorld(qint64 worldId) = 0;
    // Rebuilds the Worlds screen when it is alive.
    virtual void reloadWorlds() = 0;
};

} // namespace vq::worlds
