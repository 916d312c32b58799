#include "platform/AppPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace vq::platform {

namespace {

QString overriddenOr(const char *variable, QStandardPaths::StandardLocation location)
{
    const QString overridden = qEnvironmentVariable(variable);
    const QString path = overridden.isEmpty() ? QStandardPaths::writableLocation(location)
                                              : overridden;
    return QDir::cleanPath(path);
}

} // namespace

QString AppPaths::documentsPath()
{
    return overriddenOr(documentsOverrideVariable, QStandardPaths::AppDataLocation);
}

QString AppPaths::tempPath()
{
    return overriddenOr(tempOverrideVariable, QStandardPaths::TempLocation);
}

QString AppPaths::configPath()
{
    return overriddenOr(configOverrideVariable, QStandardPaths::AppConfigLocation);
}

} // namespace vq::platform
