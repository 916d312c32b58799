#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace vq::worlds {

// Created worlds live in "RUN/worlds/<name> (<type>)", downloaded ones in "tworlds/<id> - <name>".
// Every path here is built under the documents folder given by the caller.
namespace worldFolders {

inline constexpr char createdWorldsFolder[] = "RUN/worlds";
inline constexpr char downloadedWorldsFolder[] = "tworlds";

// The folder name of a created world: "Castle" and "Default" give "Castle (Default)".
QString worldFolderName(const QString &worldName, const QString &worldType);

// The text before the first " (", or the whole text when there is none.
QString worldName(const QString &folderName);

// The text between the first " (" and the next " (" (or the end), less its last character;
// nothing when the name holds no " (".
std::optional<QString> worldType(const QString &folderName);

// The Worlds screen's reading: a name without " (" is its own type.
QString shownWorldType(const QString &folderName);

// "12 - Sky - Island" gives "Sky - Island"; nothing when the name holds no " - ".
std::optional<QString> downloadedWorldDisplayName(const QString &folderName);

// True for a name that stands for exactly one entry inside a folder: not empty, not "." or
// "..", and without a slash, a backslash or a NUL. Names from the catalogue and from the
// hosted program pass this before they become paths.
bool isPlainEntryName(const QString &name);

// The entries of "RUN/worlds" that are created worlds' folder names, in listing order; empty
// when the folder is missing or unreadable.
QStringList createdWorlds(const QString &documentsPath);

// The entries of "tworlds", or nothing when the folder cannot be listed.
std::optional<QStringList> downloadedWorlds(const QString &documentsPath);

// Created worlds' folder names are one name whatever their case: a case-insensitive file
// system holds only one of two names that differ in case.
bool isSameFolderName(const QString &first, const QString &second);

// Whether a created world may not take the folder name: the listing holds it in any case, or
// something stands at its path on disk. A world being renamed is given as `ownFolder`: it may
// take its own name in another case, where a case-insensitive file system finds the world itself.
bool isFolderNameTaken(const QString &documentsPath, const QString &folderName,
                       const std::optional<QString> &ownFolder = std::nullopt);

// A name in "RUN/worlds", at which nothing stands yet, for the folder `folderName` to pass
// through while it is renamed.
QString unusedFolderName(const QString &documentsPath, const QString &folderName);

// "RUN/worlds/<folderName>" and its "level.dat"; nothing for a name that is not a plain entry.
std::optional<QString> createdWorldPath(const QString &documentsPath, const QString &folderName);
std::optional<QString> levelDatPath(const QString &documentsPath, const QString &folderName);

} // namespace worldFolders

// The paths of one downloaded world's folder "tworlds/<folderName>".
class DownloadedWorld
{
public:
    // Nothing for a folder name that is not a plain entry name.
    static std::optional<DownloadedWorld> at(const QString &documentsPath, const QString &folderName);

    QString folderName() const { return m_folderName; }
    QString folderPath() const { return m_folderPath; }
    // The world itself, copied whole into "RUN/worlds" when a configuration starts from it.
    QString worldPath() const;
    // "data/config": the catalogue entry as JSON.
    QString configPath() const;
    // "data/<imageName>"; nothing for an image name that is not a plain entry name.
    std::optional<QString> imagePath(const QString &imageName) const;

    // "data/config" read as UTF-8 JSON; nothing when it is missing or not a JSON object.
    std::optional<QJsonObject> readConfig() const;
    // Writes "data/config" atomically as compact JSON.
    bool writeConfig(const QJsonObject &config) const;

private:
    DownloadedWorld(QString folderName, QString folderPath);

    QString m_folderName;
    QString m_folderPath;
};

} // namespace vq::worlds
