#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace vq::platform {
struct TextChange;
}

namespace vq::online {

// One user of the friends lists: {"playerId", "displayName", "nickname", "imageUrl"}.
using FriendRecord = QJsonObject;

QString playerIdOf(const FriendRecord &record);
QString displayNameOf(const FriendRecord &record);
QString nicknameOf(const FriendRecord &record);

// The records of one list of the friends data (a player id → record object), ordered by display
// name with a plain, letter-case-sensitive comparison.
QList<FriendRecord> sortedRecords(const QJsonObject &list);

// The add-friend and block prompts take letters, digits and the punctuation of e-mail addresses
// only, and their OK wants more than two characters.
bool acceptsFriendPromptEdit(const platform::TextChange &change);
bool friendPromptIsLongEnough(const QString &text);

// What a reply of the friends requests that answer with a status leads to.
struct FriendReplyOutcome
{
    enum class Refresh { Never, Always, OnRequestsTab, OnBlockedTab };

    QString title; // no alert when empty
    QString message;
    Refresh refresh = Refresh::Never;
    bool inviteByEmail = false;

    friend bool operator==(const FriendReplyOutcome &, const FriendReplyOutcome &) = default;
};

enum class FriendRequestKind {
    AddFriend,        // "add_friend"
    BlockBySearch,    // "add_blocked" with "t" = "search"
    BlockById,        // "add_blocked" with "t" = "id"
    AddFriendById,    // "add_friend_by_id"
};

// The outcome of a reply's data text; nothing when the text is not a JSON object (the
// connection error). `typed` is the text the owner typed, for the not-found message.
std::optional<FriendReplyOutcome> friendReplyOutcome(FriendRequestKind kind, const QString &data,
                                                     const QString &typed = {});

// The "toEmails" of an e-mail invitation from the people service's reply: "name <address>" per
// address, joined by ","; nothing when the reply is not JSON or names no address.
std::optional<QString> invitationAddresses(const QString &displayName, const QByteArray &peopleReply);

} // namespace vq::online
