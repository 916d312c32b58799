/*
 * Checks how players are keyed, stored and announced. A key joins player id, host and port, so the
 * table can hold one id several times, and a search by id returns the earliest entry. The message
 * tests cover the text that reports a player as new or removed, and which player counts as the
 * owner's.
 */
#include "online/PlayerMessages.h"
#include "online/PlayerTable.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace vq::online;

namespace {

struct FakePlayer
{
    QString pID;
};

std::shared_ptr<FakePlayer> player(const QString &pID)
{
    return std::make_shared<FakePlayer>(FakePlayer{pID});
}

} // namespace

TEST(PlayerTable, KeysNameOnePlayerIdFromOneAddress)
{
    EXPECT_EQ(playerKey("p1", "203.0.113.7", 60000), "srvSocket:p1:203.0.113.7:60000");
    // Text that looks like a Qt placeholder must survive as it is; chained arg() calls would
    // substitute into it.
    EXPECT_EQ(playerKey("%2%3", "h", 0), "srvSocket:%2%3:h:0");
}

TEST(PlayerTable, OnePlayerIdFromTwoAddressesIsTwoPlayers)
{
    PlayerTable<FakePlayer> table;
    const auto viaRelay = player("p1");
    const auto direct = player("p1");
    table.insert(playerKey("p1", "203.0.113.7", 60000), viaRelay);
    table.insert(playerKey("p2", "203.0.113.7", 60000), player("p2"));
    table.insert(playerKey("p1", "198.51.100.2", 5000), direct);

    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(table.find(playerKey("p1", "198.51.100.2", 5000)), direct);
    const auto withId = [](const QString &id) {
        return [id](const FakePlayer &candidate) { return candidate.pID == id; };
    };
    // Both entries match, and the one inserted first wins.
    EXPECT_EQ(table.findFirst(withId("p1")), viaRelay);
    EXPECT_EQ(table.findFirst(withId("P1")), nullptr);

    EXPECT_EQ(table.take(playerKey("p1", "203.0.113.7", 60000)), viaRelay);
    EXPECT_EQ(table.take(playerKey("p1", "203.0.113.7", 60000)), nullptr);
    // With the first entry taken, the same search now reaches the second.
    EXPECT_EQ(table.findFirst(withId("p1")), direct);

    QStringList walked;
    table.forEach([&walked](const QString &key, FakePlayer &) { walked << key; });
    // This is insertion order: sorted by key, the p1 entry would come before p2.
    EXPECT_EQ(walked, QStringList({playerKey("p2", "203.0.113.7", 60000),
                                   playerKey("p1", "198.51.100.2", 5000)}));

    EXPECT_EQ(table.takeAll().size(), 2u);
    EXPECT_EQ(table.size(), 0u);
}

TEST(PlayerTable, InsertingUnderAnExistingKeyReplacesThePlayer)
{
    PlayerTable<FakePlayer> table;
    table.insert("k", player("old"));
    const auto replacement = player("new");
    table.insert("k", replacement);
    EXPECT_EQ(table.size(), 1u);
    // Compares pointers, so it proves that the new object itself is stored.
    EXPECT_EQ(table.find("k"), replacement);
}

TEST(PlayerMessages, TheOwnersClientIsTheAdminPlayer)
{
    EXPECT_EQ(newPlayerMessage(40001, "p1", "Nick", "S1", "u7"), "+newSrvPlayer|40001|p1|Nick|S1|");
    // The owner's client is recognized by its id, the user id followed by "_vq_source": u7 gives
    // u7_vq_source.
    EXPECT_EQ(newPlayerMessage(40002, "u7_vq_source", "Me", "S2", "u7"),
              "+newAdminPlayer|40002|u7_vq_source|Me|S2|");
    // Each id, name and session is inserted literally, even when it looks like a placeholder.
    EXPECT_EQ(newPlayerMessage(1, "%5", "%4", "%3", "u7"), "+newSrvPlayer|1|%5|%4|%3|");
    // Signed out, no player is the owner's, not even one whose id names no user.
    EXPECT_EQ(newPlayerMessage(7, "_vq_source", "X", "S", std::nullopt), "+newSrvPlayer|7|_vq_source|X|S|");
    EXPECT_EQ(newPlayerMessage(7, "_vq_source", "X", "S", ""), "+newSrvPlayer|7|_vq_source|X|S|");
    EXPECT_EQ(removePlayerMessage(40001), "+removePlayer|40001|");
}
