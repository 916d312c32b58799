#pragma once

#include "app/tabViewController.h"
#include "host/CoreFilesUpdate.h"

namespace vq::app {

// The central controller as the core-files update sees it: the shared progress overlay, the
// current network alert, the configuration store and start-up.
class tabViewController::CoreFilesHost final : public host::CoreFilesUpdateHost
{
public:
    explicit CoreFilesHost(tabViewController &controller);

    void showUpdateOverlay(const QString &label) override;
    void setUpdateOverlayLabel(const QString &label) override;
    void showUpdateOverlayRing() override;
    void setUpdateOverlayProgress(double fraction) override;
    void dismissNetworkAlert() override;
    void showNetworkAlert(const QString &title, const QString &message) override;
    void showCorruptCoreAlert(const QString &title, const QString &message) override;
    QString internalVersion() const override;
    void loadConfig() override;
    void setUpdateDescription(const QString &description) override;
    void appStartup() override;

private:
    tabViewController &m_controller;
};

} // namespace vq::app
