/*
 * Builds the JSON object of a new server configuration, turns stored values into the text of a
 * list row, and picks a folder time stamp that is still free. Nothing here writes to the store;
 * the functions only return values, and newConfiguration sets neither a time stamp nor a folder.
 */
#include "config/ConfigurationRecord.h"

#include "host/RunFiles.h"
#include "store/ConfigStore.h"

#include <QStringList>

#include <algorithm>

namespace vq::config {

QJsonObject newConfiguration(const QString &name, const NewConfigurationContext &context)
{
    using namespace configKeys;
    // Signed in without a hosting address gives Internet 1 and Internet_ip 0; signed out gives 0
    // for both. The first key is qualified because the parameter called name hides the constant.
    return {
        {configKeys::name, name},
        {hostingInternet, context.signedIn ? 1 : 0},
        {hostingInternetIp, context.signedIn && context.hasHostingAddress ? 1 : 0},
        {isPrivate, 0},
        {defaultPermissionGroup, QStringLiteral("0")},
        {hostedFriends, QJsonObject()},
        {serverName, defaultServerName},
        {description, QString()},
        {motd, defaultServerName},
        {levelName, QString()},
        {levelType, QStringLiteral("DEFAULT")},
        {gamemode, 0},
        {maxPlayers, 10},
        {difficulty, 1},
        {pvp, 1},
        {allowFlight, 0},
        {spawnProtection, 16},
        {spawnAnimals, 1},
        {spawnMobs, 1},
        {viewDistance, 8},
        {memoryLimit, context.defaultMemoryLimit},
    };
}

bool isOn(const QJsonValue &value)
{
    return host::RunFiles::equalsNumberOne(value);
}

QString getGameTypeString(int gameMode)
{
    static const QStringList names = {QStringLiteral("Survival"), QStringLiteral("Creative"),
                                      QStringLiteral("Adventure"), QStringLiteral("Spectator")};
    return gameMode >= 0 && gameMode < names.size() ? names.at(gameMode) : QStringLiteral("Unknown");
}

QString listSubtitle(const QJsonObject &configuration)
{
    // The default of -1 makes a missing game mode read "Unknown"; toInt's usual 0 would show it as
    // "Survival".
    return QStringLiteral("%1 [%2] - %3 players")
        .arg(configuration.value(configKeys::levelName).toString(),
             getGameTypeString(configuration.value(configKeys::gamemode).toInt(-1)),
             QString::number(configuration.value(configKeys::maxPlayers).toInteger()));
}

QString timeStamp(qint64 unixSeconds)
{
    return QString::number(unixSeconds);
}

QString configDirectoryFor(const QString &ts)
{
    return QStringLiteral("Config_%1").arg(ts);
}

QString freeFolderTimeStamp(qint64 unixSeconds, const store::ConfigStore &store)
{
    const auto inUse = [&store](const QString &folder) {
        const auto &configurations = store.hostingConfig();
        return std::any_of(configurations.begin(), configurations.end(), [&folder](const auto &record) {
            return record->value(configKeys::configDirectory).toString() == folder;
        });
    };
    // With Config_100 and Config_101 taken, a start at 100 returns 102. The result is not
    // reserved: until a record with that folder is in the store, a second call can return the same
    // stamp.
    while (inUse(configDirectoryFor(timeStamp(unixSeconds))))
        ++unixSeconds;
    return timeStamp(unixSeconds);
}

} // namespace vq::config
