/*
 * Converts between world names, folder names and paths, and reads or writes the few files that
 * describe a world. Paths for a given created or downloaded world are built only after
 * isPlainEntryName accepts the name, and a refused name gives nothing instead of a path. Splitting
 * a name is pure text work, while the listings and the taken-name check look at the disk on each
 * call, so their answers hold only for that moment. No state is shared between the calls.
 */
#include "worlds/WorldFolders.h"

#include "platform/FileEntries.h"
#include "platform/FileTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>

namespace vq::worlds {
namespace {

// The leading space is part of the separator: "Castle(1)" does not split, "Castle (1)" does.
const QString typeSeparator = QStringLiteral(" (");
const QString downloadSeparator = QStringLiteral(" - ");

// The folder is tested first because entryList gives an empty list both for an empty folder and
// for one it cannot read; callers need to tell them apart. Hidden and system entries are included,
// and the order is whatever the file system gives.
std::optional<QStringList> listEntries(const QString &folderPath)
{
    const QFileInfo folder(folderPath);
    if (!folder.isDir() || !folder.isReadable())
        return std::nullopt;
    return QDir(folderPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                          | QDir::NoDotAndDotDot,
                                      QDir::Unsorted);
}

QString inDocuments(const QString &documentsPath, const QString &relativePath)
{
    return QDir(documentsPath).filePath(relativePath);
}

} // namespace

namespace worldFolders {

QString worldFolderName(const QString &worldName, const QString &worldType)
{
    return worldName + typeSeparator + worldType + QLatin1Char(')');
}

QString worldName(const QString &folderName)
{
    return folderName.section(typeSeparator, 0, 0);
}

// An empty type differs from no type: "Castle (" gives an empty string and still counts as a
// created world, while "Castle" gives nothing.
std::optional<QString> worldType(const QString &folderName)
{
    if (!folderName.contains(typeSeparator))
        return std::nullopt;
    // For "Castle (Default)" this section is "Default)", and dropping the last character leaves
    // "Default". The empty case is handled apart because chopped(1) needs at least one character.
    const QString typeWithBracket = folderName.section(typeSeparator, 1, 1);
    return typeWithBracket.isEmpty() ? QString() : typeWithBracket.chopped(1);
}

QString shownWorldType(const QString &folderName)
{
    return worldType(folderName).value_or(folderName);
}

std::optional<QString> downloadedWorldDisplayName(const QString &folderName)
{
    if (!folderName.contains(downloadSeparator))
        return std::nullopt;
    // The section has no end index, so further separators stay in the name.
    return folderName.section(downloadSeparator, 1);
}

// Only the exact names "." and ".." are refused for their dots; ".hidden" passes. The backslash is
// refused on every platform, not just where it separates folders.
bool isPlainEntryName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QChar(0));
}

QStringList createdWorlds(const QString &documentsPath)
{
    QStringList worlds = listEntries(inDocuments(documentsPath, createdWorldsFolder)).value_or(QStringList());
    // Tests the name alone, so a plain file called "Notes (old)" stays in the list, while an entry
    // such as ".DS_Store" drops out.
    worlds.removeIf([](const QString &entry) { return !worldType(entry); });
    return worlds;
}

bool isSameFolderName(const QString &first, const QString &second)
{
    return first.compare(second, Qt::CaseInsensitive) == 0;
}

// Renaming "Castle (Default)" to "castle (Default)" is allowed: the listing skips the world's own
// entry, and the disk test is left out for its own name. If a separate "castle (Default)" is
// listed too, as a case-sensitive file system permits, the name is taken.
bool isFolderNameTaken(const QString &documentsPath, const QString &folderName,
                       const std::optional<QString> &ownFolder)
{
    const std::optional<QString> path = createdWorldPath(documentsPath, folderName);
    // A name that cannot become a path counts as taken, so callers refuse it without a check of
    // their own.
    if (!path)
        return true;
    const QStringList worlds = createdWorlds(documentsPath);
    const bool listed = std::any_of(worlds.cbegin(), worlds.cend(), [&](const QString &world) {
        // With no own folder, the comparison with an empty optional is true for each world, so
        // none is skipped.
        return world != ownFolder && isSameFolderName(world, folderName);
    });
    // What a case-insensitive file system finds at the own name in another case is the world
    // itself, not listed under that spelling.
    const bool ownName = ownFolder && isSameFolderName(*ownFolder, folderName);
    // The disk test catches what the listing leaves out, such as an entry without " (" in its
    // name.
    return listed || (!ownName && platform::fileTree::exists(*path));
}

QString unusedFolderName(const QString &documentsPath, const QString &folderName)
{
    // Number 1 for "Castle (Default)" gives the candidate "Castle (Default).renaming-1".
    return platform::fileEntries::firstFreeName(
        inDocuments(documentsPath, createdWorldsFolder),
        [&folderName](int number) { return QStringLiteral("%1.renaming-%2").arg(folderName).arg(number); });
}

std::optional<QStringList> downloadedWorlds(const QString &documentsPath)
{
    return listEntries(inDocuments(documentsPath, downloadedWorldsFolder));
}

std::optional<QString> createdWorldPath(const QString &documentsPath, const QString &folderName)
{
    if (!isPlainEntryName(folderName))
        return std::nullopt;
    // Both parts go in through one arg call, so a folder name that itself contains "%1" is not
    // substituted again.
    return inDocuments(documentsPath, QStringLiteral("%1/%2").arg(createdWorldsFolder, folderName));
}

std::optional<QString> levelDatPath(const QString &documentsPath, const QString &folderName)
{
    const auto world = createdWorldPath(documentsPath, folderName);
    return world ? std::optional(QDir(*world).filePath(QStringLiteral("level.dat"))) : std::nullopt;
}

} // namespace worldFolders

// The constructor is private, so a world is first made here, with a checked name. The folder
// itself need not exist.
std::optional<DownloadedWorld> DownloadedWorld::at(const QString &documentsPath,
                                                   const QString &folderName)
{
    if (!worldFolders::isPlainEntryName(folderName))
        return std::nullopt;
    return DownloadedWorld(folderName,
                           inDocuments(documentsPath,
                                       QStringLiteral("%1/%2").arg(worldFolders::downloadedWorldsFolder,
                                                                   folderName)));
}

DownloadedWorld::DownloadedWorld(QString folderName, QString folderPath)
    : m_folderName(std::move(folderName)), m_folderPath(std::move(folderPath))
{
}

QString DownloadedWorld::worldPath() const
{
    return m_folderPath + QStringLiteral("/world");
}

QString DownloadedWorld::configPath() const
{
    return m_folderPath + QStringLiteral("/data/config");
}

std::optional<QString> DownloadedWorld::imagePath(const QString &imageName) const
{
    if (!worldFolders::isPlainEntryName(imageName))
        return std::nullopt;
    return m_folderPath + QStringLiteral("/data/") + imageName;
}

std::optional<QJsonObject> DownloadedWorld::readConfig() const
{
    QFile file(configPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Valid JSON is not enough: an array such as [1] parses without error and is still refused.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool DownloadedWorld::writeConfig(const QJsonObject &config) const
{
    const QByteArray json = QJsonDocument(config).toJson(QJsonDocument::Compact);
    QSaveFile file(configPath());
    // The chain stops at the first failure, so a short write never reaches commit and the previous
    // config stays in place. The "data" folder must exist already, since QSaveFile does not create
    // it.
    return file.open(QIODevice::WriteOnly) && file.write(json) == json.size() && file.commit();
}

} // namespace vq::worlds
