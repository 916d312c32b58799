#pragma once

#include "platform/SignInUser.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;

namespace vq::platform {

class Keychain;
class SignInWebDialog;

// Why a sign-in failed, with the provider client's numbering.
struct SignInError
{
    enum Code {
        Unknown = -1,
        NoStoredAuthorization = -4, // a silent sign-in found no usable stored authorization
        Canceled = -5,              // the owner closed or refused the sign-in screen
    };
    int code = Unknown;
    QString description;
};

// Told how each sign-in ends.
class SignInDelegate
{
public:
    virtual ~SignInDelegate() = default;
    virtual void signInSucceeded(const SignInUser &user) = 0;
    virtual void signInFailed(const SignInError &error) = 0;
};

// Shows and hides the client's own sign-in screen. The screen stays the client's: present it
// with show() or open(), never reparent or delete it.
class SignInUiDelegate
{
public:
    virtual ~SignInUiDelegate() = default;
    virtual void willPresentSignInScreen() {}
    virtual void presentSignInScreen(SignInWebDialog *screen) = 0;
    virtual void dismissSignInScreen(SignInWebDialog *screen) = 0;
};

struct SignInConfiguration
{
    QString clientId;
    QString accountsHost; // host[:port] of the provider's accounts service
    QStringList scopes;
};

// Signs the owner in with the provider's OAuth 2.0 authorization code flow with PKCE, shown in
// the client's own screen, and keeps the authorization in the keychain so that the next launch
// can sign in silently. Everything runs on the main thread.
class SignInClient : public QObject
{
    Q_OBJECT
public:
    static QUrl authorizationUrl(const QString &accountsHost);
    static QUrl tokenUrl(const QString &accountsHost);
    static QUrl userInfoUrl(const QString &accountsHost);
    static QUrl redirectUri();

    SignInClient(SignInConfiguration configuration, Keychain &keychain, QObject *parent = nullptr);
    ~SignInClient() override;

    void setDelegate(SignInDelegate *delegate) { m_delegate = delegate; }
    void setUiDelegate(SignInUiDelegate *uiDelegate) { m_uiDelegate = uiDelegate; }
    // Adds scopes to those asked for, each once.
    void addScopes(const QStringList &scopes);
    QStringList scopes() const { return m_configuration.scopes; }

    // Whether an authorization is stored; the answer comes on the main thread.
    void hasStoredAuthorization(std::function<void(bool)> answer) const;

    // Interactive sign-in through the client's screen.
    void signIn();
    // Sign-in from the stored authorization, without a screen; fails with NoStoredAuthorization
    // when there is none or the provider no longer accepts it.
    void signInSilently();
    // Forgets the current user, the tokens and the stored authorization.
    void signOut();

    // A URL given to the app: true when it answered a sign-in this client started.
    bool handleUrl(const QUrl &url);

    const std::optional<SignInUser> &currentUser() const { return m_user; }
    // The access token for the provider's people services; empty while signed out.
    QString accessToken() const;

private:
    class Attempt;
    enum class Stage { Idle, Authorizing, ExchangingCode, Refreshing, FetchingUser, SignedIn };
    // Objects that may still be inside one of their own signals go with the next event loop turn.
    struct LaterDeleter
    {
        void operator()(QObject *object) const;
    };

    void startAttempt(Stage stage);
    void refreshFrom(const std::optional<QByteArray> &authorization);
    void storeAuthorization(const QString &refreshToken);
    void forgetAuthorization();
    // Whether the answer of that attempt still counts: no later sign-in or sign-out came since.
    bool isCurrent(quint64 attempt) const { return m_attempt && attempt == m_attemptNumber; }
    void openScreen(const QUrl &authorizationUrl);
    void onTokensGranted();
    void fetchUser();
    void onTokenRequestFailed(int httpStatus, const QString &description);
    void onUserInfoReply(QNetworkReply *reply);
    void succeed(SignInUser user);
    void fail(int code, const QString &description);
    void closeScreen();

    SignInConfiguration m_configuration;
    Keychain &m_keychain;
    std::unique_ptr<Attempt, LaterDeleter> m_attempt;
    std::unique_ptr<SignInWebDialog, LaterDeleter> m_screen;
    SignInDelegate *m_delegate = nullptr;
    SignInUiDelegate *m_uiDelegate = nullptr;
    Stage m_stage = Stage::Idle;
    quint64 m_attemptNumber = 0;
    QString m_storedRefreshToken;
    std::optional<SignInUser> m_user;
};

} // namespace vq::platform
