/*
 * Runs the core update from request to start-up. checkForUpdates shows the overlay, loads the
 * configuration and calls downloadUpdate, whose downloader reports back through onResponse,
 * onProgress, gotNoAU and onCompletion. A good archive is unpacked and zipArchiveDidUnzip starts
 * the app; the other outcomes go to gotNoAU, which starts the app with the installed core or,
 * without one, shows an alert. m_transferGotData and m_settled belong to the current download and
 * keep its outcome from being handled twice.
 */
#include "host/CoreFilesUpdate.h"

#include "platform/AppPaths.h"
#include "platform/FileDownloader.h"
#include "platform/MainThread.h"
#include "store/AccountApiClient.h"
#include "store/ConfigStore.h"

#include <QDir>
#include <QFile>

namespace vq::host {

namespace {

const QString noCore = QStringLiteral("0");
constexpr std::chrono::milliseconds downloadTimeout{30000};

} // namespace

CoreFilesUpdate::CoreFilesUpdate(CoreFilesUpdateHost &host, const store::AccountApiClient &api,
                                 QObject *parent)
    : QObject(parent), m_host(host), m_api(api)
{
}

void CoreFilesUpdate::checkForUpdates()
{
    m_host.dismissNetworkAlert();
    // Chosen before the load, so the first check after launch says it looks for data.
    m_host.showUpdateOverlay(m_host.internalVersion() == noCore
                                 ? QStringLiteral("Checking for data...")
                                 : QStringLiteral("Checking for updates..."));
    m_host.loadConfig();
    // The version is read again here, after the load, so the request carries whatever value the
    // load brought in.
    downloadUpdate(QLatin1String(requestName),
                   {{QStringLiteral("VQInternalVersion"), m_host.internalVersion()},
                    {QStringLiteral("VQ_v3"), QStringLiteral("YES")},
                    {QStringLiteral("VQ_32BIT"), QStringLiteral("NO")}});
}

void CoreFilesUpdate::downloadUpdate(const QString &name, const QVariantMap &parameters)
{
    const QString folder = platform::AppPaths::tempPath();
    // A leftover of an interrupted download is never continued.
    QFile::remove(QDir(folder).filePath(name));
    const QUrl url = m_api.signedUrl(name, parameters);
    // Both flags are reset before the transfer starts, as its callbacks decide by them.
    m_transferGotData = false;
    m_settled = false;

    // The old downloader lives until the event loop deletes it; callbacks it still makes are
    // dropped by the guard below, because m_downloader no longer points to it.
    if (m_downloader)
        m_downloader->deleteLater();
    auto *downloader = new platform::FileDownloader({downloadTimeout, m_api.sslConfiguration()},
                                                    this);
    // Must be set before start, since the guard lets callbacks through only while m_downloader is
    // this downloader.
    m_downloader = downloader;
    downloader->start(
        url, folder,
        platform::FileDownloader::guarded(
            {[this](const platform::DownloadResponse &response) { onResponse(response); },
             [this](qint64 received, qint64 expected) { onProgress(received, expected); },
             [this](const QString &) { gotNoAU(); },
             [this](const QString &archivePath, bool completed) {
                 onCompletion(archivePath, completed);
             }},
            // A newer check replaces this download.
            [this, downloader] { return m_downloader == downloader; }));
}

void CoreFilesUpdate::onResponse(const platform::DownloadResponse &response)
{
    // A response without this header is taken as having no archive. m_transferGotData then stays
    // false, so a later completion does not try to unpack anything.
    if (!response.hasHeader("Content-Length")) {
        gotNoAU();
        return;
    }
    // The header carries line breaks as a backslash followed by "n"; they become real line feeds
    // here.
    m_host.setUpdateDescription(QString::fromUtf8(response.header("Content-Message"))
                                    .replace(QStringLiteral("\\n"), QStringLiteral("\n")));
    m_transferGotData = true;
    m_host.setUpdateOverlayLabel(QStringLiteral("Downloading..."));
    m_host.showUpdateOverlayRing();
}

void CoreFilesUpdate::onProgress(qint64 received, qint64 expected)
{
    // An expected size of zero or less gives no fraction and is skipped; 5 of 20 bytes gives 0.25.
    if (m_transferGotData && expected > 0)
        m_host.setUpdateOverlayProgress(double(received) / double(expected));
}

// The conditions are tested in order, so unzip runs only for a completed, unsettled transfer that
// got data. Success is not handled here: it arrives through zipArchiveDidUnzip, as this object is
// passed as the delegate.
void CoreFilesUpdate::onCompletion(const QString &archivePath, bool completed)
{
    // A failed download or one without an archive has taken its path already.
    if (!m_settled && completed && m_transferGotData
        && platform::ZipArchive::unzip(archivePath, platform::AppPaths::documentsPath(), this)
               != platform::ZipArchive::Result::Unpacked)
        gotNoAU(); // an archive that does not unpack counts as a failed download
    // Unpacked or not, the archive has served.
    QFile::remove(archivePath);
}

void CoreFilesUpdate::zipArchiveDidUnzip(const QString &, const QString &)
{
    // Settled before start-up, so that a failure reported afterwards is ignored by gotNoAU.
    m_settled = true;
    m_host.appStartup();
}

void CoreFilesUpdate::gotNoAU()
{
    // A response without an archive, a download error and a failed unpacking all lead here; only
    // the first to arrive acts.
    if (m_settled)
        return;
    m_settled = true;
    // Nothing new was installed, so there is no update to describe.
    m_host.setUpdateDescription(QString());
    // With a core installed, a failed or empty check does not hold up start-up. With version "0"
    // there is nothing to start, so the overlay stays up with a waiting label.
    if (m_host.internalVersion() != noCore) {
        m_host.appStartup();
        return;
    }
    m_host.showNetworkAlert(
        QStringLiteral("Download Failed!"),
        QStringLiteral("Vesk Varnoquill needs to download some configuration files from the "
                       "internet, but the download failed. Please check your internet connection "
                       "and return to the app to try again."));
    m_host.setUpdateOverlayLabel(QStringLiteral("Waiting for internet..."));
}

void CoreFilesUpdate::failSSH()
{
    // The object may be gone by the time the posted call runs, so the pointer is checked there, on
    // the main thread.
    platform::postToMain([self = QPointer(this)] {
        if (!self)
            return;
        // Removed before the alert appears, because the alert's button ends the app.
        QFile::remove(QDir(platform::AppPaths::documentsPath())
                         .filePath(QLatin1String(store::ConfigStore::coreInfoFileName)));
        self->m_host.showCorruptCoreAlert(
            QStringLiteral("Corrupt Core"),
            QStringLiteral("It looks like your Core files were corrupted. Please restart the app "
                           "to download new ones. Your data/worlds will NOT be lost."));
    });
}

} // namespace vq::host
