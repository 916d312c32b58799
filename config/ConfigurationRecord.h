#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace vq::store {
class ConfigStore;
}

namespace vq::config {

// The keys of a server configuration that the app's screens use. Keys beginning with "_"
// belong to the app; the others are server properties.
namespace configKeys {
inline const QString name = QStringLiteral("_name");
inline const QString ts = QStringLiteral("_ts");
inline const QString configDirectory = QStringLiteral("_config_directory");
inline const QString uid = QStringLiteral("_uid");
inline const QString level = QStringLiteral("_level");
inline const QString hostingInternet = QStringLiteral("_hosting_modes_Internet");
inline const QString hostingInternetIp = QStringLiteral("_hosting_modes_Internet_ip");
inline const QString isPrivate = QStringLiteral("_private");
inline const QString defaultPermissionGroup = QStringLiteral("_default-permission-group");
inline const QString hostedFriends = QStringLiteral("_hostedFriends");
inline const QString hostedFriendsIp = QStringLiteral("_hostedFriends_ip");
inline const QString hostedFriendsIpCount = QStringLiteral("_hostedFriends_ip_count");
inline const QString hostedFriendsIpSelected = QStringLiteral("_hostedFriends_ip_selected");
inline const QString serverName = QStringLiteral("server-name");
inline const QString description = QStringLiteral("description");
inline const QString motd = QStringLiteral("motd");
inline const QString levelName = QStringLiteral("level-name");
inline const QString levelType = QStringLiteral("level-type");
inline const QString gamemode = QStringLiteral("gamemode");
inline const QString maxPlayers = QStringLiteral("max-players");
inline const QString difficulty = QStringLiteral("difficulty");
inline const QString pvp = QStringLiteral("pvp");
inline const QString allowFlight = QStringLiteral("allow-flight");
inline const QString spawnProtection = QStringLiteral("spawn-protection");
inline const QString spawnAnimals = QStringLiteral("spawn-animals");
inline const QString spawnMobs = QStringLiteral("spawn-mobs");
inline const QString viewDistance = QStringLiteral("view-distance");
inline const QString memoryLimit = QStringLiteral("memory-limit");
} // namespace configKeys

inline const QString defaultServerName = QStringLiteral("Vesk Varnoquill Server");
inline const QString advertisingDescription =
    QStringLiteral("This is a Vesk Varnoquill server! You can create your own by downloading the "
                   "'Vesk Varnoquill' app from the App Store :)");

// What a new configuration holds.
struct NewConfigurationContext
{
    bool signedIn = false;
    bool hasHostingAddress = false;
    int defaultMemoryLimit = 256;
};
QJsonObject newConfiguration(const QString &name, const NewConfigurationContext &context);

// A 1/0 field is on when it equals the number 1 (a stored true counts too).
bool isOn(const QJsonValue &value);

// "Survival", "Creative", "Adventure", "Spectator" for 0 to 3, else "Unknown".
QString getGameTypeString(int gameMode);

// The list row's subtitle: "<level-name> [<game mode>] - <max-players> players".
QString listSubtitle(const QJsonObject &configuration);

// "%d" of a Unix time in seconds, and the folder "Config_<ts>" named after it.
QString timeStamp(qint64 unixSeconds);
QString configDirectoryFor(const QString &ts);
// The time stamp of a configuration given a folder of its own now: the first second from
// `unixSeconds` on whose folder no stored configuration uses, so two configurations made within
// one second never share (and overwrite) one folder.
QString freeFolderTimeStamp(qint64 unixSeconds, const store::ConfigStore &store);

} // namespace vq::config
