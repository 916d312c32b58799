/*
 * Checks the friends list object on its own: parsing it from reply text, merging provider contacts
 * into it, and using it to prune hosted friends from stored server configurations. The first three
 * tests work on text in memory. The last writes an encrypted store into a temporary directory,
 * lets the pruning run, and opens the same directory with a second store to see what reached the
 * disk.
 */
#include "app/FriendsData.h"
#include "store/ConfigStore.h"
#include "store/EncryptedData.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vq::app::FriendsData;

namespace {

// Goes through fromReplyData, so the list starts out in the shape a reply gives it; value() relies
// on that parse succeeding. Each id doubles as the display name and nickname.
FriendsData friendsWith(const QStringList &friendIds)
{
    QJsonObject friends;
    for (const QString &id : friendIds)
        friends.insert(id, QJsonObject{{"playerId", id}, {"displayName", id}, {"nickname", id}});
    const QJsonObject data{{"f", friends}, {"fri", QJsonObject{}}, {"frs", QJsonObject{}}, {"bl", QJsonObject{}}};
    return FriendsData::fromReplyData(QString::fromUtf8(QJsonDocument(data).toJson())).value();
}

} // namespace

TEST(FriendsData, OnlyTheTextOfAJsonObjectIsAFriendsList)
{
    EXPECT_TRUE(FriendsData::fromReplyData(QStringLiteral("{\"f\":{}}")));
    // "[]" and "\"text\"" are valid JSON but not objects, so a successful parse is not enough to
    // be accepted.
    for (const char *data : {"", "[]", "\"text\"", "{broken"})
        EXPECT_FALSE(FriendsData::fromReplyData(QString::fromLatin1(data))) << data;
}

TEST(FriendsData, ContactsWhoAreFriendsAlreadyAreLeftOut)
{
    FriendsData friends = friendsWith({"111"});
    // One item for each outcome: 111 is in "f" already and is dropped, 222 is complete, 333 has
    // only an id, and the last has no id to file it under.
    friends.takeContacts(R"({"items": [
        {"id": "111", "displayName": "Already Friend", "image": {"url": "https://pic/1"}},
        {"id": "222", "displayName": "Grace", "image": {"url": "https://pic/2"}},
        {"id": "333"},
        {"displayName": "No Id"}
    ]})");

    const QJsonObject contacts = friends.list(FriendsData::contactsKey);
    EXPECT_EQ(contacts.keys(), (QStringList{"222", "333"}));
    EXPECT_EQ(contacts.value("222").toObject(),
              (QJsonObject{{"displayName", "Grace"}, {"imageUrl", "https://pic/2"}, {"playerId", "222"}}));
    // A contact without a name or picture is kept, with an empty name and the placeholder image.
    EXPECT_EQ(contacts.value("333").toObject(),
              (QJsonObject{{"displayName", ""}, {"imageUrl", "img/blankgplus.png"}, {"playerId", "333"}}));
}

TEST(FriendsData, AFailedContactsReplyLeavesAnEmptyContactsList)
{
    FriendsData friends = friendsWith({"111"});
    friends.takeContacts("not json");
    // The key itself has to be there after a failed reply, not just an empty result from list().
    EXPECT_TRUE(friends.json().contains("g"));
    EXPECT_TRUE(friends.list(FriendsData::contactsKey).isEmpty());
}

TEST(FriendsData, HostedFriendsWhoAreNoLongerFriendsAreDroppedAndTheStoreSaved)
{
    const QString password = QStringLiteral("friends,password0123456789");
    QTemporaryDir documents;
    // ASSERT_TRUE returns only from this lambda, so a file that cannot be opened shows up again as
    // a failed loadConfig below.
    const auto writeEncrypted = [&](const char *name, const QJsonObject &json) {
        QFile file(QDir(documents.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(vq::store::EncryptedData::encrypt(QJsonDocument(json).toJson(), password).value());
    };
    const QJsonObject hosted{{"111", QJsonObject{{"playerId", "111"}}}, {"999", QJsonObject{{"playerId", "999"}}}};
    writeEncrypted("2.bin", {{"list_version", "1"}, {"internal_version", "1"}, {"cmds", QJsonArray{}},
                             {"options", QJsonArray{}}});
    // "Plain" has no hosted friends; pruning must not give it the key.
    writeEncrypted("data.bin", {{"hostingConfig", QJsonObject{{"Mine", QJsonObject{{"_hostedFriends", hosted}, {"_ts", 1}}},
                                                              {"Plain", QJsonObject{{"_ts", 2}}}}},
                                {"permissionsConfig", QJsonObject{}}});
    vq::store::ConfigStore store(documents.path(), password, [] { return QString(); });
    ASSERT_TRUE(store.loadConfig());

    // A separate object that is not in the store. It has to be pruned along with the store's own
    // configurations.
    const auto editorsCopy = std::make_shared<vq::store::ServerConfiguration>(QJsonObject{{"_hostedFriends", hosted}});
    vq::app::removeFormerFriendsFromHostedFriends(store, editorsCopy, friendsWith({"111"}));

    const QJsonObject kept{{"111", QJsonObject{{"playerId", "111"}}}};
    EXPECT_EQ(store.configuration("Mine")->value("_hostedFriends").toObject(), kept);
    EXPECT_EQ(editorsCopy->value("_hostedFriends").toObject(), kept);
    EXPECT_FALSE(store.configuration("Plain")->contains("_hostedFriends"));
    // A second store reads from the directory, so this passes only if the pruning also saved.
    vq::store::ConfigStore reloaded(documents.path(), password, [] { return QString(); });
    ASSERT_TRUE(reloaded.loadConfig());
    EXPECT_EQ(reloaded.configuration("Mine")->value("_hostedFriends").toObject(), kept);
}
