/*
 * Settles the world part of a configuration when editing finishes. The stored level choice is
 * parsed, a new world gets a folder name built from its filtered name and type, the folder is
 * created or copied through the host, and the level keys are then written back. All refusals come
 * before the first change to disk or configuration, so a refused choice leaves both as they were.
 */
#include "config/WorldChoice.h"

#include "config/ConfigurationRecord.h"
#include "config/LevelChoice.h"
#include "config/SettingsHost.h"
#include "worlds/LevelMetadata.h"
#include "worlds/WorldFolders.h"

#include <algorithm>

namespace vq::config {

namespace {

const QString worldNameCharacters =
    QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.[] _");

QString createdWorldPath(const QString &folderName)
{
    return QStringLiteral("%1/%2").arg(QLatin1String(worlds::worldFolders::createdWorldsFolder),
                                       folderName);
}

QString downloadedWorldContentPath(const QString &folderName)
{
    return QStringLiteral("%1/%2/world")
        .arg(QLatin1String(worlds::worldFolders::downloadedWorldsFolder), folderName);
}

// Makes the new world's folder "RUN/worlds/<folderName>".
void makeWorldFolder(const LevelChoice &choice, const QString &folderName, SettingsHost &host)
{
    // The source of a copy is found through choice.name, while folderName names only the
    // destination. A downloaded world keeps its data one level deeper, in its "world" subfolder,
    // and that subfolder's content becomes the new world folder itself.
    const QString destination = createdWorldPath(folderName);
    if (choice.action == LevelChoice::copyOfDownloaded)
        host.copyDirectory(downloadedWorldContentPath(choice.name), destination);
    else if (choice.action == LevelChoice::copyOfCreated)
        host.copyDirectory(createdWorldPath(choice.name), destination);
    else
        host.createDirectory(destination);
    // Runs after the copy because it works on the new folder. A world that starts as an empty
    // directory has no copied title to rewrite.
    if (choice.action == LevelChoice::copyOfDownloaded || choice.action == LevelChoice::copyOfCreated)
        worlds::fixNBTTitle(host.documentsPath(), folderName);
}

} // namespace

// Characters outside the set are dropped, not replaced, and the rest keep their order: "My/World!"
// becomes "MyWorld". A name made only of other characters, such as "!!!", comes out empty, which
// settleWorldChoice refuses for a new world.
QString filteredWorldName(const QString &typed)
{
    QString kept;
    std::copy_if(typed.cbegin(), typed.cend(), std::back_inserter(kept),
                 [](QChar c) { return worldNameCharacters.contains(c); });
    return kept;
}

std::optional<WorldRefusal> settleWorldChoice(QJsonObject &configuration,
                                              const std::optional<QString> &typedWorldName,
                                              SettingsHost &host)
{
    const std::optional<LevelChoice> choice =
        LevelChoice::fromJson(configuration.value(configKeys::level));
    if (!choice)
        return WorldRefusal{QStringLiteral("Error: No World Selected"),
                            QStringLiteral("You must select a world. (Check the 'World' section)")};

    QString levelName = typedWorldName ? filteredWorldName(*typedWorldName) : choice->name;
    QString levelType = QStringLiteral("DEFAULT");
    LevelChoice settled = *choice;
    if (choice->isNewWorld()) {
        QString type = getWorldType(choice->name);
        if (choice->action == LevelChoice::copyOfDownloaded)
            type = getNameFromTWordName(type);
        const QString folderName = worlds::worldFolders::worldFolderName(levelName, type);
        if (levelName.isEmpty())
            return WorldRefusal{QStringLiteral("Error: No World Name"),
                                QStringLiteral("You must enter a name for your new world. (Check "
                                               "the 'World' section)")};
        // Must stay ahead of makeWorldFolder, so that a new world is never created or copied into
        // a folder name already in use.
        if (worlds::worldFolders::isFolderNameTaken(host.documentsPath(), folderName))
            return WorldRefusal{QStringLiteral("Error: Invalid World Name"),
                                QStringLiteral("Sorry the world name/type combination you choose "
                                               "already exists. Please change the name for the new "
                                               "world. (Check the 'World' section) ")};
        // Only a new flat world changes the type; copies and existing worlds are written as
        // "DEFAULT".
        if (choice->action == LevelChoice::newFlat)
            levelType = QStringLiteral("FLAT");
        makeWorldFolder(*choice, folderName, host);
        levelName = folderName;
        // From here on the configuration refers to the folder just made, no longer to the template
        // or source world it came from.
        settled = {folderName, LevelChoice::existing};
    }
    configuration.insert(configKeys::levelName, levelName);
    configuration.insert(configKeys::levelType, levelType);
    configuration.insert(configKeys::level, settled.toJson());
    return std::nullopt;
}

} // namespace vq::config
