// The connection to the maker's network: the VPN profile, the tunnel and its retries, and the
// reachability of the VPN host.
#include "app/tabViewController.h"

#include "app/NetworkAlerts.h"

namespace vq::app {

NetworkConnection *tabViewController::networkConnection()
{
    if (!m_networkConnection && m_vpnManager) {
        NetworkConnectionController &controller = *this;
        m_networkConnection = std::make_unique<NetworkConnection>(
            NetworkConnection::Settings{m_settings.vpnServerHost(), m_settings.vpnSharedSecret()},
            *m_vpnManager, m_keychain, controller);
    }
    return m_networkConnection.get();
}

void tabViewController::installVPN()
{
    if (NetworkConnection *connection = networkConnection())
        connection->installVPN();
    else
        showVPNAlert(networkAlert::access, QString()); // nothing to install the profile into
}

void tabViewController::connectVPN(int retry)
{
    if (NetworkConnection *connection = networkConnection())
        connection->connectVPN(retry);
}

void tabViewController::applicationWillTerminate()
{
    if (m_vpnManager)
        m_vpnManager->stopTunnel();
}

} // namespace vq::app
