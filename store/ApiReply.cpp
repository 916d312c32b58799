/*
 * Sorts one API reply into an outcome for the client. The checks run from the outside in: images
 * and transport errors pass through unparsed, then the body must be a JSON object, and then its
 * "status" decides. The session is picked up before the later checks, so even a refused request
 * can renew it.
 */
#include "store/ApiReply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vq::store {

namespace {

// Parameters after a semicolon are ignored: "image/JPEG; q=1" counts as a JPEG.
bool isJpeg(const QByteArray &contentType)
{
    const QByteArray mediaType = contentType.split(';').constFirst().trimmed();
    return mediaType.compare("image/jpeg", Qt::CaseInsensitive) == 0;
}

// Objects and arrays become compact JSON, while a string comes out without quotes. A null or
// missing value gives an empty string.
QString textOf(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return value.toVariant().toString();
}

} // namespace

ApiReply ApiReply::interpret(const QByteArray &contentType, const QByteArray &body,
                             const std::optional<ApiError> &transportError)
{
    ApiReply reply;
    reply.raw = body;
    if (isJpeg(contentType) || transportError) {
        reply.outcome = Outcome::Deliver;
        reply.error = transportError;
        return reply;
    }

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // For an array or a failed parse this is an empty object, so the lookup below finds no
    // session.
    const QJsonObject object = document.object();
    if (const QJsonValue session = object.value(QStringLiteral("ses")); !session.isUndefined())
        reply.session = textOf(session);

    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        reply.outcome = Outcome::Deliver;
        // JSON of another kind than an object counts as a missing object.
        reply.error = parseError.error != QJsonParseError::NoError
            ? ApiError{ApiError::Kind::Parse, parseError.errorString(), parseError.error}
            : ApiError{ApiError::Kind::Parse, QStringLiteral("The reply is not a JSON object."),
                       QJsonParseError::MissingObject};
        return reply;
    }
    const QJsonValue status = object.value(QStringLiteral("status"));
    // An object without a status is delivered without an error; the caller finds its content in
    // `raw`, as `data` stays unset.
    if (status.isUndefined()) {
        reply.outcome = Outcome::Deliver;
        return reply;
    }
    if (status.toString() == QLatin1String("OK")) {
        reply.outcome = Outcome::Deliver;
        reply.data = textOf(object.value(QStringLiteral("data")));
    } else if (status.toString() == QLatin1String("NOK")
               && object.value(QStringLiteral("vqstatus")).toString()
                   == QLatin1String("LOGGED OUT")) {
        reply.outcome = Outcome::SignedOut;
        reply.location = textOf(object.value(QStringLiteral("location")));
    }
    // With any other status, including a NOK for another reason, `outcome` keeps its initial
    // value.
    return reply;
}

} // namespace vq::store
