/*
 * Signs a user in with the OAuth 2 authorization code flow and keeps the refresh token in the
 * keychain. signIn goes through a web screen, whose redirect comes to handleUrl and is exchanged
 * for tokens; signInSilently refreshes from the stored token instead. Both paths meet in
 * onTokensGranted, which fetches the user, and end in succeed or fail. m_stage decides which calls
 * and answers are accepted at a given moment. Each run has its own Attempt and number, so that
 * callbacks can be checked with isCurrent before they act.
 */
#include "platform/SignInClient.h"

#include "platform/Keychain.h"
#include "platform/SignInWebDialog.h"

#include <QAbstractOAuthReplyHandler>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace vq::platform {

namespace {

constexpr int requestTimeoutMs = 10'000;
// Written by storeAuthorization and read by refreshFrom: with another name, authorizations already
// stored would no longer be found.
const QString refreshTokenKey = QStringLiteral("refresh_token");

// The stored authorization: one keychain item per client id.
KeychainItem authorizationItem(const SignInConfiguration &configuration)
{
    return {QStringLiteral("Vesk Varnoquill Sign-In"), configuration.clientId};
}

QByteArray base64Url(const QByteArray &bytes)
{
    // The URL alphabet without padding, as RFC 7636 requires for the challenge: 32 bytes become 43
    // characters, 16 bytes become 22.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// RFC 7636: a random verifier, and its SHA-256 as the challenge sent with the authorization.
struct ProofKey
{
    QByteArray verifier;
    QByteArray challenge;

    static ProofKey generate()
    {
        QByteArray random(32, Qt::Uninitialized);
        // fillRange counts in 32-bit words, here 32 / 4 = 8, so the buffer size must be a multiple
        // of four or its last bytes stay unset.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()),
                                              random.size() / int(sizeof(quint32)));
        ProofKey key;
        key.verifier = base64Url(random);
        // The hash is taken over the encoded verifier text, not the 32 raw bytes, because that
        // text is what the server receives and hashes for its comparison.
        key.challenge = base64Url(QCryptographicHash::hash(key.verifier, QCryptographicHash::Sha256));
        return key;
    }
};

// Ties a redirect to the attempt that asked for it: handleUrl accepts only a URL that carries the
// same state.
QString randomState()
{
    QByteArray random(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()),
                                          random.size() / int(sizeof(quint32)));
    return QString::fromLatin1(base64Url(random));
}

// The parts are simply joined, so the host comes without a scheme and the path starts with a
// slash.
QUrl accountsUrl(const QString &accountsHost, const QString &path)
{
    return QUrl(QStringLiteral("https://") + accountsHost + path);
}

// Picks the most telling text there is: {"error": "invalid_grant"} gives "invalid_grant", while a
// body that is not a JSON object parses to an empty one and gives the fallback.
QString errorText(const QJsonObject &reply, const QString &fallback)
{
    const QString description = reply.value(QStringLiteral("error_description")).toString();
    if (!description.isEmpty())
        return description;
    const QString error = reply.value(QStringLiteral("error")).toString();
    return error.isEmpty() ? fallback : error;
}

// Reads the token endpoint's answers. Unlike the stock handlers it reports every failure, so
// that no sign-in is left waiting for an answer that never comes.
class TokenReplyHandler final : public QAbstractOAuthReplyHandler
{
public:
    using FailureHandler = std::function<void(int httpStatus, const QString &description)>;

    using QAbstractOAuthReplyHandler::QAbstractOAuthReplyHandler;

    // Has to be set before the first answer arrives, as m_onFailure is called without a check;
    // startAttempt does so right after making the attempt.
    void setFailureHandler(FailureHandler onFailure) { m_onFailure = std::move(onFailure); }

    // The redirect address the flow sends to the provider. It must be the one handleUrl compares
    // with, or the answer would not be recognized.
    QString callback() const override { return SignInClient::redirectUri().toString(); }

    void networkReplyFinished(QNetworkReply *reply) override
    {
        // Stays 0 when no HTTP answer came, as after a timeout, which lets onTokenRequestFailed
        // tell a lost connection from a refusal.
        const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Read before the error check, since a refusal explains itself in the body.
        const QByteArray body = reply->readAll();
        const QJsonObject tokens = QJsonDocument::fromJson(body).object();
        if (reply->error() != QNetworkReply::NoError) {
            m_onFailure(httpStatus, errorText(tokens, reply->errorString()));
            return;
        }
        if (tokens.value(QStringLiteral("access_token")).toString().isEmpty()) {
            m_onFailure(httpStatus, errorText(tokens, QStringLiteral("No access token received.")));
            return;
        }
        emit replyDataReceived(body);
        // The flow takes the tokens from this signal and then emits granted, which leads to
        // onTokensGranted.
        emit tokensReceived(tokens.toVariantMap());
    }

private:
    FailureHandler m_onFailure;
};

} // namespace

