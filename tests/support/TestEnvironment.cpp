/*
 * Redirects the app's document and temp folders through environment variables for the lifetime of
 * one object, then puts the old values back. The variables are process-wide, so nested objects
 * must be destroyed in reverse order.
 */
#include "tests/support/TestEnvironment.h"

#include "platform/AppPaths.h"

#include <QDir>

namespace vq::test {

ScopedAppFolders::ScopedAppFolders()
    : m_previousDocuments(qgetenv(platform::AppPaths::documentsOverrideVariable)),
      m_previousTemp(qgetenv(platform::AppPaths::tempOverrideVariable))
{
    QDir(m_root.path()).mkpath(QStringLiteral("Documents"));
    QDir(m_root.path()).mkpath(QStringLiteral("tmp"));
    qputenv(platform::AppPaths::documentsOverrideVariable, documentsPath().toUtf8());
    qputenv(platform::AppPaths::tempOverrideVariable, tempPath().toUtf8());
}

ScopedAppFolders::~ScopedAppFolders()
{
    const auto restore = [](const char *name, const QByteArray &value) {
        // qgetenv() gives an empty value for an unset variable, so empty is restored as unset,
        // even if the variable had been set to an empty string.
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore(platform::AppPaths::documentsOverrideVariable, m_previousDocuments);
    restore(platform::AppPaths::tempOverrideVariable, m_previousTemp);
}

QString ScopedAppFolders::documentsPath() const
{
    return m_root.filePath(QStringLiteral("Documents"));
}

QString ScopedAppFolders::tempPath() const
{
    return m_root.filePath(QStringLiteral("tmp"));
}

} // namespace vq::test
