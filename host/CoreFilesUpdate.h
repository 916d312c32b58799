#pragma once

#include "platform/ZipArchive.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

namespace vq::platform {
class FileDownloader;
struct DownloadResponse;
} // namespace vq::platform

namespace vq::store {
class AccountApiClient;
}

namespace vq::host {

// What the core-files update asks of the central controller. Every call comes on the main
// thread.
class CoreFilesUpdateHost
{
public:
    virtual ~CoreFilesUpdateHost() = default;

    // The progress overlay (the shared hud): hides the one shown (animated) and shows a new
    // one on the controller's view (not animated), spinning, with this label.
    virtual void showUpdateOverlay(const QString &label) = 0;
    virtual void setUpdateOverlayLabel(const QString &label) = 0;
    // Switches the overlay to its determinate ring.
    virtual void showUpdateOverlayRing() = 0;
    virtual void setUpdateOverlayProgress(double fraction) = 0;

    // Dismisses the current network alert with button index 0, not animated.
    virtual void dismissNetworkAlert() = 0;
    // An alert with one button "OK" and no delegate, tag 0, that becomes the current network
    // alert.
    virtual void showNetworkAlert(const QString &title, const QString &message) = 0;
    // An alert with one button "OK", tag 7, whose button ends the app with exit status 0.
    virtual void showCorruptCoreAlert(const QString &title, const QString &message) = 0;

    // The installed core's internal_version, "0" when none is known.
    virtual QString internalVersion() const = 0;
    virtual void loadConfig() = 0;
    // The description of the update just downloaded, shown once by the next configuration
    // load; an empty text clears it.
    virtual void setUpdateDescription(const QString &description) = 0;
    virtual void appStartup() = 0;
};

// Asks the account server for a newer core ("get_update") each time the connection is
// confirmed, unpacks the archive into the documents folder and finishes start-up; reports a
// core that failed its digest check. Lives on the main thread.
class CoreFilesUpdate : public QObject, private platform::ZipArchiveDelegate
{
    Q_OBJECT
public:
    static constexpr const char *requestName = "get_update";

    CoreFilesUpdate(CoreFilesUpdateHost &host, const store::AccountApiClient &api,
                    QObject *parent = nullptr);

    void checkForUpdates();
    // Downloads the archive of the request into the temporary folder and unpacks it.
    void downloadUpdate(const QString &name, const QVariantMap &parameters);
    // A core file failed its digest: "2.bin" goes, so the next launch fetches the whole core
    // again, and the owner is told. Any thread.
    void failSSH();

private:
    void onResponse(const platform::DownloadResponse &response);
    void onProgress(qint64 received, qint64 expected);
    void onCompletion(const QString &archivePath, bool completed);
    void gotNoAU();
    void zipArchiveDidUnzip(const QString &archivePath, const QString &destination) override;

    CoreFilesUpdateHost &m_host;
    const store::AccountApiClient &m_api;
    QPointer<platform::FileDownloader> m_downloader;
    bool m_transferGotData = false;
    // The download's outcome has been acted on: start-up or the failure path, never both.
    bool m_settled = false;
};

} // namespace vq::host
