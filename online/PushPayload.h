#pragma once

#include <QJsonObject>
#include <QString>

namespace vq::online {

// What a push payload asks of the app.
struct PushRoute
{
    enum class Kind { Ignored, DirectMessage, FriendAccept, FriendDecline, FriendRequest };

    Kind kind = Kind::Ignored;
    QString title;
    QString message;

    friend bool operator==(const PushRoute &, const PushRoute &) = default;
};

// A payload naming an account ("toId") counts only while that account is signed in;
// `signedInUserId` is empty while nobody is.
PushRoute routePushPayload(const QJsonObject &payload, const QString &signedInUserId);

} // namespace vq::online
