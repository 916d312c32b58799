#include "platform/AppPaths.h"

#include "platform/FileEntries.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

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

QString AppPaths::documentsPath()
{
    return overriddenOr(documentsOverrideVariable,
                        standardLocation(QStandardPaths::AppDataLocation));
}

QString AppPaths::tempPath()
{
    return overriddenOr(tempOverrideVariable, [] {
        // Chosen once, so that a run whose folder name was taken keeps one folder throughout.
        static const QString own = userTempPath(
            QStandardPaths::writableLocation(QStandardPaths::TempLocation), ::geteuid());
        return own;
    });
}

QString AppPaths::userTempPath(const QString &base, uint userId)
{
    const QString named = QDir(base).filePath(QStringLiteral("varnoquill-%1").arg(userId));
    if (fileEntries::makePrivateFolder(named))
        return named;
    QTemporaryDir fresh(named + QStringLiteral("-XXXXXX"));
    fresh.setAutoRemove(false);
    // Only when the base takes no new folder at all is the name given unchecked.
    return fresh.isValid() ? fresh.path() : named;
}

QString AppPaths::configPath()
{
    return overriddenOr(configOverrideVariable,
                        standardLocation(QStandardPaths::AppConfigLocation));
}

} // namespace vq::platform
