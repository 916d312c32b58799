#pragma once

#include "platform/ProgressOverlay.h"
#include "worlds/WorldDownloadHost.h"

#include <QPointer>

namespace vq::app {

class AppDelegate;

// The world download's view of the central controller: the account API, the download's progress
// overlay over the world detail popup, and the screens it ends in.
class WorldDownloadServices : public worlds::WorldDownloadHost
{
public:
    explicit WorldDownloadServices(AppDelegate &app);

    QString signedInUserId() override;
    void sendServerRequest(const QString &name, const QVariantMap &parameters,
                           worlds::WorldRequestReply reply) override;
    QUrl signedUrl(const QString &name, const QVariantMap &parameters) override;
    QSslConfiguration sslConfiguration() override;
    void showDownloadOverlay(const QString &label) override;
    void setDownloadOverlayLabel(const QString &label) override;
    void setDownloadOverlayProgress(double fraction) override;
    void hideDownloadOverlay() override;
    void connectionError() override;
    void showAlert(const QString &title, const QString &message) override;
    void dismissWorldDetail() override;
    void reloadWorlds() override;

private:
    AppDelegate &app;
    // The popup's own: the shared overlay of the network alerts and the core-files update may be
    // on show under the popup, and only its own flows may take it down.
    QPointer<platform::ProgressOverlay> m_overlay;
};

} // namespace vq::app
