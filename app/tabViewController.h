#pragma once

#include "app/AccountSession.h"
#include "app/AlertDispatcher.h"
#include "app/AppDelegate.h"
#include "app/ContactLinks.h"
#include "app/DocumentFiles.h"
#include "app/NetworkConnection.h"
#include "host/CommandPort.h"
#include "host/CoreFilesUpdate.h"
#include "online/HostingRegistration.h"
#include "online/InternalCommands.h"
#include "online/RelaySession.h"
#include "online/VoiceHub.h"
#include "platform/Alert.h"
#include "platform/Keychain.h"
#include "platform/MakerSettings.h"
#include "platform/MicrophonePermission.h"
#include "platform/TabBarController.h"
#include "platform/VpnManager.h"
#include "store/AccountApiClient.h"
#include "store/ConfigStore.h"

#include <QByteArray>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vq::platform {
class Keychain;
class SignInClient;
}

namespace vq::online {
class ManageFriendsViewController;
}

namespace vq::worlds {
class WorldDownload;
}

namespace vq::app {

class KeepAliveServices;
class ServerControl;
class WorldDownloadServices;

// The central controller: the root of the interface and the hub every screen and service calls.
// It stays thin: each group of methods lives in a source file of its own subsystem
// (tabViewController_<subsystem>.cpp) and forwards to small service objects.
class tabViewController : public platform::TabBarController,
                          public platform::AlertDelegate,
                          private AlertRoutes,
                          private online::RelayHost,
                          private online::HostingHost,
                          private online::InternalCommandHost,
                          private online::VoiceHubHost,
                          private NetworkConnectionController,
                          private AccountSessionHost
{
    Q_OBJECT
public:
    using Terminator = std::function<void(int exitStatus)>;

    // The tab screens by identifier, in tab order; identifiers the storyboard lacks are left out.
    static QStringList mainTabIdentifiers();

    // `vpnManager` may be null: the preference check then fails as a failed load does.
    tabViewController(AppDelegate &app, const platform::MakerSettings &settings,
                      platform::VpnManager *vpnManager);
    ~tabViewController() override;

    // Tests see the app end and the contact addresses open through these.
    void setTerminator(Terminator terminator);
    void setUrlOpener(ContactLinks::UrlOpener opener);
    const platform::MakerSettings &makerSettings() const { return m_settings; }

    // --- Start-up (tabViewController.cpp) ---
    void appStartup();

    // --- Shared screen services (tabViewController_services.cpp); any thread ---
    void showAlert(const QString &title, const QString &message) override;
    void connectionError();
    void showLoader(platform::Screen *controller);
    void hideLoader() override;
    void socialClick();
    // File helpers, relative to the documents folder; on the caller's thread.
    QString copyToDocuments(const QString &name, const QString &path, bool overwrite) const;
    bool copyDirectory(const QString &from, const QString &to) const;
    bool moveDirectory(const QString &from, const QString &to) const;
    bool createDirectory(const QString &path) const;
    bool deleteDirectory(const QString &path) const;
    static QString stringWithHexFromData(const QByteArray &data);

    // --- Account API (tabViewController_api.cpp) ---
    // The one client of the account API, made from the maker's settings on first use.
    store::AccountApiClient &accountApi();
    void sendServerRequest(const QString &name, store::AccountApiClient::Parameters parameters,
                           store::AccountApiClient::Completion completion = {});

    // --- Sign-in and the account session (tabViewController_signIn.cpp) ---
    void signInClick();
    // Loads the friends lists, then the contacts; the blocks run on the main thread, `listsLoaded`
    // between the two. The fail and listsLoaded blocks may be empty.
    void getFriends(std::function<void()> success, std::function<void()> fail = {},
                    std::function<void()> listsLoaded = {});
    void nickCheckOK();
    void silentSignOut();
    void signOut() override;
    void showChangeNicknamePrompt() override;
    void setNick(const QString &nickname, int promptTag) override;
    void updateSignInButton();
    platform::SignInClient &signInClient();
    // The keychain of the sign-in authorization, when not the controller's own; set before the
    // first sign-in call. Tests share a memory-only one between launches.
    void setSignInKeychain(platform::Keychain &keychain);
    // A URL given to the app: true when it answered a sign-in the client started.
    bool handleSignInUrl(const QUrl &url);

    // --- Core-files update (tabViewController_coreFiles.cpp) ---
    void checkForUpdates() override;
    // A core file failed its digest check; any thread.
    void failSSH();

    // --- Alerts (tabViewController_alerts.cpp) ---
    void alertViewClickedButtonAtIndex(platform::Alert &alert, int buttonIndex) override;
    bool alertViewShouldEnableFirstOtherButton(platform::Alert &alert) override;
    platform::Alert *currentNetworkAlert() const override;

    // --- Network alerts (tabViewController_networkAlerts.cpp) ---
    void showVPNAlert(int type, const QString &text) override;

    // --- Connection to the maker's network (tabViewController_networkConnection.cpp) ---
    void installVPN() override;
    void connectVPN(int retry);
    void applicationWillTerminate();

    // --- Online hosting and the relay (tabViewController_hosting.cpp) ---
    // The server reached RUNNING, or is STOPPING (also after a network alert or "BANNED").
    void worldStart();
    void worldEnd();
    // The server's run ended; hosting ends unless worldEnd ended it on the way (a crash).
    void serverRunEnded();
    // At each server start: the LAN discovery socket on the Wi-Fi broadcast address.
    void openLanDiscoverySocket();
    online::RelaySession &relaySession();
    online::VoiceHub &voiceHub();
    bool internet_on = false;    // set at server start from the running configuration
    bool ip_internet_on = false;

    // --- Configuration store and command port (tabViewController_store.cpp) ---
    bool loadConfig();
    void saveConfig();
    void syncConfigArrays();
    QString getJSONPermissions() const;
    void sendConsoleCommand(const QString &text);
    void sendStop();

    // --- Server host core (tabViewController_server.cpp) ---
    // The tap on the status display: starts a stopped server, else asks to stop it.
    void serverControlClick();
    // "STOP SERVER" in the stop question.
    void stopConfirmed() override;
    // The VPN tunnel's address, "127.0.0.1" without a tunnel.
    QString getVPNAddress() const;
    // The player count last reported to the account server.
    quint16 lastReportedPlayerCount() override;
    // The server's run and its state; made once the view has loaded.
    ServerControl &serverControl();

    // --- Friends (tabViewController_friends.cpp) ---
    void showManageFriends() override;
    void showFriendRequests() override;

    // --- Worlds (tabViewController_worlds.cpp) ---
    // Downloads a world of the catalogue into "tworlds"; nothing happens while signed out.
    void downloadWorld(qint64 worldId);

    // --- Push notifications (tabViewController_push.cpp) ---
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &token);
    void didReceiveRemoteNotification(const QJsonObject &payload);
    // A payload that launched the app, run once sign-in completed.
    void handlePushPayload(const QJsonObject &payload);

