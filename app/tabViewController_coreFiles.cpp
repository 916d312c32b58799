// The core-files update of the central controller.
#include "app/CoreFilesHost.h"

#include "platform/MainThread.h"
#include "store/ConfigStore.h"

namespace vq::app {

// The host comes first because the update is built on a reference to it. Members are destroyed in
// reverse order of declaration, so the update goes before both its host and the account client.
host::CoreFilesUpdate &tabViewController::coreFilesUpdate()
{
    if (!m_coreFilesUpdate) {
        m_coreFilesHost = std::make_unique<CoreFilesHost>(*this);
        m_coreFilesUpdate = std::make_unique<host::CoreFilesUpdate>(*m_coreFilesHost, accountApi());
    }
    return *m_coreFilesUpdate;
}

void tabViewController::checkForUpdates()
{
    coreFilesUpdate().checkForUpdates();
}

void tabViewController::failSSH()
{
    // The update and the client it signs with are made on the main thread.
    platform::postToMain([self = QPointer(this)] {
        // Checked when the posted call runs, as the controller may have been destroyed since it
        // was queued.
        if (self)
            self->coreFilesUpdate().failSSH();
    });
}

tabViewController::CoreFilesHost::CoreFilesHost(tabViewController &controller)
    : m_controller(controller)
{
}

void tabViewController::CoreFilesHost::showUpdateOverlay(const QString &label)
{
    AppDelegate &app = m_controller.app;
    // The old overlay is hidden before the pointer is overwritten; afterwards app.hud could no
    // longer reach it.
    if (app.hud)
        app.hud->hideOverlay(true);
    app.hud = platform::ProgressOverlay::showOn(m_controller.view(), false);
    app.hud->setLabelText(label);
}

// This and the other overlay setters do nothing when no overlay is present.
void tabViewController::CoreFilesHost::setUpdateOverlayLabel(const QString &label)
{
    if (platform::ProgressOverlay *hud = m_controller.app.hud)
        hud->setLabelText(label);
}

void tabViewController::CoreFilesHost::showUpdateOverlayRing()
{
    if (platform::ProgressOverlay *hud = m_controller.app.hud)
        hud->setMode(platform::ProgressOverlay::Mode::Determinate);
}

void tabViewController::CoreFilesHost::setUpdateOverlayProgress(double fraction)
{
    if (platform::ProgressOverlay *hud = m_controller.app.hud)
        hud->setProgress(fraction);
}

void tabViewController::CoreFilesHost::dismissNetworkAlert()
{
    if (platform::Alert *alert = m_controller.m_currentNetworkAlert)
        alert->dismissWithClickedButtonIndex(0, false);
}

void tabViewController::CoreFilesHost::showNetworkAlert(const QString &title,
                                                        const QString &message)
{
    // With no delegate, pressing OK triggers nothing in the controller. The alert is remembered in
    // m_currentNetworkAlert instead, which is how dismissNetworkAlert and the controller's
    // appStartup take it down.
    auto *alert = new platform::Alert(title, message, nullptr, QStringLiteral("OK"));
    alert->setTag(0);
    m_controller.m_currentNetworkAlert = alert;
    alert->present();
}

// Unlike showNetworkAlert, this passes the controller as delegate and leaves m_currentNetworkAlert
// alone, so dismissNetworkAlert and appStartup do not remove the alert.
void tabViewController::CoreFilesHost::showCorruptCoreAlert(const QString &title,
                                                            const QString &message)
{
    // Its button ends the app.
    auto *alert = new platform::Alert(title, message, &m_controller, QStringLiteral("OK"));
    alert->setTag(alertTag::corruptCore);
    alert->present();
}

// Falls back to "0" when there is no store, when it is not loaded yet, or when the core
// information has an empty version, so the result is never empty.
QString tabViewController::CoreFilesHost::internalVersion() const
{
    const store::ConfigStore *store = m_controller.configStore();
    const QString version =
        store && store->isLoaded() ? store->coreInfo().internal_version : QString();
    return version.isEmpty() ? QStringLiteral("0") : version;
}

void tabViewController::CoreFilesHost::loadConfig()
{
    m_controller.loadConfig();
}

void tabViewController::CoreFilesHost::setUpdateDescription(const QString &description)
{
    // Without a store the description is dropped.
    if (store::ConfigStore *store = m_controller.configStore())
        store->setPendingUpdateDescription(description);
}

void tabViewController::CoreFilesHost::appStartup()
{
    m_controller.appStartup();
}

} // namespace vq::app
