/*
 * Turns a server configuration and account details into the text parameters of the hosting
 * requests, and reads the relay port out of the registration reply. Nothing is kept between calls,
 * and missing or oddly typed configuration values fall back to a default or an empty text instead
 * of failing. The tunnel test decides what insertServer and deleteServer send as "vip".
 * HostingRegistration gathers the inputs and sends the results.
 */
#include "online/HostingListing.h"

#include "online/RelayPackets.h"
#include "store/MakerServersContract.h"

#include <QJsonDocument>
#include <QStringList>

namespace vq::online {
namespace {

QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool isGamemode(const QJsonObject &configuration, int mode)
{
    const QJsonValue value = configuration.value(QStringLiteral("gamemode"));
    return value.isDouble() && value.toDouble() == mode;
}

// The hosted friends the listing invites: every friend id but the banned ones.
QJsonObject invitedFriends(const QJsonObject &configuration, const QJsonObject &bans)
{
    QJsonObject friends;
    // A missing or non-object value reads as an empty object, so the result is then {}. With
    // friends A and B hosted and B banned it is {"A":"pr"}.
    const QJsonObject hosted = configuration.value(QStringLiteral("_hostedFriends")).toObject();
    for (auto it = hosted.begin(); it != hosted.end(); ++it)
        if (!bans.contains(it.key()))
            friends.insert(it.key(), QStringLiteral("pr"));
    return friends;
}

// A stored value as the text the request carries: numbers in decimal, texts as they are.
QString storedText(const QJsonObject &configuration, const QString &key)
{
    // Going through QVariant lets one call serve both types: the number 20 and the text "20" both
    // give "20", and a missing key gives an empty text.
    return configuration.value(key).toVariant().toString();
}

} // namespace

QString modeText(const QJsonObject &configuration)
{
    return isGamemode(configuration, 0) || isGamemode(configuration, 2) ? QStringLiteral("Survival")
                                                                        : QStringLiteral("Creative");
}

bool isTunnelAddress(const QString &vpnAddress)
{
    return vpnAddress.startsWith(QLatin1String(store::contract::ipHostingAddressPrefix));
}

QString vipOf(const QString &vpnAddress)
{
    return isTunnelAddress(vpnAddress) ? vpnAddress : QString();
}

QVariantMap insertServerParameters(const ListingInputs &inputs)
{
    const QJsonObject &configuration = inputs.configuration;
    const QString mode = modeText(configuration);
    // Gamemode 2 is sent as Survival in the mode fields and set apart by the two adventure flags,
    // which are "1" for it alone.
    const bool adventure = isGamemode(configuration, 2);
    // Only the number 1 makes the listing private; a missing value, a text or a JSON true leaves
    // it Public.
    const QJsonValue isPrivate = configuration.value(QStringLiteral("_private"));
    return {
        {QStringLiteral("playerId"), inputs.userId},
        {QStringLiteral("_title"), storedText(configuration, QStringLiteral("server-name"))},
        {QStringLiteral("_description"), storedText(configuration, QStringLiteral("description"))},
        {QStringLiteral("_mode"), mode},
        {QStringLiteral("_modeconfig"), mode},
        {QStringLiteral("_public"),
         isPrivate.isDouble() && isPrivate.toDouble() == 1 ? QStringLiteral("Private")
                                                           : QStringLiteral("Public")},
        {QStringLiteral("_friends"), compactJson(invitedFriends(configuration, inputs.bans))},
        {QStringLiteral("_blocked"), compactJson(inputs.bans)},
        {QStringLiteral("_noPlayers"), QString::number(inputs.reportedPlayerCount)},
        {QStringLiteral("_maxPlayers"), storedText(configuration, QStringLiteral("max-players"))},
        {QStringLiteral("_PEversion"), inputs.listVersion},
        {QStringLiteral("_app_version"), inputs.appVersion},
        {QStringLiteral("_model"), inputs.model},
        {QStringLiteral("_alias"), inputs.nickname},
        {QStringLiteral("_vesk"), QStringLiteral("0")},
        {QStringLiteral("_adventure_break"), adventure ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("_adventure_place"), adventure ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("_onWifi"), inputs.onWifi ? QStringLiteral("true") : QStringLiteral("false")},
        {QStringLiteral("vip"), vipOf(inputs.vpnAddress)},
    };
}

// The VPN address goes out unfiltered here, unlike in the other two requests, because
// startIpHosting has already turned away addresses that fail isTunnelAddress.
QVariantMap startServerIpParameters(const QJsonObject &configuration, const QString &userId,
                                    const QString &nickname, const QString &vpnAddress)
{
    return {
        {QStringLiteral("playerId"), userId},
        {QStringLiteral("_title"), storedText(configuration, QStringLiteral("server-name"))},
        {QStringLiteral("_description"), storedText(configuration, QStringLiteral("description"))},
        {QStringLiteral("_mode"), modeText(configuration)},
        {QStringLiteral("_maxPlayers"), storedText(configuration, QStringLiteral("max-players"))},
        {QStringLiteral("_alias"), nickname},
        {QStringLiteral("_friends_ip"), storedText(configuration, QStringLiteral("_hostedFriends_ip"))},
        {QStringLiteral("app"), QStringLiteral("VQ")},
        {QStringLiteral("vip"), vpnAddress},
    };
}

QVariantMap deleteServerParameters(const QString &userId, const QString &vpnAddress)
{
    return {{QStringLiteral("playerId"), userId}, {QStringLiteral("vip"), vipOf(vpnAddress)}};
}

std::optional<std::uint16_t> relayPortOfRegistration(const QString &reply)
{
    // Exactly one comma is required: "ok,60001" passes on the text "60001", while "60001" and
    // "a,b,60001" give nothing.
    const QStringList fields = reply.split(QLatin1Char(','));
    if (fields.size() != 2)
        return std::nullopt;
    return portFromDecimalText(fields[1]);
}

} // namespace vq::online
