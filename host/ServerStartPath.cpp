/*
 * Takes a tap on the stopped server through to a running launcher. start() checks its
 * preconditions before it changes anything, then gathers the launch values into one request,
 * writes the properties file, switches the state and hands the request over. The values come from
 * two sources: the shared state through the host, and the selected configuration through
 * takeConfigurationValues().
 */
#include "host/ServerStartPath.h"

#include "host/RunFiles.h"

namespace vq::host {

namespace {

constexpr char noTunnelAddress[] = "127.0.0.1";
// Must stay equal to STARTING in ServerState, since setVQState() takes a plain int.
constexpr int startingState = 1;

// A missing or null key gives an unset value, while an empty string stays a set one. Other simple
// types become text: 7 gives "7" and true gives "true".
ServerLaunchGlobals::Value textValue(const QJsonObject &configuration, const char *key)
{
    const QJsonValue value = configuration.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value.isString() ? value.toString() : value.toVariant().toString();
}

} // namespace

ServerStartPath::ServerStartPath(ServerStartHost &host, ServerLauncher &launcher)
    : m_host(host), m_launcher(launcher)
{
}

// The launcher would refuse a second run by itself, but only after the state had gone to STARTING
// and the log had been emptied, so the check comes first.
void ServerStartPath::start()
{
    // The previous runtime has not shut down yet.
    if (m_launcher.isRunning())
        return;
    if (m_host.vpnAddress() == QLatin1String(noTunnelAddress))
        return;
    if (!m_host.hasSignedInUser()) {
        m_host.showSignInRequired();
        return;
    }
    const std::optional<QJsonObject> configuration = m_host.selectedConfiguration();
    if (!configuration) {
        m_host.showAlert(QStringLiteral("No Config"),
                         QStringLiteral("No configuration is currently selected. Please go to the "
                                        "Settings tab and select a configuration to use for your "
                                        "server. Then try to start the server again."));
        return;
    }

    m_host.openLanDiscoverySocket();
    const auto flag = [&configuration](const char *key) {
        return RunFiles::equalsNumberOne(configuration->value(QLatin1String(key)));
    };
    m_host.setHostingFlags(flag("_hosting_modes_Internet"), flag("_hosting_modes_Internet_ip"));
    // Gathered before the state change, which alters none of these values.
    ServerRunRequest request = m_host.sharedRunValues();
    // The request has to be complete before it is moved into the launcher below; its documents
    // path is also still needed for the properties file.
    takeConfigurationValues(*configuration, request.globals);
    RunFiles::writeServerProperties(request.documentsPath, *configuration);
    m_host.setVQState(startingState);
    m_host.clearConsoleLog();
    m_launcher.start(std::move(request));
}

void ServerStartPath::takeConfigurationValues(const QJsonObject &configuration,
                                              ServerLaunchGlobals &globals)
{
    globals.configDirectory = textValue(configuration, "_config_directory");
    globals.worldName = textValue(configuration, "level-name");
    globals.defaultPermissionGroup = textValue(configuration, "_default-permission-group");
}

} // namespace vq::host
