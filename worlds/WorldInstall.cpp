/*
 * Unpacks an archive away from the worlds, checks what came out, and then swaps the result in by
 * renaming. Two temporary folders carry the work: one under the temporary path for unpacking, one
 * in the documents folder for the swap. Both delete themselves when their function returns, so
 * early returns need no cleanup of their own. The existing world is not touched until the new one
 * lies complete beside it.
 */
#include "worlds/WorldInstall.h"

#include "platform/FileTree.h"
#include "platform/ZipArchive.h"
#include "worlds/WorldFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace vq::worlds {

namespace {

WorldInstallResult resultOf(platform::ZipArchive::Result unzipped)
{
    // There is no default label, so a compiler that checks switches can point out a result added
    // later. Whatever is not matched ends as WriteFailed.
    switch (unzipped) {
    case platform::ZipArchive::Result::Unpacked:
        return WorldInstallResult::Installed;
    case platform::ZipArchive::Result::NotAnArchive:
        return WorldInstallResult::NotAnArchive;
    case platform::ZipArchive::Result::UnsafeEntry:
        return WorldInstallResult::UnsafeEntry;
    case platform::ZipArchive::Result::TooLarge:
        return WorldInstallResult::TooLarge;
    case platform::ZipArchive::Result::WriteFailed:
        break;
    }
    return WorldInstallResult::WriteFailed;
}

// The listing includes hidden entries, so a stray dot file counts as extra content: "12 - Sky"
// next to "__MACOSX" fails. The link test is needed because isDir follows links and would accept
// one that points to a folder.
bool holdsOnlyFolder(const QString &staging, const QString &folderName)
{
    const QStringList entries = QDir(staging).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QFileInfo folder(QDir(staging).filePath(folderName));
    return entries == QStringList{folderName} && folder.isDir() && !folder.isSymLink();
}

} // namespace

WorldInstall::WorldInstall(QString documentsPath, QString tempPath,
                           platform::ZipLimits archiveLimits)
    : m_documentsPath(std::move(documentsPath)),
      m_tempPath(std::move(tempPath)),
      m_archiveLimits(archiveLimits)
{
}

WorldInstallResult WorldInstall::install(const QString &archivePath,
                                         const QString &folderName) const
{
    if (!worldFolders::isPlainEntryName(folderName))
        return WorldInstallResult::BadFolderName;
    // QTemporaryDir does not create missing parent folders. The result is not read here because a
    // failure shows in isValid below.
    QDir().mkpath(m_tempPath);
    // The random suffix gives each installation its own folder, so two running at once do not mix
    // their files.
    const QTemporaryDir staging(QDir(m_tempPath).filePath(QStringLiteral("world-staging-XXXXXX")));
    if (!staging.isValid())
        return WorldInstallResult::WriteFailed;
    const WorldInstallResult unpacked = resultOf(
        platform::ZipArchive::unzip(archivePath, staging.path(), nullptr, m_archiveLimits));
    if (unpacked != WorldInstallResult::Installed)
        return unpacked;
    if (!holdsOnlyFolder(staging.path(), folderName))
        return WorldInstallResult::WrongContents;
    return replace(staging.filePath(folderName), folderName);
}

WorldInstallResult WorldInstall::replace(const QString &staged, const QString &folderName) const
{
    const QString downloaded =
        QDir(m_documentsPath).filePath(QLatin1String(worldFolders::downloadedWorldsFolder));
    // The swap happens beside "tworlds", on its file system, so that both renames are whole;
    // the old world waits here until the new one stands in its place.
    const QTemporaryDir swap(QDir(m_documentsPath).filePath(QStringLiteral(".world-swap-XXXXXX")));
    if (!QDir().mkpath(downloaded) || !swap.isValid())
        return WorldInstallResult::WriteFailed;
    const QString incoming = swap.filePath(QStringLiteral("incoming"));
    const QString previous = swap.filePath(QStringLiteral("previous"));
    // The temporary folder may be on another file system, so this is the step that can be slow or
    // fail halfway. It runs while the old world is still in place.
    if (!platform::fileTree::move(staged, incoming))
        return WorldInstallResult::WriteFailed;

    const QString target = QDir(downloaded).filePath(folderName);
    const bool hadWorld = platform::fileTree::exists(target);
    // QDir::rename does not replace an existing entry, so the old world has to step aside first.
    if (hadWorld && !QDir().rename(target, previous))
        return WorldInstallResult::WriteFailed;
    if (!QDir().rename(incoming, target)) {
        // Puts the old world back when the new one could not take its place; without an earlier
        // world there is nothing to restore.
        if (hadWorld)
            QDir().rename(previous, target);
        return WorldInstallResult::WriteFailed;
    }
    // On return the swap folder is deleted together with the old world still inside it.
    return WorldInstallResult::Installed;
}

} // namespace vq::worlds
