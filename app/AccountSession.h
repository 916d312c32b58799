#pragma once

#include "app/FriendsData.h"
#include "platform/SignInClient.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace vq::platform {
class Alert;
class AlertDelegate;
}
namespace vq::store {
class AccountApiClient;
class ConfigStore;
struct ApiError;
}

namespace vq::app {

class AppDelegate;

// What the account session needs of the central controller.
class AccountSessionHost
{
public:
    virtual ~AccountSessionHost() = default;
    virtual void showAlert(const QString &title, const QString &message) = 0;
    virtual void showLoader() = 0;
    virtual void hideLoader() = 0;
    // Whoever answers the account menu, the nickname prompts and the friend-request notice.
    virtual platform::AlertDelegate *accountAlertDelegate() = 0;
    virtual store::ConfigStore *configStore() = 0;
    virtual QString pushToken() const = 0;
    // Whether the owner lets the app show notifications of any kind.
    virtual bool notificationsAllowed() const = 0;
    // The home screen, when it is alive.
    virtual void reloadHomeString() = 0;
    virtual void updateHomeSignInButton() = 0;
};

// Signing the owner in and out, the network nickname and the friends load: the road from the
// sign-in client's answer through "get_nick" (and the nickname prompts with "set_nick"),
// "get_directIP" and the friends lists to signed in. The account properties of the shared
// state change here only, on the main thread.
class AccountSession : public QObject,
                       public platform::SignInDelegate,
                       public platform::SignInUiDelegate
{
    Q_OBJECT
public:
    using Done = std::function<void()>;

    static constexpr const char *blankImageUrl = "img/blankgplus.png";

    AccountSession(AppDelegate &app, AccountSessionHost &host, platform::SignInClient &signInClient,
                   store::AccountApiClient &api, QString contactsServiceHost,
                   QObject *parent = nullptr);
    ~AccountSession() override;

    // The home screen's sign-in button.
    void signInClick();
    // At the end of start-up: a silent sign-in when an authorization is stored, with the loader
    // up meanwhile; otherwise the loader goes.
    void signInSilentlyIfAuthorized();

    void showChangeNicknamePrompt();
    // The answer OK of a nickname prompt (tag 2: first choice, tag 3: change).
    void setNick(const QString &nickname, int promptTag);
    bool shouldEnableFirstOtherButton(const platform::Alert &alert) const;
    void nickCheckOK();

    // Loads the friends lists and then the provider's contacts; the blocks run on the main
    // thread, `listsLoaded` when the lists have come and the contacts are asked for.
    void getFriends(Done success, Done fail = {}, Done listsLoaded = {});

    void silentSignOut();
    void signOut();
    void updateSignInButton();

    // The sign-in client's delegate and interface delegate.
    void signInSucceeded(const platform::SignInUser &user) override;
    void signInFailed(const platform::SignInError &error) override;
    void presentSignInScreen(platform::SignInWebDialog *screen) override;
    void dismissSignInScreen(platform::SignInWebDialog *screen) override;

private:
    QVariantMap profileParameters() const;
    void onNickname(const QString &data, const std::optional<store::ApiError> &error);
    void showNicknamePrompt(const QString &title, const QString &message, int tag);
    void onSetNick(const QString &nickname, int promptTag, const QString &data,
                   const std::optional<store::ApiError> &error);
    void onDirectAddress(const QString &data, const std::optional<store::ApiError> &error);
    void requestContacts(FriendsData friends, Done success, quint64 session, quint64 load);
    // Of overlapping friends loads the latest stands: a load whose lists arrive after those of
    // a later load keeps them to itself.
    bool isSupersededLoad(quint64 load) const;
    void showFriends(quint64 load, FriendsData friends);
    // Whether a reply to a request sent in that session may still act: no sign-out came since.
    bool isCurrentSession(quint64 session) const;
    void signedIn();
    void showAccountMenu();
    bool serverIsRunning();
    bool runRemoteBlock();

    AppDelegate &app;
    AccountSessionHost &m_host;
    platform::SignInClient &m_signInClient;
    store::AccountApiClient &m_api;
    QString m_contactsServiceHost;
    QNetworkAccessManager *m_network;
    quint64 m_session = 0; // counts the sign-outs
    quint64 m_friendsLoads = 0; // counts the friends loads started
    quint64 m_friendsLoadShown = 0; // the load whose lists are the shared friends data
};

} // namespace vq::app
