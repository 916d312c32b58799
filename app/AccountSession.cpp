/*
 * Takes a signed-in user from the sign-in client through a chain of server requests, where one
 * reply handler sends the next request, and keeps the account fields of AppDelegate in step. A
 * failed nickname request or friends load falls back to silentSignOut, while a missing direct
 * address doesn't stop the chain. Server replies are tied to the session number current when they
 * were requested, so a reply that arrives after a sign-out is dropped. Friends loads carry a
 * second number, because several can overlap within one session. Prompts come back through the
 * alert delegate, which leads to setNick.
 */
#include "app/AccountSession.h"

#include "app/AlertDispatcher.h"
#include "app/AppDelegate.h"
#include "app/Nickname.h"
#include "platform/Alert.h"
#include "platform/AlertPresenter.h"
#include "platform/MainThread.h"
#include "platform/SignInWebDialog.h"
#include "store/AccountApiClient.h"
#include "store/ConfigStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

namespace vq::app {

namespace {

// In milliseconds, so ten seconds. When it runs out the contacts request finishes with an error,
// and requestContacts still calls its success block.
constexpr int contactsTimeoutMs = 10'000;
const QString signInErrorMessage = QStringLiteral("Sorry, there was an error signing in.");
const QString nicknameRules = QStringLiteral("Allowed: letters, numbers and _\nLength: 3-16 characters:");

} // namespace

AccountSession::AccountSession(AppDelegate &appDelegate, AccountSessionHost &host,
                               platform::SignInClient &signInClient, store::AccountApiClient &api,
                               QString contactsServiceHost, QObject *parent)
    : QObject(parent),
      app(appDelegate),
      m_host(host),
      m_signInClient(signInClient),
      m_api(api),
      m_contactsServiceHost(std::move(contactsServiceHost)),
      m_network(new QNetworkAccessManager(this))
{
    // Replies delete themselves after finished, which is why requestContacts has no deleteLater.
    // Don't keep a reply pointer beyond the finished handler.
    m_network->setAutoDeleteReplies(true);
    m_network->setTransferTimeout(contactsTimeoutMs);
}

AccountSession::~AccountSession() = default;

// Not a plain query: when it returns true it has already shown the alert, so the caller just
// stops. Any VQState other than 0 counts as running.
bool AccountSession::serverIsRunning()
{
    if (app.VQState == 0)
        return false;
    m_host.showAlert(QStringLiteral("Stop your server first!"),
                     QStringLiteral("Sorry you can't Login/Logout while your server is running. "
                                    "Please stop your server and try again."));
    return true;
}

void AccountSession::signInClick()
{
    if (serverIsRunning())
        return;
    if (app.isSignedIn) {
        showAccountMenu();
        return;
    }
    m_host.showLoader();
    m_signInClient.signIn();
}

// The loader is shown again only when an authorization is stored. From then on signInSucceeded or
// signInFailed hides it.
void AccountSession::signInSilentlyIfAuthorized()
{
    // The answer may come after this object is gone, so the callback holds a QPointer and checks
    // it instead of using this directly.
    QPointer<AccountSession> self(this);
    m_signInClient.hasStoredAuthorization([self](bool stored) {
        if (!self)
            return;
        if (!stored) {
            self->m_host.hideLoader();
            return;
        }
        self->m_host.showLoader();
        self->m_signInClient.signInSilently();
    });
}

// The order of the buttons is a contract with AlertDispatcher, which acts on their positions: 1
// changes the nickname, 2 opens the friends, 3 signs out. With two requests received, the second
// button reads "Manage Friends (2)"; with none, or before the friends have loaded, the number is
// left out.
void AccountSession::showAccountMenu()
{
    const int requests = app.myFriends ? app.myFriends->receivedRequestCount() : 0;
    const QString manageFriends = requests > 0
        ? QStringLiteral("Manage Friends (%1)").arg(requests)
        : QStringLiteral("Manage Friends");
    auto *menu = new platform::Alert(app.localPlayer_nickname, QString(), m_host.accountAlertDelegate(),
                                     QStringLiteral("Cancel"),
                                     {QStringLiteral("Change Nickname"), manageFriends, QStringLiteral("Sign Out")});
    menu->setTag(alertTag::accountMenu);
    menu->present();
}

// localPlayer has to be set before the request is built, since profileParameters dereferences it
// and isCurrentSession rejects replies while it is empty. The login session of an earlier sign-in
// is cleared first.
void AccountSession::signInSucceeded(const platform::SignInUser &user)
{
    m_host.hideLoader();
    m_api.setLoginSessionID(std::nullopt);
    app.localPlayer = user;
    QPointer<AccountSession> self(this);
    // The session number is copied at sending time and compared when the reply comes. Sent in
    // session 0, a reply arriving after one sign-out finds m_session at 1 and is ignored.
    m_api.sendServerRequest(QStringLiteral("get_nick"), profileParameters(),
                            [self, session = m_session](const QString &data, const QByteArray &, const auto &error) {
                                if (self && self->isCurrentSession(session))
                                    self->onNickname(data, error);
                            });
}

void AccountSession::signInFailed(const platform::SignInError &error)
{
    m_host.hideLoader();
    // Having no stored authorization is an ordinary outcome of a silent sign-in, so the loader
    // goes and no error is shown.
    if (error.code == platform::SignInError::NoStoredAuthorization)
        return;
    m_host.showAlert(QStringLiteral("Error (%1):").arg(error.code), signInErrorMessage);
}

// Centres the dialog by subtracting its own middle from the window's. For an 800x600 window at the
// origin and a 400x300 dialog, (399,299) minus (199,149) moves the dialog to (200,150). Without a
// host window the position is left alone.
void AccountSession::presentSignInScreen(platform::SignInWebDialog *screen)
{
    if (QWidget *window = platform::AlertPresenter::instance().hostWindow())
        screen->move(window->geometry().center() - screen->rect().center());
    screen->show();
}

// Only hides the dialog; it is not deleted here.
void AccountSession::dismissSignInScreen(platform::SignInWebDialog *screen)
{
    screen->hide();
}

// Requires localPlayer to be set, as it is dereferenced unchecked: signInSucceeded assigns it just
// before the call and setNick returns early without it.
QVariantMap AccountSession::profileParameters() const
{
    const platform::SignInUser &user = *app.localPlayer;
    return {{QStringLiteral("playerId"), user.userId},
            {QStringLiteral("displayName"), user.name},
            {QStringLiteral("imageUrl"),
             user.hasImage() ? user.imageUrl(60).toString() : QString::fromLatin1(blankImageUrl)},
            {QStringLiteral("email"), user.email},
            {QStringLiteral("token"), m_host.pushToken()}};
}

void AccountSession::onNickname(const QString &data, const std::optional<store::ApiError> &error)
{
    // silentSignOut comes before the alert, so the account state is already cleared and the loader
    // hidden when the message appears.
    if (error) {
        silentSignOut();
        m_host.showAlert(QStringLiteral("Error (SRV_GN):"), signInErrorMessage);
        return;
    }
    // An empty reply means that the account has no nickname yet. The chain pauses here and goes on
    // from setNick once the prompt is answered with OK.
    if (data.isEmpty()) {
        showNicknamePrompt(QStringLiteral("Choose Nickname:"),
                           QStringLiteral("Enter a nickname to use when hosting your server online. "
                                          "This will also become your name inside Varnoquill.\n"
                                          "NOTE: You can change this later.\n\n")
                               + nicknameRules,
                           alertTag::chooseNickname);
        return;
    }
    app.localPlayer_nickname = data;
    // The chain moves on before the notification check, so the warning below doesn't hold up the
    // sign-in.
    nickCheckOK();
    if (!m_host.notificationsAllowed()) {
        m_host.showAlert(QStringLiteral("Push Notifications are OFF!"),
                         QStringLiteral("You will not be able to receive friend requests until you "
                                        "turn Push Notifications on.\n\n\nGo to Device Settings -> "
                                        "Notifications -> Vesk Varnoquill and turn on 'Allow "
                                        "Notifications'"));
    }
}

// The tag travels with the prompt: AlertDispatcher hands it to setNick with the text, and
// onSetNick uses it to tell a first choice from a change.
void AccountSession::showNicknamePrompt(const QString &title, const QString &message, int tag)
{
    auto *prompt = new platform::Alert(title, message, m_host.accountAlertDelegate(),
                                       QStringLiteral("Cancel"), {QStringLiteral("OK")});
    prompt->addTextField(QStringLiteral("Enter Nickname"));
    prompt->setTextFilter(&nickname::acceptsChange);
    prompt->setTag(tag);
    prompt->present();
}

void AccountSession::showChangeNicknamePrompt()
{
    showNicknamePrompt(QStringLiteral("Change Nickname:"),
                       QStringLiteral("Please enter a new nickname.\n\n") + nicknameRules,
                       alertTag::changeNickname);
}

// Keeps OK disabled in the two nickname prompts until the text is long enough. Other alerts using
// this delegate keep their button enabled.
bool AccountSession::shouldEnableFirstOtherButton(const platform::Alert &alert) const
{
    if (alert.tag() != alertTag::chooseNickname && alert.tag() != alertTag::changeNickname)
        return true;
    return nickname::isLongEnough(alert.fieldText());
}

void AccountSession::setNick(const QString &nickname, int promptTag)
{
    // The prompt can be answered after a sign-out; without a player there is nobody to name, and
    // profileParameters would dereference an empty optional.
    if (!app.localPlayer)
        return;
    QVariantMap parameters = profileParameters();
    parameters.insert(QStringLiteral("nickname"), nickname);
    QPointer<AccountSession> self(this);
    m_api.sendServerRequest(QStringLiteral("set_nick"), parameters,
                            [self, session = m_session, nickname, promptTag](
                                const QString &data, const QByteArray &, const auto &error) {
                                if (self && self->isCurrentSession(session))
                                    self->onSetNick(nickname, promptTag, data, error);
                            });
}

// Only the exact reply "OK" accepts the nickname, which is stored no earlier than that. After a
// first choice the sign-in chain goes on with nickCheckOK; after a change the account is already
// loaded, so only the button and any waiting remote block are dealt with.
void AccountSession::onSetNick(const QString &nickname, int promptTag, const QString &data,
                               const std::optional<store::ApiError> &error)
{
    const bool change = promptTag == alertTag::changeNickname;
    if (error) {
        silentSignOut();
        if (change) {
            m_host.showAlert(QStringLiteral("Error: (SRV NC %1)").arg(error->code),
                             QStringLiteral("Sorry, nickname change failed."));
        } else {
            m_host.showAlert(QStringLiteral("Error: (SRV SN %1)").arg(error->code),
                             signInErrorMessage);
        }
        return;
    }
    // Any other text, an empty one included, counts as refused. The new prompt keeps the old tag,
    // so a refused first choice (tag 2) still leads to nickCheckOK when a later attempt succeeds.
    if (data != QLatin1String("OK")) {
        showNicknamePrompt(QStringLiteral("Error: Nickname not available"),
                           QStringLiteral("This nickname is already in use, please try a different "
                                          "nickname.\n\n")
                               + nicknameRules,
                           promptTag);
        return;
    }
    app.localPlayer_nickname = nickname;
    if (!change) {
        nickCheckOK();
        return;
    }
    app.isSignedIn = true;
    runRemoteBlock();
    updateSignInButton();
}

// Second half of the sign-in, entered with a nickname known to the server, either from get_nick or
// from an accepted first choice.
void AccountSession::nickCheckOK()
{
    if (!app.localPlayer)
        return;
    QPointer<AccountSession> self(this);
    m_api.sendServerRequest(QStringLiteral("get_directIP"),
                            QVariantMap{{QStringLiteral("playerId"), app.localPlayer->userId},
                                        {QStringLiteral("app"), QStringLiteral("VQ")}},
                            [self, session = m_session](const QString &data, const QByteArray &, const auto &error) {
                                if (self && self->isCurrentSession(session))
                                    self->onDirectAddress(data, error);
                            });
}

// An error, text that isn't a JSON object, or a missing key leaves the address untouched, and
// sign-in goes on to the friends regardless. Only a failed friends load undoes it.
void AccountSession::onDirectAddress(const QString &data, const std::optional<store::ApiError> &error)
{
    const QJsonObject address = QJsonDocument::fromJson(data.toUtf8()).object();
    if (!error && address.contains(QStringLiteral("ip")) && address.contains(QStringLiteral("port"))) {
        app.localPlayer_ip = address.value(QStringLiteral("ip")).toString();
        // Going through QVariant accepts the port as a number or as text: 19132 and "19132" both
        // give 19132, whereas QJsonValue::toInt would return 0 for the text.
        app.localPlayer_port = address.value(QStringLiteral("port")).toVariant().toInt();
    }
    m_host.reloadHomeString();
    QPointer<AccountSession> self(this);
    getFriends([self] { if (self) self->signedIn(); },
               [self] {
                   if (!self)
                       return;
                   self->silentSignOut();
                   self->m_host.showAlert(QStringLiteral("Error (SRV):"), signInErrorMessage);
               });
}

// End of the chain. isSignedIn is set before the remote block runs, so the block already finds the
// account signed in.
void AccountSession::signedIn()
{
    app.isSignedIn = true;
    updateSignInButton();
    m_host.hideLoader();
    // When a notification payload was waiting, its handling takes the place of the friend-request
    // notice, so the two don't compete for the screen.
    if (runRemoteBlock())
        return;
    if (app.myFriends && app.myFriends->receivedRequestCount() > 0) {
        auto *notice = new platform::Alert(QStringLiteral("Friend Requests Waiting!"),
                                           QStringLiteral("You have pending friend requests.\n\nView them now?"),
                                           m_host.accountAlertDelegate(), QStringLiteral("Cancel"),
                                           {QStringLiteral("View")});
        notice->setTag(alertTag::friendRequests);
        notice->present();
    }
}

bool AccountSession::runRemoteBlock()
{
    if (!app.remoteBlock)
        return false;
    // The member is emptied before the call, so the block can't run twice, and a new one set while
    // it runs is kept for later.
    const std::function<void()> block = std::exchange(app.remoteBlock, nullptr);
    block();
    return true;
}

// Loads in two stages: the lists are published as soon as they parse, then contacts are fetched
// and the lists published again. `success` is called unchecked and must be set; `fail` and
// `listsLoaded` may be empty. If a sign-out comes in between, none of the blocks still outstanding
// is called.
void AccountSession::getFriends(Done success, Done fail, Done listsLoaded)
{
    if (!app.localPlayer) {
        // The failure goes through postToMain instead of being called directly from inside
        // getFriends.
        if (fail)
            platform::postToMain(fail);
        return;
    }
    QPointer<AccountSession> self(this);
    m_api.sendServerRequest(
        QStringLiteral("get_friends"),
        QVariantMap{{QStringLiteral("playerId"), app.localPlayer->userId},
                    {QStringLiteral("friendIds"), QStringLiteral("[]")}},
        [self, session = m_session, load = ++m_friendsLoads, success = std::move(success), fail = std::move(fail),
         listsLoaded = std::move(listsLoaded)](
            const QString &data, const QByteArray &, const std::optional<store::ApiError> &error) {
            if (!self || !self->isCurrentSession(session))
                return;
            std::optional<FriendsData> friends = error ? std::nullopt : FriendsData::fromReplyData(data);
            if (!friends) {
                if (fail)
                    fail();
                return;
            }
            // A later load has already published its lists, so this one discards its own and
            // reports success, without calling listsLoaded.
            if (self->isSupersededLoad(load)) {
                success();
                return;
            }
            if (store::ConfigStore *store = self->m_host.configStore())
                removeFormerFriendsFromHostedFriends(*store, self->app.editingConfig, *friends);
            // Published with an empty contacts reply first, so the lists are usable while the
            // contacts request is under way. showFriends gets a copy, because the same object then
            // moves on to requestContacts.
            friends->takeContacts({});
            self->showFriends(load, *friends);
            if (listsLoaded)
                listsLoaded();
            self->requestContacts(std::move(*friends), success, session, load);
        });
}

// Contacts are an extra: a network error or timeout still ends in success, with the lists already
// published by getFriends left as they are.
void AccountSession::requestContacts(FriendsData friends, Done success, quint64 session, quint64 load)
{
    QUrl url(QStringLiteral("https://") + m_contactsServiceHost
             + QStringLiteral("/plus/v1/people/me/people/visible"));
    url.setQuery(QUrlQuery{{QStringLiteral("access_token"), m_signInClient.accessToken()}});
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/5.0"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = m_network->get(request);
    // Passing this as context disconnects the handler when the session object is destroyed, so it
    // needs no QPointer. It is mutable because it moves the captured friends out, which works
    // since finished is handled once per reply.
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, session, load, friends = std::move(friends), success = std::move(success)]() mutable {
                if (!isCurrentSession(session))
                    return;
                // Checked again because another load may have published while the contacts were on
                // their way; writing now would put older lists over newer ones.
                if (reply->error() == QNetworkReply::NoError && !isSupersededLoad(load)) {
                    friends.takeContacts(reply->readAll());
                    showFriends(load, std::move(friends));
                }
                success();
            });
}

