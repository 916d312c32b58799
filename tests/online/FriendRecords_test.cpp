/*
 * Checks the plain functions that turn friend records and server replies into what a screen shows:
 * sorted lists, permitted prompt edits, alerts with their reloads, invitation addresses and round
 * avatars. Each function is called directly with small made-up inputs, so no host, screen or
 * network takes part. The reply test is table driven: a small builder makes the server's JSON,
 * another makes the expected outcome, and the two meet in one comparison per row.
 */
#include "online/FriendRecords.h"
#include "online/FriendsTable.h"
#include "platform/Alert.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace vq::online;
using Refresh = FriendReplyOutcome::Refresh;

namespace {

// The nickname differs from the "typed" text passed by the tests, so an expected message shows
// which of the two names it was built from.
QString reply(const char *status, const char *nickname = "bob")
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"status", status}, {"nickname", nickname}}).toJson());
}

FriendReplyOutcome shown(const char *title, const QString &message, Refresh refresh = Refresh::Never)
{
    return {QString::fromLatin1(title), message, refresh, false};
}

// A user who was not found is named by what was typed, even though the reply carries the nickname
// "bob".
const QString notFoundTyped = QStringLiteral(
    "Sorry, user 'typed' was not found.\n\nNOTE: Only users who have signed in within the last 30 days can be added.");

} // namespace

TEST(FriendRecords, ListsAreOrderedByDisplayNameCapitalsFirst)
{
    // The keys run in the order bob, Bob, Alice, so a result that merely kept the key order would
    // fail.
    const QJsonObject list{{"1", QJsonObject{{"displayName", "bob"}}},
                           {"2", QJsonObject{{"displayName", "Bob"}}},
                           {"3", QJsonObject{{"displayName", "Alice"}}}};
    QStringList names;
    for (const FriendRecord &record : sortedRecords(list))
        names.append(displayNameOf(record));
    EXPECT_EQ(names, (QStringList{"Alice", "Bob", "bob"}));
    EXPECT_TRUE(sortedRecords({}).isEmpty());
}

TEST(FriendRecords, PromptTakesEmailCharactersOnlyAndWantsThree)
{
    // An edit replaces the removed count of characters at position with the inserted text. In the
    // sixth row 2 + 1 = 3 runs past the two characters of "ab", so the edit is refused although
    // "c" alone is allowed.
    struct Case { QString current; int position; int removed; QString inserted; bool accepted; };
    const Case cases[] = {
        {"", 0, 0, "ada.l+vq@example.com", true},
        {"ab", 2, 0, "`~{|}", true},
        {"ab", 2, 0, " ", false},
        {"ab", 0, 0, "x y", false}, // a paste with a blank inserts nothing
        {"ab", 1, 1, "", true},
        {"ab", 2, 1, "c", false}, // outside the current text
        {"ab", 2, 0, "é", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(acceptsFriendPromptEdit({c.current, c.position, c.removed, c.inserted}), c.accepted) << c.inserted.toStdString();
    EXPECT_FALSE(friendPromptIsLongEnough("ab"));
    EXPECT_TRUE(friendPromptIsLongEnough("abc"));
}

TEST(FriendRecords, ReplyTablesGiveTheirAlertsAndReloads)
{
    // An empty optional means the reply could not be read, while a default outcome means it was
    // read and calls for nothing, as for a block by id answered "self".
    struct Case { FriendRequestKind kind; const char *status; std::optional<FriendReplyOutcome> outcome; };
    FriendReplyOutcome invite;
    invite.inviteByEmail = true;
    const Case cases[] = {
        {FriendRequestKind::AddFriend, "ok", shown("Request Sent", "A friend request has been sent to 'bob'.", Refresh::OnRequestsTab)},
        {FriendRequestKind::AddFriend, "self", shown("Oops!", "Sorry you can't add yourself as a friend!")},
        {FriendRequestKind::AddFriend, "blocked", shown("Oops!", "User 'bob' has blocked you from sending them friend requests.")},
        {FriendRequestKind::AddFriend, "existingRequest", shown("Oops!", "Sorry, you already have a pending request to 'bob'.")},
        {FriendRequestKind::AddFriend, "alreadyFriend", shown("Oops!", "Sorry 'bob' is already your friend!")},
        {FriendRequestKind::AddFriend, "OK", shown("Oops!", notFoundTyped)},
        {FriendRequestKind::BlockBySearch, "ok", shown("User Blocked!", "User 'bob' has been blocked from sending you friend requests.", Refresh::OnBlockedTab)},
        {FriendRequestKind::BlockBySearch, "blocked", shown("Oops!", "User 'bob' is already blocked.")},
        {FriendRequestKind::BlockBySearch, "self", shown("Oops!", notFoundTyped)},
        {FriendRequestKind::BlockById, "ok", shown("User Blocked!", "User 'bob' has been blocked from sending you friend requests.", Refresh::Always)},
        {FriendRequestKind::BlockById, "blocked", shown("Oops!", "User 'bob' is already blocked.")},
        {FriendRequestKind::BlockById, "self", FriendReplyOutcome{}},
        {FriendRequestKind::AddFriendById, "ok", shown("Request Sent", "'bob' has been invited to join your Vesk Friends list.", Refresh::Always)},
        {FriendRequestKind::AddFriendById, "self", shown("Oops!", "Sorry you can't invite yourself!")},
        {FriendRequestKind::AddFriendById, "blocked", shown("Oops!", "User 'bob' has blocked you from sending them invites.")},
        {FriendRequestKind::AddFriendById, "existingRequest", shown("Oops!", "Sorry, you already have a pending request to 'bob'.")},
        {FriendRequestKind::AddFriendById, "alreadyFriend", shown("Oops!", "Sorry 'bob' is already in your Vesk Friends list!")},
        {FriendRequestKind::AddFriendById, "notFound", invite},
    };
    // The same status can differ by kind: "self" has its own message when adding but falls to the
    // not-found text when blocking by search. Statuses are compared by case, so "OK" is not "ok".
    for (const Case &c : cases)
        EXPECT_EQ(friendReplyOutcome(c.kind, reply(c.status), "typed"), c.outcome) << c.status;
    EXPECT_FALSE(friendReplyOutcome(FriendRequestKind::AddFriend, "ok", "typed")) << "not JSON";
}

TEST(FriendRecords, InvitationAddressesJoinEveryAddressOfThePerson)
{
    const QByteArray two = R"({"emailAddresses":[{"value":"g@one.example"},{"value":"g@two.example"}]})";
    EXPECT_EQ(invitationAddresses("Grace", two), QStringLiteral("Grace <g@one.example>,Grace <g@two.example>"));
    EXPECT_FALSE(invitationAddresses("Grace", R"({"emailAddresses":[]})"));
    EXPECT_FALSE(invitationAddresses("Grace", "<html>"));
}

TEST(FriendRecords, AvatarIsAFortyPointDiscWhateverThePicture)
{
    // Wide, tall and exactly fitting pictures cover both directions of scaling. RGB32 has no
    // transparency of its own, so the clear corner must come from the cutting.
    for (const QSize size : {QSize(80, 40), QSize(10, 30), QSize(40, 40)}) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const QImage avatar = friendAvatar(picture);
        EXPECT_EQ(avatar.size(), QSize(40, 40));
        EXPECT_EQ(qAlpha(avatar.pixel(0, 0)), 0) << "corners are cut away";
        EXPECT_GT(qAlpha(avatar.pixel(20, 20)), 0);
    }
    EXPECT_EQ(friendAvatar(QImage()).size(), QSize(40, 40)) << "a failed picture gives the placeholder";
}
