/*
 * Plays an OAuth 2.0 sign-in provider over TLS on the loopback address, with its state in memory.
 * An authorization request waits as a pending entry behind a consent page, or is approved at once
 * when an auto-approve user is set. Approval issues a code tied to the redirect address and PKCE
 * challenge, and the token route trades that code for an access token and a refresh token. The
 * profile, contact and email routes map the access token back to a user id, where an empty id
 * means not signed in. The caller supplies accounts, contacts and addresses beforehand.
 */
#include "standin/signin-service/SignInService.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QSslServer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

namespace vq::standin {

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponse::StatusCode;

QString randomToken()
{
    // The generator fills whole 32-bit words, so the size must stay a multiple of 4: 24 bytes are
    // 6 words. Being a multiple of 3 as well, they encode to exactly 32 characters. The URL
    // alphabet lets the token travel in addresses and forms without escaping.
    QByteArray random(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()),
                                          random.size() / int(sizeof(quint32)));
    return QString::fromLatin1(
        random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString s256(const QString &verifier)
{
    // Must match the client's PKCE encoding character for character, since exchangeCode compares
    // the texts. The 32-byte hash gives 43 characters without padding.
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// application/x-www-form-urlencoded: "+" is a blank.
QUrlQuery formOf(const QHttpServerRequest &request)
{
    QByteArray body = request.body();
    // Done before decoding, while a real plus sign is still "%2B": "a+b%2Bc" becomes "a%20b%2Bc"
    // and then reads "a b+c".
    body.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(body));
}

QString valueOf(const QUrlQuery &query, const char *key)
{
    // A missing key reads as an empty string, so callers handle absent and empty parameters alike.
    return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

QHttpServerResponse oauthError(const QString &error, Status status = Status::BadRequest)
{
    return QHttpServerResponse(QJsonObject{{QStringLiteral("error"), error}}, status);
}

QHttpServerResponse errorPage(const QString &text)
{
    return QHttpServerResponse(QByteArrayLiteral("text/html"),
                               ("<html><body><p>" + text.toHtmlEscaped() + "</p></body></html>")
                                   .toUtf8(),
                               Status::BadRequest);
}

// The answer to an authorization: back to the client's redirect address with these values.
QHttpServerResponse redirectTo(const QString &redirectUri,
                               const QList<std::pair<QString, QString>> &values)
{
    QUrl target(redirectUri);
    QUrlQuery query;
    // QUrlQuery expects values that are already encoded. A state of "a&b" has to go in as "a%26b",
    // or its "&" would start another parameter and the client would get a different state back.
    for (const auto &[key, value] : values)
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    target.setQuery(query);
    QHttpServerResponse response(Status::Found);
    response.setHeader(QByteArrayLiteral("Location"), target.toEncoded());
    return response;
}

QString bearerToken(const QHttpServerRequest &request)
{
    const QByteArray header = request.value(QByteArrayLiteral("Authorization"));
    // "Bearer " is 7 characters long. Another scheme or no header gives an empty token.
    return header.startsWith("Bearer ") ? QString::fromLatin1(header.mid(7)) : QString();
}

} // namespace

SignInService::SignInService(QString clientId, QObject *parent)
    : QObject(parent), m_clientId(std::move(clientId))
{
    // The routes exist before listenTls can accept a connection.
    addRoutes();
}

SignInService::~SignInService() = default;

quint16 SignInService::listenTls(const QSslCertificate &certificate, const QSslKey &key,
                                 quint16 port)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    auto server = std::make_unique<QSslServer>(this);
    // Set before listening, so that the first connection already finds the certificate and key.
    server->setSslConfiguration(tls);
    // Port 0 lets the system choose one. On failure the unique_ptr deletes the server and the
    // caller gets 0.
    if (!server->listen(QHostAddress::LocalHost, port))
        return 0;
    m_port = server->serverPort();
    // The HTTP server takes ownership of the listening socket server, so the unique_ptr must let
    // go of it or it would be deleted twice.
    m_http.bind(server.release());
    return m_port;
}

QString SignInService::host() const
{
    // Includes the bound port, so it is meaningful once listenTls has succeeded.
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

void SignInService::addAccount(const Account &account)
{
    // The order of adding counts: the consent page preselects the first account.
    m_accounts.append(account);
}

void SignInService::setVisibleContacts(const QString &userId, const QList<Contact> &contacts)
{
    // Replaces the user's earlier list rather than adding to it.
    m_visibleContacts.insert(userId, contacts);
}

void SignInService::setEmailAddresses(const QString &personId, const QStringList &addresses)
{
    m_emailAddresses.insert(personId, addresses);
}

void SignInService::revokeAllAuthorizations()
{
    // Both tables go together: the next call with an old access token gets invalid_token, and an
    // attempt to renew it gets invalid_grant, so the client has to sign in again.
    m_accessTokens.clear();
    m_refreshTokens.clear();
}

void SignInService::addRoutes()
{
    m_http.route(QStringLiteral("/o/oauth2/auth"), Method::Get,
                 [this](const QHttpServerRequest &request) { return authorize(request); });
    m_http.route(QStringLiteral("/o/oauth2/approve"), Method::Post,
                 [this](const QHttpServerRequest &request) { return approve(request); });
    m_http.route(QStringLiteral("/o/oauth2/token"), Method::Post,
                 [this](const QHttpServerRequest &request) { return token(request); });
    m_http.route(QStringLiteral("/oauth2/v3/userinfo"), Method::Get,
                 [this](const QHttpServerRequest &request) { return userInfo(request); });
    // The <arg> part of the path arrives as the handler's first parameter, ahead of the request.
    m_http.route(QStringLiteral("/picture/<arg>"), Method::Get,
                 [this](const QString &userId, const QHttpServerRequest &request) {
                     return picture(userId, request);
                 });
    m_http.route(QStringLiteral("/plus/v1/people/me/people/visible"), Method::Get,
                 [this](const QHttpServerRequest &request) { return visibleContacts(request); });
    m_http.route(QStringLiteral("/v1/people/<arg>"), Method::Get,
                 [this](const QString &personId, const QHttpServerRequest &request) {
                     return person(personId, request);
                 });
}

QHttpServerResponse SignInService::authorize(const QHttpServerRequest &request)
{
    const QUrlQuery query = request.query();
    PendingAuthorization pending{valueOf(query, "redirect_uri"), valueOf(query, "state"),
                                 valueOf(query, "code_challenge")};
    // Failures in this method are shown as a page instead of being sent to the redirect address,
    // which comes from the same unaccepted request.
    if (valueOf(query, "client_id") != m_clientId)
        return errorPage(QStringLiteral("Unknown client."));
    if (valueOf(query, "response_type") != QLatin1String("code") || pending.redirectUri.isEmpty())
        return errorPage(QStringLiteral("Invalid request."));
    if (valueOf(query, "code_challenge_method") != QLatin1String("S256")
        || pending.codeChallenge.isEmpty())
        return errorPage(QStringLiteral("PKCE with S256 is required."));
    if (!m_autoApproveUserId.isEmpty())
        return redirectWithCode(pending, m_autoApproveUserId);
    // The random id is all the form carries of the request; redirect address, state and challenge
    // stay here until approve looks them up.
    const QString requestId = randomToken();
    m_pending.insert(requestId, pending);
    return consentPage(requestId);
}

QHttpServerResponse SignInService::consentPage(const QString &requestId) const
{
    QString accounts;
    for (const Account &account : m_accounts) {
        accounts += QStringLiteral("<label><input type=\"radio\" name=\"account\" value=\"%1\"%2>"
                                   "%3 (%4)</label><br>")
                        .arg(account.userId.toHtmlEscaped(),
                             accounts.isEmpty() ? QStringLiteral(" checked") : QString(),
                             account.name.toHtmlEscaped(), account.email.toHtmlEscaped());
    }
    const QString page = QStringLiteral(
        "<!DOCTYPE html><html><head><title>Sign in</title></head><body>"
        "<h1>Sign in</h1><p>Vesk Varnoquill wants to know who you are.</p>"
        "<form method=\"post\" action=\"/o/oauth2/approve\">"
        "<input type=\"hidden\" name=\"request\" value=\"%1\">%2"
        "<button id=\"allow\" name=\"decision\" value=\"allow\">Allow</button>"
        "<button id=\"deny\" name=\"decision\" value=\"deny\">Deny</button>"
        "</form></body></html>")
                             .arg(requestId, accounts);
    return QHttpServerResponse(QByteArrayLiteral("text/html"), page.toUtf8());
}

QHttpServerResponse SignInService::approve(const QHttpServerRequest &request)
{
    const QUrlQuery form = formOf(request);
    const auto found = m_pending.constFind(valueOf(form, "request"));
    // Covers an unknown id as well as a request that has already been answered.
    if (found == m_pending.constEnd())
        return errorPage(QStringLiteral("This sign-in has expired."));
    // Copied because erase invalidates the iterator. Erasing at once makes each request answerable
    // a single time, even when the chosen account turns out to be unknown.
    const PendingAuthorization pending = *found;
    m_pending.erase(found);
    // Anything other than "allow", including a missing decision, counts as a refusal. The state
    // goes back with the error so that the client can match it to its request.
    if (valueOf(form, "decision") != QLatin1String("allow")) {
        return redirectTo(pending.redirectUri, {{QStringLiteral("error"), QStringLiteral("access_denied")},
                                                {QStringLiteral("state"), pending.state}});
    }
    const QString userId = valueOf(form, "account");
    // The account id comes back from the browser, so it is checked against the list again.
    const bool known = std::any_of(m_accounts.cbegin(), m_accounts.cend(),
                                   [&userId](const Account &account) { return account.userId == userId; });
    if (!known)
        return errorPage(QStringLiteral("Choose an account."));
    return redirectWithCode(pending, userId);
}

QHttpServerResponse SignInService::redirectWithCode(const PendingAuthorization &pending,
                                                    const QString &userId)
{
    const QString code = randomToken();
    // Remembers what the exchange has to present again: the same redirect address, and a verifier
    // that hashes to this challenge.
    m_codes.insert(code, IssuedCode{userId, pending.redirectUri, pending.codeChallenge});
    return redirectTo(pending.redirectUri,
                      {{QStringLiteral("code"), code}, {QStringLiteral("state"), pending.state}});
}

QHttpServerResponse SignInService::token(const QHttpServerRequest &request)
{
    const QUrlQuery form = formOf(request);
    // Checked ahead of the grant type, so it holds for code exchange and refresh alike.
    if (valueOf(form, "client_id") != m_clientId)
        return oauthError(QStringLiteral("invalid_client"), Status::Unauthorized);
    const QString grantType = valueOf(form, "grant_type");
    if (grantType == QLatin1String("authorization_code"))
        return exchangeCode(form);
    if (grantType == QLatin1String("refresh_token"))
        return refresh(form);
    return oauthError(QStringLiteral("unsupported_grant_type"));
}

QHttpServerResponse SignInService::exchangeCode(const QUrlQuery &form)
{
    // A code is good for one exchange, whatever its outcome.
    const IssuedCode issued = m_codes.take(valueOf(form, "code"));
    // take returns an empty entry for an unknown or used code, which the user id test catches. The
    // other two tests tie the code to the client that started the sign-in; all three failures give
    // the same error.
    if (issued.userId.isEmpty() || valueOf(form, "redirect_uri") != issued.redirectUri
        || s256(valueOf(form, "code_verifier")) != issued.codeChallenge)
        return oauthError(QStringLiteral("invalid_grant"));
    return tokenReply(issued.userId, true);
}

QHttpServerResponse SignInService::refresh(const QUrlQuery &form)
{
    const QString userId = m_refreshTokens.value(valueOf(form, "refresh_token"));
    if (userId.isEmpty())
        return oauthError(QStringLiteral("invalid_grant"));
    // No new refresh token is sent, and the old one stays in the table, so the client goes on
    // using it.
    return tokenReply(userId, false);
}

QHttpServerResponse SignInService::tokenReply(const QString &userId, bool withRefreshToken)
{
    const QString accessToken = randomToken();
    m_accessTokens.insert(accessToken, userId);
    // expires_in is in seconds, so 3600 tells the client one hour.
    QJsonObject reply{{QStringLiteral("access_token"), accessToken},
                      {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                      {QStringLiteral("expires_in"), 3600}};
    if (withRefreshToken) {
        const QString refreshToken = randomToken();
        m_refreshTokens.insert(refreshToken, userId);
        reply.insert(QStringLiteral("refresh_token"), refreshToken);
    }
    return QHttpServerResponse(reply);
}

QString SignInService::userOfAccessToken(const QString &accessToken) const
{
    // An unknown token gives an empty user id, which the callers answer with 401.
    return m_accessTokens.value(accessToken);
}

QHttpServerResponse SignInService::userInfo(const QHttpServerRequest &request) const
{
    const QString userId = userOfAccessToken(bearerToken(request));
    for (const Account &account : m_accounts) {
        // A token whose user is not among the accounts also runs through the loop to the
        // invalid_token answer.
        if (userId.isEmpty() || account.userId != userId)
            continue;
        QJsonObject info{{QStringLiteral("sub"), account.userId},
                         {QStringLiteral("name"), account.name},
                         {QStringLiteral("email"), account.email}};
        if (account.hasPicture) {
            info.insert(QStringLiteral("picture"),
                        QStringLiteral("https://%1/picture/%2").arg(host(), account.userId));
        }
        return QHttpServerResponse(info);
    }
    return oauthError(QStringLiteral("invalid_token"), Status::Unauthorized);
}

QHttpServerResponse SignInService::picture(const QString &userId,
                                           const QHttpServerRequest &request) const
{
    // Keeps the side between 1 and 512: a missing or unreadable "sz" converts to 0 and becomes 1,
    // 96 stays 96 and 2000 becomes 512.
    const int side = qBound(1, request.query().queryItemValue(QStringLiteral("sz")).toInt(), 512);
    // One plain colour per account, so that a test can tell whose picture it got.
    QImage image(side, side, QImage::Format_RGB32);
    // The low 24 bits of the hash are the colour and the mask makes it opaque: 0x12345678 becomes
    // 0xff345678, that is red 0x34, green 0x56 and blue 0x78.
    image.fill(QColor::fromRgb(qHash(userId) | 0xff000000u));
    QByteArray png;
    // The buffer writes straight into png, which holds the finished image after save.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QHttpServerResponse(QByteArrayLiteral("image/png"), png);
}

QHttpServerResponse SignInService::visibleContacts(const QHttpServerRequest &request) const
{
    // Runs before the token check, so the observer also hears of requests that are then refused.
    if (m_contactsRequestObserver)
        m_contactsRequestObserver();
    // This route and person read the token from the query, unlike userInfo, which reads the
    // Authorization header.
    const QString userId = userOfAccessToken(request.query().queryItemValue(QStringLiteral("access_token")));
    if (userId.isEmpty())
        return oauthError(QStringLiteral("invalid_token"), Status::Unauthorized);
    QJsonArray items;
    // A user without a stored list gets an empty items array, not an error.
    for (const Contact &contact : m_visibleContacts.value(userId)) {
        QJsonObject item{{QStringLiteral("id"), contact.id},
                         {QStringLiteral("displayName"), contact.displayName}};
        // The image object is left out when there is no address, rather than sent with an empty
        // one.
        if (!contact.imageUrl.isEmpty())
            item.insert(QStringLiteral("image"), QJsonObject{{QStringLiteral("url"), contact.imageUrl}});
        items.append(item);
    }
    return QHttpServerResponse(QJsonObject{{QStringLiteral("items"), items}});
}

QHttpServerResponse SignInService::person(const QString &personId,
                                          const QHttpServerRequest &request) const
{
    if (userOfAccessToken(request.query().queryItemValue(QStringLiteral("access_token"))).isEmpty())
        return oauthError(QStringLiteral("invalid_token"), Status::Unauthorized);
    const auto found = m_emailAddresses.constFind(personId);
    // An id that was never set answers 404, while one set with an empty list answers normally with
    // no addresses.
    if (found == m_emailAddresses.constEnd())
        return oauthError(QStringLiteral("not_found"), Status::NotFound);
    QJsonArray addresses;
    for (const QString &address : *found)
        addresses.append(QJsonObject{{QStringLiteral("value"), address}});
    return QHttpServerResponse(QJsonObject{{QStringLiteral("resourceName"), QStringLiteral("people/") + personId},
                                           {QStringLiteral("emailAddresses"), addresses}});
}

} // namespace vq::standin
