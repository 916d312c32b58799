#pragma once

#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace vq::platform {

// The app's temporary folder for one user under a base that all users share, entered by this
// process's user alone. Whatever else stands at its name (another user's folder, a link, a file)
// is passed over for a fresh private folder beside it, which goes with this object; the user's
// own folder stays for the next run.
class UserTempFolder
{
public:
    UserTempFolder(const QString &base, uint userId);

    const QString &path() const { return m_path; }

private:
    std::optional<QTemporaryDir> m_fallback;
    QString m_path;
};

// The app's documents and temporary folders. Tests and the local run point them elsewhere
// through the environment so that they never touch a real owner's files.
class AppPaths
{
public:
    static constexpr const char *documentsOverrideVariable = "VARNOQUILL_DOCUMENTS_DIR";
    static constexpr const char *tempOverrideVariable = "VARNOQUILL_TEMP_DIR";
    static constexpr const char *configOverrideVariable = "VARNOQUILL_CONFIG_DIR";

    static QString documentsPath();
    // Without the override, the user's own folder under the system's temporary folder; a
    // fallback folder is removed when the process ends.
    static QString tempPath();
    // Where the app keeps what stands for the system's own settings (the VPN profile).
    static QString configPath();
};

} // namespace vq::platform
