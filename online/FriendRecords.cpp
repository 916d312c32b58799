/*
 * Interprets the JSON of the friends services: records to list, replies to act on and addresses to
 * invite. friendReplyOutcome parses a reply and passes its status to the function for that kind of
 * request, which answers with an alert text, a refresh rule and possibly a wish to invite by
 * e-mail. Nothing here shows an alert or sends a request; the result only describes what is to
 * follow, and no state is kept between calls.
 */
#include "online/FriendRecords.h"

#include "platform/Alert.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace vq::online {

namespace {

const QString promptCharacters = QStringLiteral(
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!#$%&@*+-/=?^_`{|}~.1234567890_");
const QString oops = QStringLiteral("Oops!");
const QString requestSent = QStringLiteral("Request Sent");
const QString userBlocked = QStringLiteral("User Blocked!");
// The texts with "%1" are shared templates: arg returns a filled copy and leaves the constant as
// it is.
const QString notFound = QStringLiteral(
    "Sorry, user '%1' was not found.\n\nNOTE: Only users who have signed in within the last 30 days "
    "can be added.");
const QString blockedNow = QStringLiteral("User '%1' has been blocked from sending you friend requests.");
const QString alreadyBlocked = QStringLiteral("User '%1' is already blocked.");
const QString pendingRequest = QStringLiteral("Sorry, you already have a pending request to '%1'.");

using Refresh = FriendReplyOutcome::Refresh;

// Builds an outcome that shows an alert and never asks for an e-mail invitation.
FriendReplyOutcome alert(const QString &title, const QString &message, Refresh refresh = Refresh::Never)
{
    return {title, message, refresh, false};
}

FriendReplyOutcome addFriendOutcome(const QString &status, const QString &nickname, const QString &typed)
{
    if (status == QLatin1String("ok"))
        return alert(requestSent, QStringLiteral("A friend request has been sent to '%1'.").arg(nickname),
                     Refresh::OnRequestsTab);
    if (status == QLatin1String("self"))
        return alert(oops, QStringLiteral("Sorry you can't add yourself as a friend!"));
    if (status == QLatin1String("blocked"))
        return alert(oops, QStringLiteral("User '%1' has blocked you from sending them friend requests.").arg(nickname));
    if (status == QLatin1String("existingRequest"))
        return alert(oops, pendingRequest.arg(nickname));
    if (status == QLatin1String("alreadyFriend"))
        return alert(oops, QStringLiteral("Sorry '%1' is already your friend!").arg(nickname));
    // Any other status, including the empty one of a reply without "status", counts as not found.
    // The message quotes the typed text rather than the nickname from the reply.
    return alert(oops, notFound.arg(typed));
}

// bySearch settles two things: whether a success refreshes only on the blocked tab or always, and
// whether an unknown status raises the not-found alert. By id, an unknown status gives the default
// outcome, whose empty title means no alert.
FriendReplyOutcome blockOutcome(const QString &status, const QString &nickname, const QString &typed,
                                bool bySearch)
{
    if (status == QLatin1String("ok"))
        return alert(userBlocked, blockedNow.arg(nickname), bySearch ? Refresh::OnBlockedTab : Refresh::Always);
    if (status == QLatin1String("blocked"))
        return alert(oops, alreadyBlocked.arg(nickname));
    return bySearch ? alert(oops, notFound.arg(typed)) : FriendReplyOutcome{};
}

FriendReplyOutcome addFriendByIdOutcome(const QString &status, const QString &nickname)
{
    if (status == QLatin1String("ok"))
        return alert(requestSent, QStringLiteral("'%1' has been invited to join your Vesk Friends list.").arg(nickname),
                     Refresh::Always);
    if (status == QLatin1String("self"))
        return alert(oops, QStringLiteral("Sorry you can't invite yourself!"));
    if (status == QLatin1String("blocked"))
        return alert(oops, QStringLiteral("User '%1' has blocked you from sending them invites.").arg(nickname));
    if (status == QLatin1String("existingRequest"))
        return alert(oops, pendingRequest.arg(nickname));
    if (status == QLatin1String("alreadyFriend"))
        return alert(oops, QStringLiteral("Sorry '%1' is already in your Vesk Friends list!").arg(nickname));
    // An unlisted status leads to an invitation by e-mail instead of an alert, so the title stays
    // empty.
    FriendReplyOutcome invite;
    invite.inviteByEmail = true;
    return invite;
}

} // namespace

QString playerIdOf(const FriendRecord &record)
{
    return record.value(QStringLiteral("playerId")).toString();
}

QString displayNameOf(const FriendRecord &record)
{
    return record.value(QStringLiteral("displayName")).toString();
}

QString nicknameOf(const FriendRecord &record)
{
    return record.value(QStringLiteral("nickname")).toString();
}

QList<FriendRecord> sortedRecords(const QJsonObject &list)
{
    QList<FriendRecord> records;
    // A value that is not an object becomes an empty record; it stays in the list and, having an
    // empty name, sorts to the front.
    for (const QJsonValue &value : list)
        records.append(value.toObject());
    // The stable sort leaves records with equal names in the order the JSON object gave them.
    // Capitals come before small letters, so "Zoe" precedes "adam".
    std::stable_sort(records.begin(), records.end(), [](const FriendRecord &a, const FriendRecord &b) {
        return QString::compare(displayNameOf(a), displayNameOf(b), Qt::CaseSensitive) < 0;
    });
    return records;
}

bool acceptsFriendPromptEdit(const platform::TextChange &change)
{
    // An edit whose removed range does not lie within the current text is refused before its
    // characters are looked at.
    if (change.position < 0 || change.removedLength < 0
        || change.position + change.removedLength > change.current.size())
        return false;
    // An empty replacement passes, so deleting text is always possible once the range is valid.
    return std::all_of(change.replacement.cbegin(), change.replacement.cend(),
                       [](QChar character) { return promptCharacters.contains(character); });
}

bool friendPromptIsLongEnough(const QString &text)
{
    // "abc" is the shortest text accepted; spaces are not trimmed here.
    return text.size() > 2;
}

std::optional<FriendReplyOutcome> friendReplyOutcome(FriendRequestKind kind, const QString &data,
                                                     const QString &typed)
{
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8());
    // Both broken JSON and a valid array fail this test.
    if (!document.isObject())
        return std::nullopt;
    // A missing or non-text field reads as an empty string, which matches no status and takes the
    // last branch of the chosen function.
    const QString status = document.object().value(QStringLiteral("status")).toString();
    const QString nickname = document.object().value(QStringLiteral("nickname")).toString();
    switch (kind) {
    case FriendRequestKind::AddFriend:
        return addFriendOutcome(status, nickname, typed);
    case FriendRequestKind::BlockBySearch:
        return blockOutcome(status, nickname, typed, true);
    case FriendRequestKind::BlockById:
        return blockOutcome(status, nickname, typed, false);
    case FriendRequestKind::AddFriendById:
        return addFriendByIdOutcome(status, nickname);
    }
    // Reached only if kind holds a value outside the enumerators, since each case returns.
    return std::nullopt;
}

std::optional<QString> invitationAddresses(const QString &displayName, const QByteArray &peopleReply)
{
    const QJsonDocument document = QJsonDocument::fromJson(peopleReply);
    // Only text that fails to parse is caught here. A valid reply without the address list passes
    // and ends at the empty check below.
    if (document.isNull())
        return std::nullopt;
    QStringList addresses;
    // The same name is repeated for each address: "Ann" with two addresses gives "Ann <first>,Ann
    // <second>".
    for (const QJsonValue &address : document.object().value(QStringLiteral("emailAddresses")).toArray())
        addresses.append(QStringLiteral("%1 <%2>").arg(displayName, address.toObject().value(QStringLiteral("value")).toString()));
    if (addresses.isEmpty())
        return std::nullopt;
    return addresses.join(QLatin1Char(','));
}

} // namespace vq::online
