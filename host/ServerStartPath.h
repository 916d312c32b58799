#pragma once

#include "host/ServerLauncher.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace vq::host {

// What the server start path needs from the central controller and the shared state. The
// central controller implements it; every call comes on the main thread.
class ServerStartHost
{
public:
    virtual ~ServerStartHost() = default;

    // The VPN tunnel's address, "127.0.0.1" when there is no tunnel (getVPNAddress).
    virtual QString vpnAddress() = 0;
    // Whether a signed-in account with a user id exists.
    virtual bool hasSignedInUser() = 0;
    // The "Sign In required." network alert (showVPNAlert:text: with type 6 and no text).
    virtual void showSignInRequired() = 0;
    virtual std::optional<QJsonObject> selectedConfiguration() = 0;
    virtual void showAlert(const QString &title, const QString &message) = 0;
    // Makes the LAN discovery socket anew, finds the Wi-Fi address (getWiFiAddress), binds the
    // socket to the broadcast address on port 19132 and starts receiving.
    virtual void openLanDiscoverySocket() = 0;
    // internet_on and ip_internet_on for the hosting of this run.
    virtual void setHostingFlags(bool internet, bool ipInternet) = 0;
    virtual void setVQState(int state) = 0;
    // The values of the run that come from the shared state: documents path, expected
    // digests, data-file password, and the launch values app and core version, user id,
    // nickname, session, permission groups and hosting address and port.
    virtual ServerRunRequest sharedRunValues() = 0;
    // Empties the console log.
    virtual void clearConsoleLog() = 0;
};

// The start of the server from a tap on the status display while the server is stopped: the
// preconditions, the LAN discovery socket, "RUN/server.properties", state STARTING, and the run
// handed to the launcher with every value it needs.
class ServerStartPath
{
public:
    ServerStartPath(ServerStartHost &host, ServerLauncher &launcher);

    void start();

    // The run values that the selected configuration gives.
    static void takeConfigurationValues(const QJsonObject &configuration,
                                        ServerLaunchGlobals &globals);

private:
    ServerStartHost &m_host;
    ServerLauncher &m_launcher;
};

} // namespace vq::host
