/*
 * Checks the addressed account first, then picks the route by "type"; a payload that matches
 * nothing yields the default Ignored route.
 */
#include "online/PushPayload.h"

namespace vq::online {

PushRoute routePushPayload(const QJsonObject &payload, const QString &signedInUserId)
{
    using Kind = PushRoute::Kind;
    // A "toId" that is not a string reads as empty, so without the isEmpty test it would match
    // while nobody is signed in.
    if (payload.contains(QStringLiteral("toId"))
        && (signedInUserId.isEmpty() || payload.value(QStringLiteral("toId")).toString() != signedInUserId))
        return {};
    const QString type = payload.value(QStringLiteral("type")).toString();
    const QString alert = payload.value(QStringLiteral("aps")).toObject().value(QStringLiteral("alert")).toString();
    if (type == QLatin1String("DM")) {
        const QJsonValue message = payload.value(QStringLiteral("amsg"));
        // Only an absent "amsg" falls back to the alert; one that is present but empty gives an
        // empty message.
        return {Kind::DirectMessage, payload.value(QStringLiteral("atitle")).toString(),
                message.isUndefined() ? alert : message.toString()};
    }
    if (type == QLatin1String("friendAccept"))
        return {Kind::FriendAccept, QStringLiteral("Friend Accepted!"), alert};
    if (type == QLatin1String("friendDecline"))
        return {Kind::FriendDecline, QStringLiteral("Friend Declined!"), alert};
    if (type == QLatin1String("friendRequest"))
        return {Kind::FriendRequest, QStringLiteral("Friend Request!"), alert};
    return {};
}

} // namespace vq::online
