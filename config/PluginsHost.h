#pragma once

#include "store/ServerConfiguration.h"

#include <QString>

namespace vq::platform {
class Screen;
}

namespace vq::config {

// What the plugins browser and the configuration file editor need from the central controller
// and the shared state. The app implements it; every call comes on the main thread.
class PluginsHost
{
public:
    virtual ~PluginsHost() = default;

    virtual QString documentsPath() = 0;
    // The configuration whose plugins folder is browsed.
    virtual store::ServerConfigurationPtr editingConfig() = 0;
    // The absolute path of the file the editor opens.
    virtual QString fileEditPath() = 0;
    virtual void setFileEditPath(const QString &path) = 0;

    virtual void showLoader(platform::Screen *over) = 0;
    virtual void hideLoader() = 0;
};

} // namespace vq::config
