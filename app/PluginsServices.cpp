/*
 * Hands the plugin screens the delegate's shared fields, read afresh at each call, and passes
 * loader requests on to the central controller.
 */
#include "app/PluginsServices.h"

#include "app/AppDelegate.h"
#include "app/tabViewController.h"

namespace vq::app {

PluginsServices::PluginsServices(AppDelegate &appDelegate) : app(appDelegate) {}

QString PluginsServices::documentsPath()
{
    return app.documentsDirPath;
}

store::ServerConfigurationPtr PluginsServices::editingConfig()
{
    return app.editingConfig;
}

QString PluginsServices::fileEditPath()
{
    return app.fileEditPath;
}

void PluginsServices::setFileEditPath(const QString &path)
{
    app.fileEditPath = path;
}

void PluginsServices::showLoader(platform::Screen *over)
{
    // Without a controller the request is dropped, so these two calls may come before it exists.
    if (app.refToTab)
        app.refToTab->showLoader(over);
}

void PluginsServices::hideLoader()
{
    if (app.refToTab)
        app.refToTab->hideLoader();
}

} // namespace vq::app
