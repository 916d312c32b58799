#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace vq::online {

// Everything a listing of the running server tells the account server, gathered on the main
// thread at registration.
struct ListingInputs
{
    QJsonObject configuration;  // the running configuration
    QString userId;
    QString nickname;
    QJsonObject bans;           // getBanIDs
    std::uint16_t reportedPlayerCount = 0;
    QString listVersion;        // the core information's "list_version"
    QString appVersion;
    QString model;              // platformString
    QString vpnAddress;
    bool onWifi = false;
};

// "Survival" for gamemode 0 or 2, "Creative" for anything else.
QString modeText(const QJsonObject &configuration);
// The VPN address when it is a tunnel address ("10."), otherwise empty.
QString vipOf(const QString &vpnAddress);
// True when the VPN address can carry IP hosting.
bool isTunnelAddress(const QString &vpnAddress);

// The parameters of "insertServer", "startServer_IP" and "deleteServer".
QVariantMap insertServerParameters(const ListingInputs &inputs);
QVariantMap startServerIpParameters(const QJsonObject &configuration, const QString &userId,
                                    const QString &nickname, const QString &vpnAddress);
QVariantMap deleteServerParameters(const QString &userId, const QString &vpnAddress);

// The relay port of a registration reply "<anything>,<port>": the port kept in its low 16 bits;
// nothing for a reply of any other shape.
std::optional<std::uint16_t> relayPortOfRegistration(const QString &reply);

} // namespace vq::online
