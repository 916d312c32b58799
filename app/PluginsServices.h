#pragma once

#include "config/PluginsHost.h"

namespace vq::app {

class AppDelegate;

// The plugins browser's and the file editor's view of the shared state and the central
// controller.
class PluginsServices : public config::PluginsHost
{
public:
    explicit PluginsServices(AppDelegate &app);

    QString documentsPath() override;
    store::ServerConfigurationPtr editingConfig() override;
    QString fileEditPath() override;
    void setFileEditPath(const QString &path) override;
    void showLoader(platform::Screen *over) override;
    void hideLoader() override;

private:
    AppDelegate &app;
};

} // namespace vq::app
