/*
 * Serves world downloads with account requests, signed URLs and a progress overlay. Requests and
 * reloads go through the delegate's worldsServices, while URL signing, TLS settings and alerts go
 * through the controller. The overlay calls share m_overlay: showDownloadOverlay sets it, and the
 * label, progress and hide calls do nothing while it is null.
 */
#include "app/WorldDownloadServices.h"

#include "app/AppDelegate.h"
#include "app/tabViewController.h"
#include "worlds/WorldDetailViewController.h"

namespace vq::app {

WorldDownloadServices::WorldDownloadServices(AppDelegate &appDelegate) : app(appDelegate) {}

QString WorldDownloadServices::signedInUserId()
{
    return app.worldsServices.signedInUserId();
}

void WorldDownloadServices::sendServerRequest(const QString &name, const QVariantMap &parameters,
                                              worlds::WorldRequestReply reply)
{
    app.worldsServices.sendServerRequest(name, parameters, std::move(reply));
}

QUrl WorldDownloadServices::signedUrl(const QString &name, const QVariantMap &parameters)
{
    return app.refToTab->accountApi().signedUrl(name, parameters);
}

QSslConfiguration WorldDownloadServices::sslConfiguration()
{
    return app.refToTab->accountApi().sslConfiguration();
}

void WorldDownloadServices::showDownloadOverlay(const QString &label)
{
    // The overlay is drawn on the world detail screen, so without that screen none is made.
    if (!app.refToWorldDetail)
        return;
    // The old overlay is hidden before its pointer is overwritten; otherwise nothing here could
    // reach it any more.
    if (m_overlay)
        m_overlay->hideOverlay(false);
    m_overlay = platform::ProgressOverlay::showOn(app.refToWorldDetail->view(), false);
    m_overlay->setMode(platform::ProgressOverlay::Mode::Determinate);
    m_overlay->setLabelText(label);
}

void WorldDownloadServices::setDownloadOverlayLabel(const QString &label)
{
    if (m_overlay)
        m_overlay->setLabelText(label);
}

void WorldDownloadServices::setDownloadOverlayProgress(double fraction)
{
    if (m_overlay)
        m_overlay->setProgress(fraction);
}

void WorldDownloadServices::hideDownloadOverlay()
{
    if (m_overlay)
        m_overlay->hideOverlay(true);
}

void WorldDownloadServices::connectionError()
{
    app.refToTab->connectionError();
}

void WorldDownloadServices::showAlert(const QString &title, const QString &message)
{
    app.refToTab->showAlert(title, message);
}

void WorldDownloadServices::dismissWorldDetail()
{
    // The detail screen may already have been closed while the download ran, and then there is
    // nothing to dismiss.
    if (app.refToWorldDetail)
        app.refToWorldDetail->dismissScreen(false);
}

void WorldDownloadServices::reloadWorlds()
{
    app.worldsServices.reloadWorlds();
}

} // namespace vq::app
