#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace vq::store {

// Who is asking: sent with every request.
struct ApiClientIdentity
{
    QString deviceName;       // the device's user-visible name, sent while there is no session
    QString bundleIdentifier;
    QString shortVersion;
};

// The maker's values that place and sign a request.
struct ApiSigningKeys
{
    QString pathToken;
    QString signingSalt;
};

// One signed GET to the account API: path, query and signature, built once.
class ApiRequest
{
public:
    using Parameters = std::optional<QVariantMap>; // absent: no parameters at all

    // A parameter "ses" stands in for the session of this request and is not sent as a
    // parameter. rsession is added to present parameters only.
    ApiRequest(const QString &name, Parameters parameters, const std::optional<QString> &session,
               const ApiClientIdentity &identity, const ApiSigningKeys &keys, qint64 rsession);

    // From the leading "/" up to, not including, "&md=": the text the signature covers.
    const QString &signedText() const { return m_signedText; }
    const QString &signature() const { return m_signature; }
    // The whole path and query as sent.
    QString target() const;
    QUrl url(const QString &host) const;

    // UTF-8, unreserved characters kept, every other byte as "%" and two uppercase hex digits.
    static QString percentEncoded(const QString &text);
    // Uppercase hex SHA-256 of text followed by salt.
    static QString sign(const QString &text, const QString &salt);

private:
    QString m_signedText;
    QString m_signature;
};

} // namespace vq::store
