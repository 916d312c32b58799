/*
 * Holds the friends lists as one JSON object and keeps data that depends on them in step. A reply
 * is parsed by fromReplyData, takeContacts then adds the contacts list to the same object, and
 * removeFormerFriendsFromHostedFriends uses the friends list to prune the stored configurations.
 */
#include "app/FriendsData.h"

#include "store/ConfigStore.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vq::app {

namespace {

const QString hostedFriendsKey = QStringLiteral("_hostedFriends");

} // namespace

std::optional<FriendsData> FriendsData::fromReplyData(const QString &data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return FriendsData(document.object());
}

QJsonObject FriendsData::list(const char *key) const
{
    // A missing key, or a value that is not an object, gives an empty list.
    return m_json.value(QLatin1String(key)).toObject();
}

void FriendsData::takeContacts(const QByteArray &contactsReply)
{
    const QJsonObject friends = list(friendsKey);
    QJsonObject contacts;
    // Qt's JSON lookups answer empty values for missing parts, so a malformed reply ends as an
    // empty list, not an error.
    const QJsonArray items = QJsonDocument::fromJson(contactsReply).object().value(QStringLiteral("items")).toArray();
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        const QString id = item.value(QStringLiteral("id")).toString();
        // Without an id there is no key to store the contact under.
        if (id.isEmpty() || friends.contains(id))
            continue;
        const QString imageUrl = item.value(QStringLiteral("image")).toObject().value(QStringLiteral("url")).toString();
        contacts.insert(id, QJsonObject{
            {QStringLiteral("displayName"), item.value(QStringLiteral("displayName")).toString()},
            {QStringLiteral("imageUrl"), imageUrl.isEmpty() ? QString::fromLatin1(blankImageUrl) : imageUrl},
            {QStringLiteral("playerId"), id},
        });
    }
    // Replaces the list from an earlier call instead of adding to it.
    m_json.insert(QLatin1String(contactsKey), contacts);
}

void removeFormerFriendsFromHostedFriends(store::ConfigStore &store, const store::ServerConfigurationPtr &editing,
                                          const FriendsData &friends)
{
    const QJsonObject current = friends.list(FriendsData::friendsKey);
    QList<store::ServerConfigurationPtr> configurations = store.hostingConfig().values();
    if (editing)
        configurations.append(editing);
    for (const store::ServerConfigurationPtr &configuration : std::as_const(configurations)) {
        if (!configuration->contains(hostedFriendsKey))
            continue;
        QJsonObject hosted = configuration->value(hostedFriendsKey).toObject();
        // keys() returns a separate list, so removing entries does not disturb the loop. With
        // hosted friends a and b and a as the one current friend, b is dropped; an empty friends
        // list drops them all.
        for (const QString &playerId : hosted.keys()) {
            if (!current.contains(playerId))
                hosted.remove(playerId);
        }
        // The object read above is a copy, so the pruned one has to be written back.
        configuration->setValue(hostedFriendsKey, hosted);
    }
    store.saveConfig();
}

} // namespace vq::app
