/*
 * Sends signed GET requests to the account API and hands each interpreted reply to its caller. A
 * request from another thread is first posted to the main thread, where the current session goes
 * into the signature. When the reply finishes, a transport error is told apart from an error
 * answered in the body, and ApiReply decides what follows: the completion runs, the signed-out
 * signal is emitted, or nothing happens. A session found in a reply replaces the stored one and so
 * signs the requests after it.
 */
#include "store/AccountApiClient.h"

#include "platform/MainThread.h"
#include "platform/MakerSettings.h"

#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QSslCertificate>

namespace vq::store {

namespace {

// The bound itself is excluded from the draw, and it needs 64 bits because it is one more than the
// largest 32-bit int.
constexpr qint64 rsessionBound = 2147483648LL; // rsession lies in 0 ... 2147483647

QSslConfiguration trustingConfiguredCa(const QString &caCertificateFile)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    if (caCertificateFile.isEmpty())
        return configuration;
    const QList<QSslCertificate> authorities =
        QSslCertificate::fromPath(caCertificateFile, QSsl::Pem);
    // An unreadable file only causes a warning; the client goes on with the default authorities,
    // and a server certified by the missing CA then fails its handshake.
    if (authorities.isEmpty())
        qWarning("Account API: no CA certificate could be read from %s",
                 qPrintable(caCertificateFile));
    configuration.addCaCertificates(authorities);
    return configuration;
}

bool isTlsFailure(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::SslHandshakeFailedError;
}

} // namespace

AccountApiSettings AccountApiSettings::fromMakerSettings(const platform::MakerSettings &settings)
{
    AccountApiSettings api;
    api.host = settings.apiHost();
    api.keys = {settings.apiPathToken(), settings.apiSigningSalt()};
    api.caCertificateFile = settings.apiCaCertificateFile();
    return api;
}

QString SignedOutAlert::title()
{
    return QStringLiteral("Signed Out!");
}

QString SignedOutAlert::message(const QString &location)
{
    return QStringLiteral("Sorry, you signed in from another location (%1).").arg(location);
}

// The TLS configuration is built from m_settings, not from the moved-from parameter. This relies
// on m_settings being declared before m_sslConfiguration, as members are initialised in
// declaration order.
AccountApiClient::AccountApiClient(AccountApiSettings settings, ApiClientIdentity identity,
                                   QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_identity(std::move(identity)),
      m_sslConfiguration(trustingConfiguredCa(m_settings.caCertificateFile))
{
}

void AccountApiClient::sendServerRequest(const QString &name, Parameters parameters,
                                         Completion completion)
{
    if (platform::isMainThread()) {
        send(name, std::move(parameters), std::move(completion));
        return;
    }
    // The session is read on the main thread only.
    platform::postToMain([self = QPointer(this), name, parameters = std::move(parameters),
                          completion = std::move(completion)]() mutable {
        // If the client was destroyed before the main thread got here, the request is dropped and
        // its completion never runs.
        if (self)
            self->send(name, std::move(parameters), std::move(completion));
    });
}

// Each call draws a new rsession, so two calls with the same parameters normally give different
// URLs.
QUrl AccountApiClient::signedUrl(const QString &name, Parameters parameters) const
{
    return makeRequest(name, std::move(parameters)).url(m_settings.host);
}

ApiRequest AccountApiClient::makeRequest(const QString &name, Parameters parameters) const
{
    const qint64 rsession = QRandomGenerator::global()->bounded(rsessionBound);
    return ApiRequest(name, std::move(parameters), m_session, m_identity, m_settings.keys,
                      rsession);
}

void AccountApiClient::send(const QString &name, Parameters parameters, Completion completion)
{
    QNetworkRequest request(signedUrl(name, std::move(parameters)));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(static_cast<int>(m_settings.timeout.count()));
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Mozilla/5.0"));
    request.setSslConfiguration(m_sslConfiguration);

    QNetworkReply *reply = m_manager.get(request);
    // With `this` as the context object, the connection goes away with the client, and the lambda
    // cannot run on a destroyed one.
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, completion = std::move(completion)] { handleReply(reply, completion); });
}

void AccountApiClient::handleReply(QNetworkReply *reply, const Completion &completion)
{
    // The reply is still emitting its signal, so it may not be deleted directly. It stays readable
    // for the rest of this method.
    reply->deleteLater();
    std::optional<ApiError> transportError;
    if (reply->error() != QNetworkReply::NoError) {
        // Qt keeps a failed TLS session for the host; start afresh on the next request.
        if (isTlsFailure(reply->error()))
            m_manager.clearConnectionCache();
        // The API answers errors in its body, so a status code alone is not a transport error.
        if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            transportError = ApiError{ApiError::Kind::Transport, reply->errorString(), reply->error()};
    }

    const ApiReply outcome =
        ApiReply::interpret(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                            reply->readAll(), transportError);
    // Stored before the completion runs, so a request sent from inside the completion already
    // carries the new session. A reply without a session leaves the old one in place.
    if (outcome.session)
        m_session = outcome.session;

    switch (outcome.outcome) {
    case ApiReply::Outcome::Deliver:
        // The completion is optional, and calling an empty std::function would throw.
        if (completion)
            completion(outcome.data, outcome.raw, outcome.error);
        break;
    case ApiReply::Outcome::SignedOut:
        emit signedOutElsewhere(outcome.location);
        break;
    case ApiReply::Outcome::Drop:
        break;
    }
}

} // namespace vq::store
