// Sign-in, the nickname and the account session: the central controller's side, forwarding
// to the sign-in client and the account session.
#include "app/tabViewController.h"

#include "host/HomeViewController.h"
#include "platform/Keychain.h"
#include "platform/SignInClient.h"

namespace vq::app {

namespace {

// The provider's scopes: the basic profile, then its login scope and the user's own profile.
const QStringList basicProfileScopes{QStringLiteral("email")};
// Added to the client in setUpSignIn(), whereas the basic scopes are part of the configuration it
// is constructed with.
const QStringList signInScopes{QStringLiteral("openid"), QStringLiteral("profile")};

} // namespace

// Must be called before anything that reaches signInClient(), which dereferences this pointer when
// it builds the client. Only the address is kept, so the keychain has to outlive its use here.
void tabViewController::setSignInKeychain(platform::Keychain &keychain)
{
    m_signInKeychain = &keychain;
}

// Builds the client and the account session together on the first call. The client comes first
// because the session takes a reference to it. Methods that need m_accountSession therefore call
// this first and ignore the result; without that call the pointer could still be null.
platform::SignInClient &tabViewController::signInClient()
{
    if (!m_signInClient) {
        m_signInClient = std::make_unique<platform::SignInClient>(
            platform::SignInConfiguration{m_settings.signInClientID(), m_settings.accountsServiceHost(),
                                          basicProfileScopes},
            *m_signInKeychain);
        AccountSessionHost &host = *this;
        m_accountSession = std::make_unique<AccountSession>(app, host, *m_signInClient, accountApi(),
                                                            m_settings.contactsServiceHost());
    }
    return *m_signInClient;
}

// The account session takes both delegate roles of the client. It exists by then because
// signInClient() has just created it, so that call has to stay ahead of the two get() calls. The
// client receives plain pointers, and the controller keeps ownership of the session.
void tabViewController::setUpSignIn()
{
    platform::SignInClient &client = signInClient();
    client.setDelegate(m_accountSession.get());
    client.setUiDelegate(m_accountSession.get());
    client.addScopes(signInScopes);
}

void tabViewController::silentSignIn()
{
    signInClient();
    m_accountSession->signInSilentlyIfAuthorized();
}

bool tabViewController::handleSignInUrl(const QUrl &url)
{
    return signInClient().handleUrl(url);
}

void tabViewController::signInClick()
{
    signInClient();
    m_accountSession->signInClick();
}

void tabViewController::getFriends(std::function<void()> success, std::function<void()> fail,
                                   std::function<void()> listsLoaded)
{
    signInClient();
    m_accountSession->getFriends(std::move(success), std::move(fail), std::move(listsLoaded));
}

void tabViewController::nickCheckOK()
{
    signInClient();
    m_accountSession->nickCheckOK();
}

void tabViewController::silentSignOut()
{
    signInClient();
    m_accountSession->silentSignOut();
}

void tabViewController::signOut()
{
    signInClient();
    m_accountSession->signOut();
}

void tabViewController::showChangeNicknamePrompt()
{
    signInClient();
    m_accountSession->showChangeNicknamePrompt();
}

void tabViewController::setNick(const QString &nickname, int promptTag)
{
    signInClient();
    m_accountSession->setNick(nickname, promptTag);
}

// Goes through the account session, unlike updateHomeSignInButton(), which changes the home screen
// directly and does not create the sign-in objects.
void tabViewController::updateSignInButton()
{
    signInClient();
    m_accountSession->updateSignInButton();
}

void tabViewController::unhideHomeView()
{
    if (app.refToHome)
        app.refToHome->unhideView();
}

// Shows the overlay on the controller's own view, through the overload that takes a screen.
void tabViewController::showLoader()
{
    showLoader(this);
}

platform::AlertDelegate *tabViewController::accountAlertDelegate()
{
    return this;
}

// Empty until the platform has delivered a device token, so callers must be ready for a missing
// one.
QString tabViewController::pushToken() const
{
    return localPushToken;
}

// Like the other home screen helpers here, this does nothing when no home screen exists; the
// request is not remembered for later.
void tabViewController::reloadHomeString()
{
    if (app.refToHome)
        app.refToHome->reload_homeString();
}

void tabViewController::updateHomeSignInButton()
{
    if (app.refToHome)
        app.refToHome->updateSignInButton();
}

} // namespace vq::app