// One run of the flow, with its own network access manager: dropping an attempt drops every
// request still in flight for it, and nothing of it can reach a later attempt.
class SignInClient::Attempt final : public QObject
{
public:
    explicit Attempt(const SignInConfiguration &configuration)
        : network(new QNetworkAccessManager(this)),
          replyHandler(new TokenReplyHandler(this)),
          flow(new QOAuth2AuthorizationCodeFlow(network, this)),
          proofKey(ProofKey::generate())
    {
        // Replies delete themselves after finishing, so no handler here has to.
        network->setAutoDeleteReplies(true);
        // A stalled request is aborted and then arrives as an ordinary failed reply, so the
        // sign-in ends instead of hanging.
        network->setTransferTimeout(requestTimeoutMs);
        flow->setClientIdentifier(configuration.clientId);
        flow->setAuthorizationUrl(authorizationUrl(configuration.accountsHost));
        flow->setAccessTokenUrl(tokenUrl(configuration.accountsHost));
        flow->setScope(configuration.scopes.join(QLatin1Char(' ')));
        flow->setState(randomState());
        flow->setReplyHandler(replyHandler);
        // The challenge goes out with the authorization and the verifier only with the code
        // exchange, so a code caught on the way is useless without the verifier. A refresh gets
        // neither.
        flow->setModifyParametersFunction(
            [key = proofKey](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant> *parameters) {
                if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
                    parameters->insert(QStringLiteral("code_challenge"), key.challenge);
                    parameters->insert(QStringLiteral("code_challenge_method"),
                                       QStringLiteral("S256"));
                } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
                    parameters->insert(QStringLiteral("code_verifier"), key.verifier);
                }
            });
    }

    // Members are initialized in this order, and flow is built from network, so network has to
    // stay ahead of it. The three objects are children of the attempt and go with it.
    QNetworkAccessManager *network;
    TokenReplyHandler *replyHandler;
    QOAuth2AuthorizationCodeFlow *flow;
    ProofKey proofKey;
};

void SignInClient::LaterDeleter::operator()(QObject *object) const
{
    // An attempt can be dropped from inside a signal of its own objects, as when a failed reply
    // leads to fail; deleting at once would destroy the sender in the middle of its call.
    object->deleteLater();
}

QUrl SignInClient::authorizationUrl(const QString &accountsHost)
{
    return accountsUrl(accountsHost, QStringLiteral("/o/oauth2/auth"));
}

QUrl SignInClient::tokenUrl(const QString &accountsHost)
{
    return accountsUrl(accountsHost, QStringLiteral("/o/oauth2/token"));
}

QUrl SignInClient::userInfoUrl(const QString &accountsHost)
{
    return accountsUrl(accountsHost, QStringLiteral("/oauth2/v3/userinfo"));
}

QUrl SignInClient::redirectUri()
{
    // A loopback address, as native apps use: the client's screen catches the navigation to it
    // before anything is loaded, so nothing needs to listen there.
    return QUrl(QStringLiteral("http://127.0.0.1/oauth2redirect"));
}

SignInClient::SignInClient(SignInConfiguration configuration, Keychain &keychain, QObject *parent)
    : QObject(parent), m_configuration(std::move(configuration)), m_keychain(keychain)
{
}

SignInClient::~SignInClient()
{
    // Nothing of the sign-in may outlive the client, not even for one more event loop turn.
    delete m_screen.release();
    // release() keeps the smart pointer's own deleter out of it, so the delete happens now and
    // takes the network manager and its open requests along.
    delete m_attempt.release();
}

// Scopes already listed are not added twice. An Attempt copies the list when it is made, so new
// scopes count from the next sign-in on.
void SignInClient::addScopes(const QStringList &scopes)
{
    for (const QString &scope : scopes) {
        if (!m_configuration.scopes.contains(scope))
            m_configuration.scopes.append(scope);
    }
}

void SignInClient::hasStoredAuthorization(std::function<void(bool)> answer) const
{
    // The lambda holds the answer function and not the client, so it can run after the client is
    // gone. Only presence is tested, not whether the provider still accepts the token.
    m_keychain.secret(Keychain::referenceOf(authorizationItem(m_configuration)),
                      [answer = std::move(answer)](const std::optional<QByteArray> &authorization) {
                          answer(authorization && !authorization->isEmpty());
                      });
}

