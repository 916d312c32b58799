#include "app/AppDelegate.h"
#include "app/AppInfo.h"
#include "app/MainStoryboard.h"
#include "app/tabViewController.h"
#include "platform/AlertPresenter.h"
#include "platform/Alert.h"
#include "platform/AppPaths.h"
#include "platform/Application.h"
#include "platform/ApplicationLifecycle.h"
#include "platform/Keychain.h"
#include "platform/MainWindow.h"
#include "platform/MakerSettings.h"
#include "platform/MemoryWarnings.h"
#include "platform/PushServiceClient.h"
#include "platform/SignInClient.h"
#include "platform/SingleInstanceLock.h"
#include "platform/VpnTunnelManager.h"

#include <QMessageBox>
#include <QSslConfiguration>

#include <cstdio>

using namespace vq;

namespace {

// With VARNOQUILL_TRACE_ALERTS=1 each alert's title goes to stderr as it shows, so that a run
// without a display can be followed from outside.
void traceAlertsWhenAsked()
{
    if (qEnvironmentVariableIntValue("VARNOQUILL_TRACE_ALERTS") != 1)
        return;
    QObject::connect(&platform::AlertPresenter::instance(), &platform::AlertPresenter::shown,
                     [](platform::Alert *alert) {
                         std::fprintf(stderr, "alert: %s\n", qPrintable(alert->title()));
                         std::fflush(stderr);
                     });
}

} // namespace

int main(int argc, char **argv)
{
    platform::Application application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(app::appName));
    QApplication::setApplicationVersion(QString::fromLatin1(app::appShortVersion));

    // A second copy on the same documents folder would overwrite the first one's store with
    // its own: it hands over to the running copy before anything of the folder is read.
    platform::SingleInstanceLock singleInstance(platform::AppPaths::documentsPath());
    if (!singleInstance.claim()) {
        const QString name = QString::fromLatin1(app::appName);
        const QString notice = QStringLiteral("%1 is already running.").arg(name);
        std::fprintf(stderr, "varnoquill: %s\n", qPrintable(notice));
        if (!singleInstance.askRunningCopyForward())
            QMessageBox::information(nullptr, name, notice);
        return 0;
    }

    QString error;
    const std::optional<platform::MakerSettings> settings =
        platform::MakerSettings::load(platform::MakerSettings::path(), &error);
    if (!settings) {
        std::fprintf(stderr, "varnoquill: %s\n", qPrintable(error));
        return 1;
    }
    traceAlertsWhenAsked();
    application.setSignInAuthorizationUrl(
        platform::SignInClient::authorizationUrl(settings->accountsServiceHost()));
    // The sign-in provider's pages and people services are trusted as the account API is.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(settings->apiCaCertificateFile());
    QSslConfiguration::setDefaultConfiguration(tls);

    app::AppDelegate appDelegate;
    app::registerMainStoryboard(appDelegate.mainStoryboard, appDelegate);
    platform::MemoryPressureMonitor memoryPressure;
    memoryPressure.start();

    // The tunnel to the maker's network; its profile is kept with the app's configuration.
    platform::Keychain keychain;
    platform::VpnTunnelManager vpnManager(
        platform::AppPaths::configPath() + QStringLiteral("/vpn-profile.json"), keychain);
    platform::MainWindow window(
        std::make_unique<app::tabViewController>(appDelegate, *settings, &vpnManager));
    window.setWindowTitle(QString::fromLatin1(app::appName));
    appDelegate.window = &window;
    QObject::connect(&singleInstance, &platform::SingleInstanceLock::anotherStartAsked, &window,
                     &platform::MainWindow::bringForward);
    platform::ApplicationLifecycle lifecycle(window);
    appDelegate.attachLifecycle(lifecycle);
    platform::PushServiceClient remoteNotifications(settings->pushServiceHost(), tls,
                                                    platform::PushServiceClient::openSettings());
    appDelegate.attachRemoteNotifications(remoteNotifications);

    appDelegate.applicationDidFinishLaunching();
    window.show();
    return QApplication::exec();
}
