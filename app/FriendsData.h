#pragma once

#include "store/ServerConfiguration.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace vq::store {
class ConfigStore;
}

namespace vq::app {

// The account's friends lists, as "get_friends" sends them, each a player id → FriendRecord
// ({"playerId", "displayName", "nickname", "imageUrl"}), plus "g", built here: the provider's
// contacts of the account who are not friends yet (records without "nickname").
class FriendsData
{
public:
    static constexpr const char *friendsKey = "f";
    static constexpr const char *receivedRequestsKey = "fri";
    static constexpr const char *sentRequestsKey = "frs";
    static constexpr const char *blockedKey = "bl";
    static constexpr const char *contactsKey = "g";
    // The picture of a contact who has none.
    static constexpr const char *blankImageUrl = "img/blankgplus.png";

    // The "data" of a "get_friends" reply; nothing when it is not the JSON text of an object.
    static std::optional<FriendsData> fromReplyData(const QString &data);

    const QJsonObject &json() const { return m_json; }
    QJsonObject list(const char *key) const;
    int receivedRequestCount() const { return int(list(receivedRequestsKey).size()); }

    // Fills "g" from the provider's visible-contacts reply, leaving out contacts who are friends
    // already; a reply without "items" leaves it empty.
    void takeContacts(const QByteArray &contactsReply);

private:
    explicit FriendsData(QJsonObject json) : m_json(std::move(json)) {}

    QJsonObject m_json;
};

// Drops from every configuration's hosted friends, and from those of the editor's copy of the
// configuration being edited (when there is one), those who are no longer friends, then saves
// the store (also when nothing was dropped).
void removeFormerFriendsFromHostedFriends(store::ConfigStore &store, const store::ServerConfigurationPtr &editing,
                                          const FriendsData &friends);

} // namespace vq::app