// Clears what is left of the previous run before the new one begins. Starting from SignedIn gives
// up the current user and access token at once, even if the new attempt then fails.
void SignInClient::startAttempt(Stage stage)
{
    closeScreen();
    m_user.reset();
    m_stage = stage;
    m_attempt.reset(new Attempt(m_configuration));
    // The callbacks below capture this number, not the member, so that an answer can be matched to
    // the attempt it belongs to.
    const quint64 attempt = ++m_attemptNumber;
    m_attempt->replyHandler->setFailureHandler([this, attempt](int httpStatus, const QString &text) {
        if (isCurrent(attempt))
            onTokenRequestFailed(httpStatus, text);
    });
    connect(m_attempt->flow, &QAbstractOAuth::granted, this, [this, attempt] {
        if (isCurrent(attempt))
            onTokensGranted();
    });
    connect(m_attempt->flow, &QAbstractOAuth::authorizeWithBrowser, this, [this, attempt](const QUrl &url) {
        if (isCurrent(attempt))
            openScreen(url);
    });
}

void SignInClient::signIn()
{
    if (m_stage != Stage::Idle && m_stage != Stage::SignedIn)
        return; // one sign-in at a time
    startAttempt(Stage::Authorizing);
    // Makes the flow emit authorizeWithBrowser, which opens the screen. openScreen may fail and
    // drop the attempt, so m_attempt must not be used after this call.
    m_attempt->flow->grant();
}

void SignInClient::signInSilently()
{
    if (m_stage != Stage::Idle && m_stage != Stage::SignedIn)
        return;
    // Done before the keychain is asked, so that the stage turns away other sign-ins while the
    // answer is pending.
    startAttempt(Stage::Refreshing);
    // The keychain may answer after the client has been destroyed; the QPointer is null then.
    QPointer<SignInClient> self(this);
    const quint64 attempt = m_attemptNumber;
    m_keychain.secret(Keychain::referenceOf(authorizationItem(m_configuration)),
                      [self, attempt](const std::optional<QByteArray> &authorization) {
                          if (self && self->isCurrent(attempt))
                              self->refreshFrom(authorization);
                      });
}

void SignInClient::refreshFrom(const std::optional<QByteArray> &authorization)
{
    const QString refreshToken = authorization
        ? QJsonDocument::fromJson(*authorization).object().value(refreshTokenKey).toString()
        : QString();
    // A missing item, unreadable JSON and an absent field all end up here as an empty token.
    if (refreshToken.isEmpty()) {
        fail(SignInError::NoStoredAuthorization, QStringLiteral("No stored authorization."));
        return;
    }
    // Remembered so that onTokensGranted does not write the same token back to the keychain.
    m_storedRefreshToken = refreshToken;
    m_attempt->flow->setRefreshToken(refreshToken);
    m_attempt->flow->refreshAccessToken();
}

// Works from any stage and does not report to m_delegate. Only local state is dropped; no request
// goes to the provider.
void SignInClient::signOut()
{
    closeScreen();
    m_attempt.reset();
    m_stage = Stage::Idle;
    m_user.reset();
    forgetAuthorization();
}

void SignInClient::storeAuthorization(const QString &refreshToken)
{
    m_storedRefreshToken = refreshToken;
    // The sign-in goes on whether or not the write succeeds.
    m_keychain.write(authorizationItem(m_configuration),
                     QJsonDocument(QJsonObject{{refreshTokenKey, refreshToken}})
                         .toJson(QJsonDocument::Compact),
                     [](bool) {});
}

void SignInClient::forgetAuthorization()
{
    // Cleared as well, or a later grant with the same token would look already stored and not be
    // written.
    m_storedRefreshToken.clear();
    m_keychain.remove(authorizationItem(m_configuration), [](bool) {});
}

// Returns true only if the URL was the answer to the running sign-in. Query and fragment are cut
// off for the comparison, since the answer itself travels in the query. The stage test comes first
// and also guarantees that m_attempt is set for the state check.
bool SignInClient::handleUrl(const QUrl &url)
{
    if (m_stage != Stage::Authorizing
        || url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) != redirectUri())
        return false;
    const QUrlQuery query(url);
    // Tested before anything changes, so a foreign URL leaves the sign-in and its screen as they
    // are.
    if (query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != m_attempt->flow->state())
        return false; // not the answer to the sign-in this client started
    closeScreen();
    const QString error = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    if (!error.isEmpty()) {
        // access_denied means that the user refused, which counts as a cancel and not as a fault.
        fail(error == QLatin1String("access_denied") ? SignInError::Canceled : SignInError::Unknown,
             error);
        return true;
    }
    // Moved on before the exchange starts, so a second redirect is turned away by the stage test
    // above.
    m_stage = Stage::ExchangingCode;
    QVariantMap values;
    // The flow gets decoded values: a code that arrives as 4%2Fab is passed on as 4/ab.
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
        values.insert(key, value);
    emit m_attempt->replyHandler->callbackReceived(values);
    return true;
}

