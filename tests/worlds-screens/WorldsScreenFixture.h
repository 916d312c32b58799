#pragma once

#include "platform/AlertPresenter.h"
#include "standin/world-catalogue/WorldCatalogue.h"
#include "store/AccountApiClient.h"
#include "store/ConfigStore.h"
#include "tests/support/StandInAccount.h"
#include "tests/support/FakeScreenEnvironment.h"
#include "tests/support/TestEnvironment.h"
#include "worlds/WorldDetailViewController.h"
#include "worlds/WorldDownload.h"
#include "worlds/WorldsHost.h"
#include "worlds/WorldsViewController.h"

#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vq::test {

// The Worlds screen and its popup over the stand-in account service with its world catalogue,
// in fresh documents and temporary folders. The fixture plays the central controller and the
// shared state, the world download included, and writes down what the owner is shown.
class WorldsScreenFixture : public ::testing::Test,
                            public worlds::WorldsHost,
                            public worlds::WorldDownloadHost
{
protected:
    WorldsScreenFixture();
    ~WorldsScreenFixture() override;

    // WorldsHost and WorldDownloadHost.
    QString documentsPath() override { return m_folders.documentsPath(); }
    QString temporaryPath() override;
    QString signedInUserId() override { return userId; }
    int serverState() override { return state; }
    store::ConfigStore &configStore() override { return m_store; }
    store::ServerConfigurationPtr selectedConfig() override { return selected; }
    void saveConfig() override;
    void sendServerRequest(const QString &name, const QVariantMap &parameters,
                           worlds::WorldRequestReply reply) override;
    void showAlert(const QString &title, const QString &message) override;
    void showLoader(platform::Screen *) override
    {
        loaderShown = true;
        ++loaderShows;
    }
    void hideLoader() override { loaderShown = false; }
    void connectionError() override { ++connectionErrors; }
    bool copyDirectory(const QString &from, const QString &to) override;
    bool moveDirectory(const QString &from, const QString &to) override;
    bool deleteDirectory(const QString &path) override;
    QJsonObject popupWorldDict() override { return m_popupWorld; }
    worlds::WorldKind popupWorldType() override { return m_popupKind; }
    void setPopupWorld(const QJsonObject &world, worlds::WorldKind kind) override;
    void downloadWorld(qint64 worldId) override { m_download.downloadWorld(worldId); }
    void reloadWorlds() override;
    QUrl signedUrl(const QString &name, const QVariantMap &parameters) override;
    QSslConfiguration sslConfiguration() override { return m_api->sslConfiguration(); }
    void showDownloadOverlay(const QString &label) override { overlayLabels << label; }
    void setDownloadOverlayLabel(const QString &label) override { overlayLabels << label; }
    void setDownloadOverlayProgress(double) override {}
    void hideDownloadOverlay() override {}
    void dismissWorldDetail() override;

    // Test helpers.
    void signIn() { userId = QStringLiteral("player-1"); }
    // Shows the Worlds tab at that size, waiting for the catalogue when signed in.
    void showWorlds(QSize size = {390, 800});
    // The catalogue row of the world with that title, and a tap on it.
    int catalogueRowOf(const QString &title) const;
    void tapCatalogueWorld(const QString &title);
    void waitForCatalogue();
    QString document(const QString &relativePath) const;
    void writeDocument(const QString &relativePath, const QByteArray &content) const;
    // A downloaded world as the stand-in's archive has it, with the given version and rating.
    void installDownloadedWorld(int id, int version, const QJsonValue &rating);
    // A created world with a "level.dat" naming it.
    void createWorld(const QString &folderName);
    QString levelName(const QString &folderName) const;
    store::ServerConfigurationPtr addConfiguration(const QString &name, const QString &world);
    int requestsNamed(const QString &name);
    // "get_image" requests held back meanwhile go out now.
    void releaseHeldImageRequests();
    QStringList alertTitles() const { return m_alertTitles; }
    static platform::Alert *alert(const QString &title);
    void settle();

    ScopedAppFolders m_folders;
    StandInAccount m_standIn;
    standin::WorldCatalogue catalogue;
    // Requests whose reply may still come. Before the client, whose requests still under way
    // count themselves out as it goes.
    int requestsUnderWay = 0;
    std::unique_ptr<store::AccountApiClient> m_api;
    store::ConfigStore m_store;
    FakeScreenEnvironment environment;
    QPointer<worlds::WorldsViewController> refToWorlds;
    QPointer<worlds::WorldDetailViewController> refToWorldDetail;
    worlds::WorldDownload m_download;
    std::unique_ptr<worlds::WorldsViewController> screen;

    QString userId;
    int state = 0;
    store::ServerConfigurationPtr selected;
    bool loaderShown = false;
    int loaderShows = 0;
    // The names of the requests the screens and the download sent, in order.
    QStringList sentRequests;
    // Without a network every request fails.
    bool offline = false;
    // Requests are lost on the way: no reply ever comes.
    bool loseRequests = false;
    // "get_image" requests wait until released.
    bool holdImageRequests = false;
    int connectionErrors = 0;
    QStringList overlayLabels;
    // Runs before each move between these relative paths; true makes the move fail untouched.
    std::function<bool(const QString &from, const QString &to)> beforeMove = [](auto &, auto &) {
        return false;
    };

private:
    QJsonObject m_popupWorld;
    worlds::WorldKind m_popupKind = worlds::WorldKind::NotDownloaded;
    QStringList m_alertTitles;
    struct HeldRequest
    {
        QVariantMap parameters;
        worlds::WorldRequestReply reply;
    };
    QList<HeldRequest> m_heldImageRequests;
    void forward(const QString &name, const QVariantMap &parameters,
                 worlds::WorldRequestReply reply);
};

} // namespace vq::test