    // --- Background keep-alive (tabViewController_keepAlive.cpp) ---
    void applicationWentBackground();
    void applicationBecameActive();

    // --- Core information (tabViewController_store.cpp) ---
    // The core information's "list_version".
    QString listVersion() override;

    // --- Internal commands and voice chat (tabViewController_voice.cpp) ---
    // A "+" line of the hosted program: an internal command for the app.
    void runInternalCommand(const QString &chunk);

    QString localPushToken;

protected:
    void viewDidLoad() override;

private:
    // AlertRoutes served here.
    void openTwitterPage() override;
    void openFacebookPage() override;
    void openSupportMail() override;
    void endApp(int exitStatus) override;

    // tabViewController_networkConnection.cpp
    NetworkConnection *networkConnection();
    void renewControlSocket() override; // relay (tabViewController_hosting.cpp)

    // online::RelayHost and online::HostingHost (tabViewController_hosting.cpp).
    online::HostingRegistration &hosting();
    std::optional<online::BroadcastAccount> signedInAccount() override;
    QString currentWifiAddress() override;
    void sendScriptMessage(const QString &message) override;
    void showConsoleWarning(const QString &line) override;
    std::optional<QString> signedInUserId() override;
    QString nickname() override;
    QString publicAddress() override;
    bool internetOn() override;
    bool ipInternetOn() override;
    QJsonObject runningConfiguration() override;
    QString vpnAddress() override;
    bool onWifi() override;
    QString documentsPath() override;
    void sendHostingRequest(const QString &name, const QVariantMap &parameters,
                            online::HostingHost::ReplyHandler onReply) override;

