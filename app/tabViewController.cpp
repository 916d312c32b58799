/*
 * Builds the tab interface and takes the app through start-up. The constructor wires the
 * configuration store and creates the tabs; viewDidLoad then publishes the controller in the
 * AppDelegate, prepares folders and the loading overlay, and loads the VPN preferences.
 * vpnPreferenceCheck decides from the result whether to install the VPN or show an alert.
 * appStartup is a separate, later stage, reached here through the core-files update's host, and it
 * loads the configuration and starts sign-in.
 */
#include "app/tabViewController.h"

#include "app/CoreFilesHost.h"
#include "app/KeepAliveServices.h"
#include "app/NetworkAlerts.h"
#include "app/ServerControl.h"
#include "app/WorldDownloadServices.h"
#include "host/HostedProgramContract.h"
#include "platform/AppPaths.h"
#include "platform/Keychain.h"
#include "platform/NavigationStack.h"
#include "platform/SignInClient.h"
#include "store/AccountApiClient.h"
#include "worlds/WorldDownload.h"

#include <QCoreApplication>

namespace vq::app {

QStringList tabViewController::mainTabIdentifiers()
{
    return {QStringLiteral("HomeViewController"), QStringLiteral("SettingsViewController"),
            QStringLiteral("PermissionsViewController"), QStringLiteral("WorldsViewController"),
            QStringLiteral("ConsoleViewController")};
}

tabViewController::tabViewController(AppDelegate &appDelegate,
                                     const platform::MakerSettings &settings,
                                     platform::VpnManager *vpnManager)
    : app(appDelegate),
      m_settings(settings),
      m_vpnManager(vpnManager),
      m_contactLinks(settings.twitterPageUrl(), settings.facebookPageUrl(),
                     settings.supportEmailAddress()),
      m_alertDispatcher(*this),
      m_terminate([](int exitStatus) { QCoreApplication::exit(exitStatus); }),
      m_configStore(platform::AppPaths::documentsPath(), settings.dataFilePassword(),
                    [this] { return storeUserId(); })
{
    // The store is wired before the loop below creates any screen, so no screen is built ahead of
    // it.
    wireConfigStore();
    std::vector<std::unique_ptr<platform::Screen>> tabs;
    // The storyboard must be filled before this constructor runs, as main does, or no tabs result.
    // A skipped identifier shifts those after it: without "PermissionsViewController", the Worlds
    // tab moves from index 3 to 2.
    for (const QString &identifier : mainTabIdentifiers()) {
        if (auto screen = app.mainStoryboard.create(identifier))
            tabs.push_back(std::make_unique<platform::NavigationStack>(std::move(screen)));
    }
    setScreens(std::move(tabs));
}

// Defaulted here and not in the header because the unique_ptr members need complete types to
// delete, and the header only forward-declares several of them.
tabViewController::~tabViewController() = default;

// The terminator must be callable, since endApp invokes it unchecked. The default leaves the Qt
// event loop, and the exit status becomes main's return value.
void tabViewController::setTerminator(Terminator terminator)
{
    m_terminate = std::move(terminator);
}

void tabViewController::setUrlOpener(ContactLinks::UrlOpener opener)
{
    m_contactLinks.setUrlOpener(std::move(opener));
}

void tabViewController::viewDidLoad()
{
    platform::TabBarController::viewDidLoad();
    app.refToTab = this;
    app.ANSIHelper = std::make_unique<host::Chromule>();
    app.isSignedIn = false;
    localPushToken = QString();
    app.documentsDirPath = platform::AppPaths::documentsPath();
    for (const char *folder : {host::contract::downloadedWorldsFolder,
                               host::contract::runWorldsFolder, host::contract::runPluginsFolder})
        createDirectory(QString::fromLatin1(folder));
    setUpKeepAlive();
    createLoadingOverlay();

    if (!m_vpnManager) {
        vpnPreferenceCheck(QStringLiteral("no VPN manager"));
        return;
    }
    // A tunnel still up is stopped before the profile is loaded and judged.
    m_vpnManager->stopTunnel();
    // The answer may come after the controller is gone, so the callback holds a QPointer and
    // checks it.
    m_vpnManager->loadPreferences([self = QPointer(this)](const QString &error) {
        if (self)
            self->vpnPreferenceCheck(error);
    });
}

void tabViewController::createLoadingOverlay()
{
    // Black at half alpha over the whole interface, its indicator not yet spinning, until the
    // end of start-up or sign-in hides it.
    app.loader = new platform::LoadingOverlay(view());
    app.loaderActivity = app.loader->activity();
    app.loader->show();
}

void tabViewController::vpnPreferenceCheck(const QString &loadError)
{
    // Installing needs all three: a load without error, a manager that still exists, and a profile
    // carrying the app's own description. Otherwise the access alert shows, without the load
    // error's text.
    if (loadError.isEmpty() && m_vpnManager
        && m_vpnManager->profile().localizedDescription
               == QLatin1String(secureConnectionDescription))
        installVPN();
    else
        showVPNAlert(networkAlert::access, QString());
}

void tabViewController::appStartup()
{
    app.appStarted = true;
    loadConfig();
    buildServerStatusView();
    setUpSignIn();
    registerUserNotificationSettings();
    // With a stored authorization the loader stays up through a silent sign-in; else it goes.
    silentSignIn();
    app.VQState = 0;
    unhideHomeView();
    if (app.hud)
        app.hud->hideOverlay(true);
    if (m_currentNetworkAlert)
        m_currentNetworkAlert->dismissWithClickedButtonIndex(0, false);
}

} // namespace vq::app
