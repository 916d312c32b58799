/*
 * Turns a request name, its parameters and the client's identity into one signed path and query.
 * The constructor lays out the text in a fixed order, signs exactly that text and keeps both.
 * target() then appends the signature as "md", and url() puts scheme and host in front of it.
 */
#include "store/ApiRequest.h"

#include <QCryptographicHash>

namespace vq::store {

namespace {

QString textOf(const QVariant &value)
{
    // Numbers go as their decimal text; everything else as its text.
    return value.toString();
}

} // namespace

ApiRequest::ApiRequest(const QString &name, Parameters parameters,
                       const std::optional<QString> &session, const ApiClientIdentity &identity,
                       const ApiSigningKeys &keys, qint64 rsession)
{
    std::optional<QString> effectiveSession = session;
    if (parameters) {
        // insert() replaces, so a caller's own "rsession" gives way to this value.
        parameters->insert(QStringLiteral("rsession"), QString::number(rsession));
        if (const auto override = parameters->find(QStringLiteral("ses"));
            override != parameters->end()) {
            // An override with empty text still counts as a session and yields "?ses=", not
            // "?sesL=".
            effectiveSession = textOf(*override);
            parameters->erase(override);
        }
    }

    QString text = QLatin1Char('/') + keys.pathToken + QLatin1Char('/') + name;
    text += effectiveSession ? QStringLiteral("?ses=") + percentEncoded(*effectiveSession)
                             : QStringLiteral("?sesL=") + percentEncoded(identity.deviceName);
    text += QStringLiteral("&b=") + percentEncoded(identity.bundleIdentifier);
    text += QStringLiteral("&bv=") + percentEncoded(identity.shortVersion);
    if (parameters) {
        // The map iterates in key order, so equal parameters give equal text whatever order they
        // were added in.
        for (auto entry = parameters->cbegin(); entry != parameters->cend(); ++entry)
            text += QLatin1Char('&') + percentEncoded(entry.key()) + QLatin1Char('=')
                + percentEncoded(textOf(entry.value()));
    }
    m_signature = sign(text, keys.signingSalt);
    m_signedText = std::move(text);
}

QString ApiRequest::target() const
{
    return m_signedText + QStringLiteral("&md=") + m_signature;
}

QUrl ApiRequest::url(const QString &host) const
{
    // StrictMode makes malformed text an invalid URL instead of repairing it, which could change
    // the signed bytes.
    return QUrl(QStringLiteral("https://") + host + target(), QUrl::StrictMode);
}

QString ApiRequest::percentEncoded(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

QString ApiRequest::sign(const QString &text, const QString &salt)
{
    const QByteArray digest =
        QCryptographicHash::hash((text + salt).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().toUpper());
}

} // namespace vq::store
