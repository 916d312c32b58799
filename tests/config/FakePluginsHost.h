#pragma once

#include "config/PluginsHost.h"

#include <QString>

namespace vq::test {

// The shared state and central controller as the plugins screens see them.
class FakePluginsHost : public config::PluginsHost
{
public:
    QString documentsPath() override { return documents; }
    store::ServerConfigurationPtr editingConfig() override { return editing; }
    QString fileEditPath() override { return editPath; }
    void setFileEditPath(const QString &path) override { editPath = path; }
    void showLoader(platform::Screen *) override { loaderShown = true; }
    void hideLoader() override { loaderShown = false; }

    QString documents;
    store::ServerConfigurationPtr editing;
    QString editPath;
    bool loaderShown = false;
};

} // namespace vq::test
