#pragma once

#include "platform/ZipArchive.h"
#include "worlds/WorldInstall.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <optional>

namespace vq::platform {
class FileDownloader;
struct DownloadResponse;
} // namespace vq::platform

namespace vq::worlds {

class WorldDownloadHost;

struct WorldDownloadSettings
{
    QString challengeSalt;
    platform::ZipLimits archiveLimits;
    QString documentsPath;
    QString tempPath;
    std::chrono::milliseconds timeout{30000};
};

// What the challenge reply asks: the challenge to answer and the folder name the world gets.
struct WorldChallenge
{
    QString challenge;
    QString folderName;

    // Nothing for a reply without a challenge, or whose name is not one plain folder name.
    static std::optional<WorldChallenge> fromReply(const QString &data);
};

// Fetches one world of the catalogue: a challenge ("get_world_request1"), the archive of the
// request signed with its answer ("get_world_request2") into the temporary folder, and its
// installation as "tworlds/<filename>" off the main thread. Ends with "World Downloaded!",
// with "World Too Large" for an archive past the limits, or with the connection error, the
// popup closed every way. Main thread.
class WorldDownload : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *challengeRequest = "get_world_request1";
    static constexpr const char *archiveRequest = "get_world_request2";

    WorldDownload(WorldDownloadHost &host, WorldDownloadSettings settings,
                  QObject *parent = nullptr);
    ~WorldDownload() override;

    // Nothing happens while no account is signed in.
    void downloadWorld(qint64 worldId);
    // Downloads the signed request into the temporary folder and installs it as the folder.
    void startDownload(const QString &folderName, const QString &requestName,
                       const QVariantMap &parameters);
    // Ends a failed download.
    void worldConnectionError();

private:
    void onChallenge(qint64 worldId, const QString &playerId, const QString &data, bool failed);
    void onResponse(const platform::DownloadResponse &response);
    void onProgress(qint64 received, qint64 expected);
    void onCompletion(const QString &archivePath, bool completed);
    void onInstalled(WorldInstallResult result);

    WorldDownloadHost &m_host;
    WorldDownloadSettings m_settings;
    QPointer<platform::FileDownloader> m_downloader;
    QString m_folderName;
    bool m_transferGotData = false;
    // The running download has taken its end: the error or the installation.
    bool m_settled = false;
};

} // namespace vq::worlds
