#pragma once

#include "platform/ZipArchive.h"

#include <QString>

namespace vq::worlds {

enum class WorldInstallResult {
    Installed,
    BadFolderName,  // the name is no plain folder name
    NotAnArchive,
    UnsafeEntry,    // an entry would land outside the staging folder, or is a link
    TooLarge,       // past one of the archive limits
    WrongContents,  // the archive holds something besides the one named folder
    WriteFailed,
};

// Puts a downloaded world archive in place as "tworlds/<folderName>" without ever leaving a
// half-replaced world: the archive unpacks into a fresh staging folder inside the temporary
// folder, must hold exactly the named folder, and only then takes the old folder's place. On
// every failure the old folder, if any, stays as it was. Touches only files: any thread.
class WorldInstall
{
public:
    WorldInstall(QString documentsPath, QString tempPath, platform::ZipLimits archiveLimits);

    WorldInstallResult install(const QString &archivePath, const QString &folderName) const;

private:
    WorldInstallResult replace(const QString &staged, const QString &folderName) const;

    QString m_documentsPath;
    QString m_tempPath;
    platform::ZipLimits m_archiveLimits;
};

} // namespace vq::worlds
