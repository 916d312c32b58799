/*
 * Copies a configuration into the settings the editor's screen works on, and copies the edited
 * values back. fill() has to run before readBack(), which would otherwise store leftovers or
 * defaults. The world name and the spawn protection switch go only one way here: readBack() leaves
 * their configuration fields untouched.
 */
#include "config/EditorMirror.h"

#include "config/ConfigurationRecord.h"

#include <QSettings>

namespace vq::config::editorMirror {

namespace {

using namespace configKeys;

// Toggles and choices, copied under the same key both ways.
const QStringList switchKeys = {hostingInternet, hostingInternetIp, isPrivate, pvp,
                                allowFlight,     spawnAnimals,      spawnMobs};
const QStringList numberKeys = {gamemode, difficulty};

// A missing setting converts to an empty text and gets the fallback too; a text of blanks only is
// kept.
QString textOrDefault(const QVariant &value, const QString &fallback)
{
    const QString text = value.toString();
    return text.isEmpty() ? fallback : text;
}

} // namespace

void fill(QSettings &mirror, const QJsonObject &configuration)
{
    // Removes what an earlier edit left, so no value of another configuration shows through.
    mirror.clear();
    for (const QString &key : switchKeys)
        mirror.setValue(key, isOn(configuration.value(key)));
    for (const QString &key : numberKeys)
        mirror.setValue(key, configuration.value(key).toInt());
    mirror.setValue(defaultPermissionGroup,
                    configuration.value(configKeys::defaultPermissionGroup).toString());
    mirror.setValue(serverName, configuration.value(serverName).toString());
    mirror.setValue(motd, configuration.value(motd).toString());
    mirror.setValue(description, configuration.value(description).toString());
    mirror.setValue(worldName, configuration.value(levelName).toString());
    // A radius of 0 still counts as on, and so does a missing one, which reads as 0; only a
    // negative radius turns the switch off.
    mirror.setValue(spawnProtectionEnabled, configuration.value(spawnProtection).toInt() >= 0);
}

void readBack(const QSettings &mirror, const QString &descriptionText, QJsonObject &configuration)
{
    // Writes numbers, not booleans, so a field stored as true comes back as 1.
    for (const QString &key : switchKeys)
        configuration.insert(key, mirror.value(key).toBool() ? 1 : 0);
    for (const QString &key : numberKeys)
        configuration.insert(key, mirror.value(key).toInt());
    configuration.insert(configKeys::defaultPermissionGroup,
                         mirror.value(defaultPermissionGroup).toString());
    configuration.insert(serverName, textOrDefault(mirror.value(serverName), defaultServerName));
    // The description comes from the argument; the mirror's copy written by fill() is not read.
    configuration.insert(description, descriptionText.isEmpty() ? advertisingDescription
                                                                : descriptionText);
    configuration.insert(motd, textOrDefault(mirror.value(motd), defaultServerName));
}

} // namespace vq::config::editorMirror
