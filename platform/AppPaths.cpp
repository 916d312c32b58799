#include "platform/AppPaths.h"

#include "platform/FileEntries.h"

#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

namespace vq::platform {

namespace {

// The folder the environment names, or the app's own, found only when none is named.
template<typename OwnFolder>
QString overriddenOr(const char *variable, OwnFolder ownFolder)
{
    const QString overridden = qEnvironmentVariable(variable);
    return QDir::cleanPath(overridden.isEmpty() ? ownFolder() : overridden);
}

auto standardLocation(QStandardPaths::StandardLocation location)
{
    return [location] { return QStandardPaths::writableLocation(location); };
}

} // namespace

UserTempFolder::UserTempFolder(const QString &base, uint userId)
    : m_path(QDir(base).filePath(QStringLiteral("varnoquill-%1").arg(userId)))
{
    if (fileEntries::makePrivateFolder(m_path))
        return;
    m_fallback.emplace(m_path + QStringLiteral("-XXXXXX"));
    // Only when the base takes no new folder at all is the name given unchecked.
    if (m_fallback->isValid())
        m_path = m_fallback->path();
    else
        m_fallback.reset();
}

QString AppPaths::documentsPath()
{
    return overriddenOr(documentsOverrideVariable,
                        standardLocation(QStandardPaths::AppDataLocation));
}

QString AppPaths::tempPath()
{
    return overriddenOr(tempOverrideVariable, [] {
        // Chosen once, so that a run whose folder name was taken keeps one folder throughout.
        static const UserTempFolder own(
            QStandardPaths::writableLocation(QStandardPaths::TempLocation), ::geteuid());
        return own.path();
    });
}

QString AppPaths::configPath()
{
    return overriddenOr(configOverrideVariable,
                        standardLocation(QStandardPaths::AppConfigLocation));
}

} // namespace vq::platform