QString SignInClient::accessToken() const
{
    // The flow has a token already while the user is being fetched, but it is held back until the
    // sign-in is complete. The attempt is kept after success because the token lives in its flow.
    return m_stage == Stage::SignedIn ? m_attempt->flow->token() : QString();
}

void SignInClient::openScreen(const QUrl &authorizationUrl)
{
    if (!m_uiDelegate) {
        fail(SignInError::Unknown, QStringLiteral("The sign-in screen cannot be shown."));
        return;
    }
    m_screen.reset(new SignInWebDialog(redirectUri()));
    SignInWebDialog *screen = m_screen.get();
    connect(screen, &SignInWebDialog::redirected, this, &SignInClient::handleUrl);
    connect(screen, &QDialog::finished, this, [this, screen] {
        // Reached when the user closes the dialog. Closing it from code goes through closeScreen,
        // which disconnects first.
        if (screen == m_screen.get() && m_stage == Stage::Authorizing)
            fail(SignInError::Canceled, QStringLiteral("The sign-in was canceled."));
    });
    m_uiDelegate->willPresentSignInScreen();
    screen->load(authorizationUrl);
    m_uiDelegate->presentSignInScreen(screen);
}

void SignInClient::closeScreen()
{
    if (!m_screen)
        return;
    // Must come before the dismissal: that can make the dialog emit finished, and with the stage
    // still at Authorizing the client would report a cancel, even from within fail itself.
    m_screen->disconnect(this);
    // The delegate gets the screen while it still exists; the reset comes after.
    if (m_uiDelegate)
        m_uiDelegate->dismissSignInScreen(m_screen.get());
    m_screen.reset();
}

void SignInClient::onTokensGranted()
{
    const QString refreshToken = m_attempt->flow->refreshToken();
    // A refresh often brings no new token, and then nothing is written. A provider that replaces
    // the token on use has the new one stored here.
    if (!refreshToken.isEmpty() && refreshToken != m_storedRefreshToken)
        storeAuthorization(refreshToken);
    fetchUser();
}

void SignInClient::onTokenRequestFailed(int httpStatus, const QString &description)
{
    // The provider refusing the stored authorization makes it unusable: forget it.
    if (m_stage == Stage::Refreshing && httpStatus >= 400 && httpStatus < 500) {
        // A 400 while refreshing removes the stored token, whereas status 0 or 503 keeps it for
        // another try. A 400 during the code exchange does not come here, as the stage differs.
        forgetAuthorization();
        fail(SignInError::NoStoredAuthorization, description);
        return;
    }
    fail(SignInError::Unknown, description);
}

void SignInClient::fetchUser()
{
    m_stage = Stage::FetchingUser;
    QNetworkRequest request(userInfoUrl(m_configuration.accountsHost));
    // This request goes straight to the manager and not through the flow, so the token has to be
    // added by hand.
    request.setRawHeader("Authorization", "Bearer " + m_attempt->flow->token().toUtf8());
    // Sent through the attempt's own manager, so it shares the timeout and is dropped with the
    // attempt.
    QNetworkReply *reply = m_attempt->network->get(request);
    const quint64 attempt = m_attemptNumber;
    connect(reply, &QNetworkReply::finished, this, [this, attempt, reply] {
        if (isCurrent(attempt))
            onUserInfoReply(reply);
    });
}

void SignInClient::onUserInfoReply(QNetworkReply *reply)
{
    const QJsonObject info = QJsonDocument::fromJson(reply->readAll()).object();
    const QString userId = info.value(QStringLiteral("sub")).toString();
    // The id is the one field that must be there; name, email and picture may be missing and are
    // then empty.
    if (reply->error() != QNetworkReply::NoError || userId.isEmpty()) {
        fail(SignInError::Unknown, errorText(info, reply->errorString()));
        return;
    }
    succeed(SignInUser{userId, info.value(QStringLiteral("name")).toString(),
                       info.value(QStringLiteral("email")).toString(),
                       QUrl(info.value(QStringLiteral("picture")).toString())});
}

void SignInClient::succeed(SignInUser user)
{
    // Set before the delegate is told, so that accessToken() already answers inside
    // signInSucceeded.
    m_stage = Stage::SignedIn;
    m_user = std::move(user);
    if (m_delegate)
        m_delegate->signInSucceeded(*m_user);
}

void SignInClient::fail(int code, const QString &description)
{
    // All state is back to Idle before the delegate hears of the failure, so signInFailed can
    // start a new sign-in right away.
    closeScreen();
    m_attempt.reset();
    m_stage = Stage::Idle;
    m_user.reset();
    if (m_delegate)
        m_delegate->signInFailed(SignInError{code, description});
}

} // namespace vq::platform
