/*
 * Answers the Worlds screens in one of two ways: by reading or writing fields of the AppDelegate,
 * or by passing the call on to the central controller through app.refToTab. Nothing is cached, so
 * an answer reflects the shared state at the moment of the call. The controller sets refToTab in
 * its viewDidLoad, so the forwarding methods need that to have run first.
 */
#include "app/WorldsServices.h"

#include "app/AppDelegate.h"
#include "app/tabViewController.h"
#include "platform/AppPaths.h"
#include "worlds/WorldsViewController.h"

#include <QDir>

namespace vq::app {

WorldsServices::WorldsServices(AppDelegate &appDelegate) : app(appDelegate) {}

QString WorldsServices::documentsPath()
{
    return app.documentsDirPath;
}

QString WorldsServices::temporaryPath()
{
    // QDir drops a trailing slash, so "/tmp" and "/tmp/" both come out as "/tmp/" and callers can
    // append a file name directly.
    return QDir(platform::AppPaths::tempPath()).path() + QLatin1Char('/');
}

QString WorldsServices::signedInUserId()
{
    // Signed out means no localPlayer, which callers see as an empty id.
    return app.localPlayer ? app.localPlayer->userId : QString();
}

int WorldsServices::serverState()
{
    return app.VQState;
}

store::ConfigStore &WorldsServices::configStore()
{
    // The controller makes the store before any screen exists and keeps it for the app's life.
    return *app.allConfig;
}

store::ServerConfigurationPtr WorldsServices::selectedConfig()
{
    return app.selectedConfig;
}

void WorldsServices::saveConfig()
{
    app.refToTab->saveConfig();
}

void WorldsServices::sendServerRequest(const QString &name, const QVariantMap &parameters,
                                       worlds::WorldRequestReply reply)
{
    app.refToTab->sendServerRequest(
        name, parameters,
        [reply = std::move(reply)](const QString &data, const QByteArray &raw,
                                   const std::optional<store::ApiError> &error) {
            // The Worlds side learns only whether the request failed: the ApiError's details stop
            // here and reply gets true when one is present.
            reply(data, raw, error.has_value());
        });
}

void WorldsServices::showAlert(const QString &title, const QString &message)
{
    app.refToTab->showAlert(title, message);
}

void WorldsServices::showLoader(platform::Screen *over)
{
    app.refToTab->showLoader(over);
}

void WorldsServices::hideLoader()
{
    app.refToTab->hideLoader();
}

void WorldsServices::connectionError()
{
    app.refToTab->connectionError();
}

bool WorldsServices::copyDirectory(const QString &from, const QString &to)
{
    return app.refToTab->copyDirectory(from, to);
}

bool WorldsServices::moveDirectory(const QString &from, const QString &to)
{
    return app.refToTab->moveDirectory(from, to);
}

bool WorldsServices::deleteDirectory(const QString &path)
{
    return app.refToTab->deleteDirectory(path);
}

QJsonObject WorldsServices::popupWorldDict()
{
    return app.popupWorldDict;
}

worlds::WorldKind WorldsServices::popupWorldType()
{
    return static_cast<worlds::WorldKind>(app.popupWorldType);
}

// Dictionary and kind describe one world, so they are replaced together; the kind is kept as an
// int and cast back in popupWorldType.
void WorldsServices::setPopupWorld(const QJsonObject &world, worlds::WorldKind kind)
{
    app.popupWorldDict = world;
    app.popupWorldType = static_cast<int>(kind);
}

void WorldsServices::downloadWorld(qint64 worldId)
{
    app.refToTab->downloadWorld(worldId);
}

void WorldsServices::reloadWorlds()
{
    if (app.refToWorlds)
        app.refToWorlds->reloadWorlds();
}

} // namespace vq::app
