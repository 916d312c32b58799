/*
 * Takes one world from challenge to finished folder as a chain of callbacks, each step starting
 * the next. The challenge reply supplies the folder name and the text to answer; the signed URL
 * then feeds a downloader, whose completion hands the archive to a pool thread, and the result is
 * posted back to the main thread. m_settled ties the steps together: it is cleared when a download
 * begins and set once its end is decided, so a late callback cannot report a second end. The
 * worker works on copies and leaves the members alone.
 */
#include "worlds/WorldDownload.h"

#include "platform/FileDownloader.h"
#include "platform/MainThread.h"
#include "worlds/WorldDownloadHost.h"
#include "worlds/WorldFolders.h"
#include "worlds/WorldRating.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>

namespace vq::worlds {

// Needs no separate parse check: text that is not a JSON object gives an empty object, and a
// missing or non-string field reads as an empty string. Both then fail the test below.
std::optional<WorldChallenge> WorldChallenge::fromReply(const QString &data)
{
    const QJsonObject reply = QJsonDocument::fromJson(data.toUtf8()).object();
    WorldChallenge challenge{reply.value(QLatin1String("challenge")).toString(),
                             reply.value(QLatin1String("filename")).toString()};
    // The name becomes a folder under "tworlds": anything but one plain name is refused.
    if (challenge.challenge.isEmpty() || !worldFolders::isPlainEntryName(challenge.folderName))
        return std::nullopt;
    return challenge;
}

// The host is held by reference, so it must outlive this object.
WorldDownload::WorldDownload(WorldDownloadHost &host, WorldDownloadSettings settings,
                             QObject *parent)
    : QObject(parent), m_host(host), m_settings(std::move(settings))
{
}

WorldDownload::~WorldDownload() = default;

void WorldDownload::downloadWorld(qint64 worldId)
{
    // The id is kept for the whole exchange, so the archive request names the same player as the
    // challenge even if the account changes in between.
    const QString playerId = m_host.signedInUserId();
    if (playerId.isEmpty())
        return;
    // Cleared before the request because onChallenge may end in worldConnectionError, which would
    // stay silent if an earlier download had left the flag set.
    m_settled = false;
    m_host.sendServerRequest(
        QLatin1String(challengeRequest),
        {{QStringLiteral("playerId"), playerId}, {QStringLiteral("id"), worldId}},
        [self = QPointer(this), worldId, playerId](const QString &data, const QByteArray &,
                                                   bool failed) {
            // The reply can arrive after this object is gone; the QPointer is null then and the
            // reply is dropped.
            if (self)
                self->onChallenge(worldId, playerId, data, failed);
        });
}

void WorldDownload::onChallenge(qint64 worldId, const QString &playerId, const QString &data,
                                bool failed)
{
    // No overlay is up at this stage, so the host is told directly instead of through
    // worldConnectionError, which would also hide one.
    if (failed || data == QLatin1String("NOK")) {
        m_host.connectionError();
        m_host.dismissWorldDetail();
        return;
    }
    const auto challenge = WorldChallenge::fromReply(data);
    if (!challenge) {
        worldConnectionError();
        return;
    }
    startDownload(challenge->folderName, QLatin1String(archiveRequest),
                  {{QStringLiteral("playerId"), playerId},
                   {QStringLiteral("id"), worldId},
                   {QStringLiteral("response"),
                    worldChallengeAnswer(m_settings.challengeSalt, worldId, challenge->challenge)}});
}

void WorldDownload::startDownload(const QString &folderName, const QString &requestName,
                                  const QVariantMap &parameters)
{
    // Clears a file of that name left by an earlier attempt. A missing file makes remove return
    // false, which is fine here.
    QFile::remove(QDir(m_settings.tempPath).filePath(requestName));
    const QUrl url = m_host.signedUrl(requestName, parameters);
    m_host.showDownloadOverlay(QStringLiteral("Requesting..."));
    // The state onCompletion reads is reset before the transfer starts, so nothing from an earlier
    // download carries over.
    m_folderName = folderName;
    m_transferGotData = false;
    m_settled = false;

    // Deletion waits for the event loop, since this call may come from within one of the old
    // downloader's own callbacks.
    if (m_downloader)
        m_downloader->deleteLater();
    auto *downloader = new platform::FileDownloader(
        {m_settings.timeout, m_host.sslConfiguration()}, this);
    // Must be set before start: the condition passed to guarded compares against it, and it holds
    // only for the newest downloader, not for one that has been replaced.
    m_downloader = downloader;
    downloader->start(
        url, m_settings.tempPath,
        platform::FileDownloader::guarded(
            {[this](const platform::DownloadResponse &response) { onResponse(response); },
             [this](qint64 received, qint64 expected) { onProgress(received, expected); },
             [this](const QString &) { worldConnectionError(); },
             [this](const QString &archivePath, bool completed) {
                 onCompletion(archivePath, completed);
             }},
            [this, downloader] { return m_downloader == downloader; }));
}

// Without the header the flag stays false, and onCompletion later treats even a completed transfer
// as a failure.
void WorldDownload::onResponse(const platform::DownloadResponse &response)
{
    if (!response.hasHeader("Content-Length"))
        return;
    m_transferGotData = true;
    m_host.setDownloadOverlayLabel(QStringLiteral("Downloading..."));
}

void WorldDownload::onProgress(qint64 received, qint64 expected)
{
    // An unknown or zero total leaves the ring as it is and avoids a division by zero. The casts
    // keep the fraction: 512 of 2048 bytes gives 0.25, where integer division would give 0.
    if (expected > 0)
        m_host.setDownloadOverlayProgress(double(received) / double(expected));
}

void WorldDownload::onCompletion(const QString &archivePath, bool completed)
{
    // A download that did not complete has reported its error already.
    if (m_settled || !completed)
        return;
    // Without a length the server refused: the body is its JSON answer, not an archive.
    if (!m_transferGotData) {
        worldConnectionError();
        return;
    }
    // From here a late error from the transfer returns early in worldConnectionError, so it cannot
    // close the popup while the archive is being unpacked. onInstalled decides the end instead.
    m_settled = true;
    // Unpacking a large world takes seconds: off the main thread, with the overlay still up.
    const WorldInstall install(m_settings.documentsPath, m_settings.tempPath,
                               m_settings.archiveLimits);
    // The lambda owns copies of the installer, the path and the folder name, because a later
    // startDownload may change m_folderName meanwhile. The QPointer is only passed along here and
    // is tested on the main thread, where the object lives.
    QThreadPool::globalInstance()->start(
        [install, archivePath, folderName = m_folderName, self = QPointer(this)] {
            const WorldInstallResult result = install.install(archivePath, folderName);
            platform::postToMain([self, result] {
                if (self)
                    self->onInstalled(result);
            });
        });
}

void WorldDownload::onInstalled(WorldInstallResult result)
{
    // Not a connection problem: trying again would fetch the same archive.
    if (result == WorldInstallResult::TooLarge) {
        m_host.hideDownloadOverlay();
        m_host.showAlert(QStringLiteral("World Too Large"),
                         QStringLiteral("This world holds more files or data than Vesk Varnoquill "
                                        "unpacks, so it was not installed."));
        m_host.dismissWorldDetail();
        return;
    }
    if (result != WorldInstallResult::Installed) {
        // onCompletion set the flag before the installation. Unless it is cleared,
        // worldConnectionError would return at once and leave the overlay up with no message.
        m_settled = false;
        worldConnectionError();
        return;
    }
    m_host.reloadWorlds();
    m_host.hideDownloadOverlay();
    m_host.dismissWorldDetail();
    m_host.showAlert(QStringLiteral("World Downloaded!"),
                     QStringLiteral("The world is ready. Choose it for a configuration in "
                                    "Settings to play on it."));
}

// Several paths can lead here for one download; the first one reports and the rest return. The
// flag is set before the host is called, so a nested call returns as well.
void WorldDownload::worldConnectionError()
{
    if (m_settled)
        return;
    m_settled = true;
    m_host.hideDownloadOverlay();
    m_host.connectionError();
    m_host.dismissWorldDetail();
}

} // namespace vq::worlds
