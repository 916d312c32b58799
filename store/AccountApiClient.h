#pragma once

#include "store/ApiReply.h"
#include "store/ApiRequest.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QSslConfiguration>

#include <chrono>
#include <functional>
#include <optional>

namespace vq::platform {
class MakerSettings;
}

namespace vq::store {

// Where the account API lives and how it is signed: the maker's settings.
struct AccountApiSettings
{
    QString host;                 // host name, optionally with ":port"
    ApiSigningKeys keys;
    QString caCertificateFile;    // extra CA to trust besides the system's; empty for none
    std::chrono::milliseconds timeout{10000};

    static AccountApiSettings fromMakerSettings(const platform::MakerSettings &settings);
};

// The texts of the alert that a reply of a sign-in on another device asks for; its button
// ends the app.
struct SignedOutAlert
{
    static constexpr int tag = 6;
    static QString title();
    static QString message(const QString &location);
};

// The one client of the account API. Sends signed GETs, keeps the session that the replies hand
// out, and unpacks each reply for the caller. Lives on the main thread: requests may be sent
// from any thread, and every completion and signal runs on the main thread.
class AccountApiClient : public QObject
{
    Q_OBJECT
public:
    using Parameters = ApiRequest::Parameters;
    // data: the reply's "data" as text (empty when there is none); raw: the body as received.
    using Completion = std::function<void(const QString &data, const QByteArray &raw,
                                          const std::optional<ApiError> &error)>;

    AccountApiClient(AccountApiSettings settings, ApiClientIdentity identity,
                     QObject *parent = nullptr);

    void sendServerRequest(const QString &name, Parameters parameters, Completion completion = {});

    // The signed URL of a request, for the file downloads that share the signing. Main thread.
    QUrl signedUrl(const QString &name, Parameters parameters) const;

    // The TLS trust of the API host: the system's CAs plus the configured CA file.
    const QSslConfiguration &sslConfiguration() const { return m_sslConfiguration; }

    // The session; main thread only.
    const std::optional<QString> &loginSessionID() const { return m_session; }
    void setLoginSessionID(std::optional<QString> session) { m_session = std::move(session); }

signals:
    // The account signed in on another device; the owner is told and the app ends.
    void signedOutElsewhere(const QString &location);

private:
    ApiRequest makeRequest(const QString &name, Parameters parameters) const;
    void send(const QString &name, Parameters parameters, Completion completion);
    void handleReply(QNetworkReply *reply, const Completion &completion);

    AccountApiSettings m_settings;
    ApiClientIdentity m_identity;
    QSslConfiguration m_sslConfiguration;
    QNetworkAccessManager m_manager;
    std::optional<QString> m_session;
};

} // namespace vq::store
