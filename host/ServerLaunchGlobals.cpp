/*
 * Builds the PHP text that the launcher puts ahead of the decrypted start code. toPhp() first
 * derives the folders and hosting values, then writes the statements, with each value passing
 * through phpLiteral() on its way. The fields are only read, so the same values give the same
 * text.
 */
#include "host/ServerLaunchGlobals.h"

#include <QStringList>

namespace vq::host {

namespace {

QString phpLiteral(const ServerLaunchGlobals::Value &value)
{
    if (!value)
        return QStringLiteral("'(null)'");
    QString escaped = *value;
    // Backslashes are doubled before quotes are escaped. The other way round, the backslash added
    // before a quote would itself be doubled and the quote would end the literal. With this order
    // it's becomes 'it\'s'.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString assignment(const char *name, const ServerLaunchGlobals::Value &value)
{
    // One arg() call fills both places, so a value that itself contains %1 or %2 is not
    // substituted again.
    return QStringLiteral("$GLOBALS['%1'] = %2;").arg(QLatin1String(name), phpLiteral(value));
}

// A value made of the documents path and more is unset when either part is.
ServerLaunchGlobals::Value joined(const ServerLaunchGlobals::Value &documentsPath,
                                  const ServerLaunchGlobals::Value &rest)
{
    if (!documentsPath || !rest)
        return std::nullopt;
    return *documentsPath + *rest;
}

} // namespace

QString ServerLaunchGlobals::toPhp() const
{
    const Value runFolder = joined(documentsPath, QStringLiteral("/RUN"));
    // configDirectory is tested here because it is dereferenced before joined() could find it
    // unset.
    const Value configFolder =
        configDirectory ? joined(documentsPath, QLatin1Char('/') + *configDirectory) : std::nullopt;
    // Without a hosting address, address and port are set but empty, so PHP receives '' and not
    // '(null)'.
    const Value address = hostingAddress.value_or(QString());
    const Value port = hostingAddress ? QString::number(hostingPort) : QString();

    const QStringList statements = {
        assignment("pp", pp),
        assignment("app_version", appVersion),
        assignment("vesk_version", coreVersion),
        assignment("vesk_dir", documentsPath),
        assignment("vesk_run_dir", runFolder),
        assignment("vesk_config", configFolder),
        assignment("vesk_world_name", worldName),
        QStringLiteral("chdir(%1);").arg(phpLiteral(runFolder)),
        assignment("vesk_serverPid", userId),
        assignment("vesk_serverNick", nickname),
        assignment("vesk_serverSes", session),
        assignment("vesk_permissionGroups", permissionGroups),
        assignment("vesk_default_permission_group", defaultPermissionGroup),
        QStringLiteral("ini_set('date.timezone', %1);").arg(phpLiteral(timeZone)),
        assignment("vesk_dip", address),
        assignment("vesk_dport", port),
    };
    return QStringLiteral("namespace varnoquill {    %1}")
        .arg(statements.join(QLatin1String("    ")));
}

} // namespace vq::host