    // online::InternalCommandHost and online::VoiceHubHost (tabViewController_voice.cpp).
    online::InternalCommands &internalCommands();
    std::optional<QString> ownerUserId() override;
    QString ownerNickname() override;
    void sendPlayerRequest(const QString &name, const QVariantMap &parameters,
                           online::InternalCommandHost::ReplyHandler onReply) override;
    void requestMicrophonePermission(
        std::function<void(platform::MicrophoneAccess access)> answer) override;
    bool serverStarted() override;
    void restartKeepAlivePlayer() override;

    // tabViewController.cpp
    void vpnPreferenceCheck(const QString &loadError);
    void createLoadingOverlay();

    // tabViewController_keepAlive.cpp
    void setUpKeepAlive();

    // tabViewController_push.cpp
    void registerUserNotificationSettings();
    void handleRemoteNotification(const QJsonObject &payload, bool atLaunch);

    // tabViewController_friends.cpp
    void presentManageFriends(std::function<void(online::ManageFriendsViewController &)> showTab);

    // tabViewController_signIn.cpp
    void setUpSignIn();
    void silentSignIn();
    void unhideHomeView();
    // AccountSessionHost served here.
    void showLoader() override;
    platform::AlertDelegate *accountAlertDelegate() override;
    store::ConfigStore *configStore() override;
    QString pushToken() const override;
    bool notificationsAllowed() const override;
    void reloadHomeString() override;
    void updateHomeSignInButton() override;

    DocumentFiles documentFiles() const;

    // tabViewController_store.cpp
    void wireConfigStore();
    void publishCoreInfo();
    QString storeUserId() const;

    // tabViewController_api.cpp
    void showSignedOutAlert(const QString &location);

    // tabViewController_coreFiles.cpp: what the update asks of the controller.
    class CoreFilesHost;
    host::CoreFilesUpdate &coreFilesUpdate();

    // tabViewController_server.cpp
    void buildServerStatusView();

    // tabViewController_worlds.cpp
    worlds::WorldDownload &worldDownload();

    AppDelegate &app;
    const platform::MakerSettings &m_settings;
    QPointer<platform::VpnManager> m_vpnManager;
    ContactLinks m_contactLinks;
    AlertDispatcher m_alertDispatcher;
    QPointer<platform::Alert> m_currentNetworkAlert;
    platform::Keychain m_keychain;
    std::unique_ptr<NetworkConnection> m_networkConnection; // made when first needed
    Terminator m_terminate;
    store::ConfigStore m_configStore;
    host::CommandPort m_commandPort;
    std::unique_ptr<store::AccountApiClient> m_accountApi;
    platform::Keychain *m_signInKeychain = &m_keychain;
    std::unique_ptr<platform::SignInClient> m_signInClient;
    std::unique_ptr<AccountSession> m_accountSession;
    std::unique_ptr<online::RelaySession> m_relaySession;     // made when first needed
    std::unique_ptr<KeepAliveServices> m_keepAlive;         // made at view load
    std::unique_ptr<online::HostingRegistration> m_hosting; // made with the relay session
    std::unique_ptr<online::VoiceHub> m_voiceHub;           // made with the relay session
    std::unique_ptr<online::InternalCommands> m_internalCommands; // made with the relay session
    std::unique_ptr<platform::MicrophonePermission> m_microphonePermission; // made when first asked
    std::unique_ptr<CoreFilesHost> m_coreFilesHost;                       // made when first needed
    std::unique_ptr<host::CoreFilesUpdate> m_coreFilesUpdate;
    std::unique_ptr<ServerControl> m_serverControl; // made when first needed
    std::unique_ptr<WorldDownloadServices> m_worldDownloadServices; // made when first needed
    std::unique_ptr<worlds::WorldDownload> m_worldDownload;
};

} // namespace vq::app
