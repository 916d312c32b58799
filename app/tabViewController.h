#pragma once

#include "app/AlertDispatcher.h"
#include "app/AppDelegate.h"
#include "app/ContactLinks.h"
#include "app/DocumentFiles.h"
#include "app/NetworkConnection.h"
#include "platform/Alert.h"
#include "platform/Keychain.h"
#include "platform/MakerSettings.h"
#include "platform/TabBarController.h"
#include "platform/VpnManager.h"

#include <QByteArray>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace vq::app {

// The central controller: the root of the interface and the hub every screen and service calls.
// It stays thin: each group of methods lives in a source file of its own subsystem
// (tabViewController_<subsystem>.cpp) and forwards to small service objects.
class tabViewController : public platform::TabBarController,
                          public platform::AlertDelegate,
                          private AlertRoutes,
                          private NetworkConnectionController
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

    // --- Start-up (tabViewController.cpp) ---
    void appStartup();

    // --- Shared screen services (tabViewController_services.cpp); any thread ---
    void showAlert(const QString &title, const QString &message);
    void connectionError();
    void showLoader(platform::Screen *controller);
    void hideLoader();
    void socialClick();
    // File helpers, relative to the documents folder; on the caller's thread.
    QString copyToDocuments(const QString &name, const QString &path, bool overwrite) const;
    bool copyDirectory(const QString &from, const QString &to) const;
    bool moveDirectory(const QString &from, const QString &to) const;
    bool createDirectory(const QString &path) const;
    bool deleteDirectory(const QString &path) const;
    static QString stringWithHexFromData(const QByteArray &data);

    // --- Alerts (tabViewController_alerts.cpp) ---
    void alertViewClickedButtonAtIndex(platform::Alert &alert, int buttonIndex) override;
    platform::Alert *currentNetworkAlert() const override;

    // --- Network alerts (tabViewController_networkAlerts.cpp) ---
    void showVPNAlert(int type, const QString &text) override;

    // --- Connection to the maker's network (tabViewController_networkConnection.cpp) ---
    void installVPN() override;
    void connectVPN(int retry);
    void applicationWillTerminate();

    // --- Not built yet (tabViewController_pending.cpp): each subsystem moves its methods into
    // its own tabViewController_<subsystem>.cpp ---
    void applicationWentBackground();
    void applicationBecameActive();
    void checkForUpdates() override;
    void showChangeNicknamePrompt() override;
    void showManageFriends() override;
    void signOut() override;
    void setNick(const QString &nickname, int promptTag) override;
    void showFriendRequests() override;
    void setVQState(int state) override;
    void sendStop() override;
    void worldEnd();

    QString localPushToken;
    QMutex ownerVolumeLock;
    QByteArray voiceNoticePayload; // the one 0x00 byte of the VoiceOn and VoiceOff notices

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
    void renewControlSocket() override; // relay (tabViewController_pending.cpp)

    // tabViewController.cpp
    void vpnPreferenceCheck(const QString &loadError);
    void createLoadingOverlay();

    // Start-up steps not built yet (tabViewController_pending.cpp).
    void setUpKeepAlive();
    void loadConfig();
    void buildServerStatusView();
    void setUpSignIn();
    void registerUserNotificationSettings();
    bool hasStoredSignInAuthorization();
    void silentSignIn();
    void unhideHomeView();

    DocumentFiles documentFiles() const;

    AppDelegate &app;
    const platform::MakerSettings &m_settings;
    QPointer<platform::VpnManager> m_vpnManager;
    ContactLinks m_contactLinks;
    AlertDispatcher m_alertDispatcher;
    QPointer<platform::Alert> m_currentNetworkAlert;
    platform::Keychain m_keychain;
    std::unique_ptr<NetworkConnection> m_networkConnection; // made when first needed
    Terminator m_terminate;
};

} // namespace vq::app