// Loads are numbered from 1, and 0 means none shown. If load 2 publishes first, load 1 is
// superseded since 1 < 2. A load equal to the one shown passes, which lets it publish a second
// time with its contacts.
bool AccountSession::isSupersededLoad(quint64 load) const
{
    return load < m_friendsLoadShown;
}

// The number and the data must change together, or isSupersededLoad would judge by the wrong load.
void AccountSession::showFriends(quint64 load, FriendsData friends)
{
    m_friendsLoadShown = load;
    app.myFriends = std::move(friends);
}

bool AccountSession::isCurrentSession(quint64 session) const
{
    return app.localPlayer && session == m_session;
}

// Shared by signOut and the error paths. The session number goes up first, so replies still under
// way are dropped even if a new user signs in soon after.
void AccountSession::silentSignOut()
{
    ++m_session;
    // Has to come before localPlayer is reset and the login session cleared, as the request needs
    // the user id. Its reply isn't waited for.
    if (app.localPlayer && !app.localPlayer->userId.isEmpty())
        m_api.sendServerRequest(QStringLiteral("signOut"),
                                QVariantMap{{QStringLiteral("playerId"), app.localPlayer->userId}});
    m_api.setLoginSessionID(std::nullopt);
    m_signInClient.signOut();
    // Notification payloads still waiting for a sign-in are dropped here, also when the sign-in
    // itself failed.
    app.remoteBlock = nullptr;
    app.localPlayer.reset();
    app.localPlayer_ip = QString();
    app.myProfileImage = QPixmap();
    app.myFriends.reset();
    m_host.reloadHomeString();
    app.isSignedIn = false;
    updateSignInButton();
    m_host.hideLoader();
}

void AccountSession::signOut()
{
    silentSignOut();
    m_host.showAlert(QStringLiteral("You signed out!"),
                     QStringLiteral("Note: You can't host your server on the internet until you "
                                    "sign in, and any worlds you have downloaded with this account "
                                    "will not be available until you login again."));
}

// Call it after isSignedIn has changed. It also brings the store's config arrays up to date, then
// hands the button update to postToMain with a guarded pointer, as this object may be gone by
// then.
void AccountSession::updateSignInButton()
{
    if (store::ConfigStore *store = m_host.configStore())
        store->syncConfigArrays();
    QPointer<AccountSession> self(this);
    platform::postToMain([self] {
        if (self)
            self->m_host.updateHomeSignInButton();
    });
}

} // namespace vq::app
