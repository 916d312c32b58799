/*
 * Connects the central controller to the control of the hosted server. Requests go to a single
 * ServerControl, which is built on first use from this controller, the shared state and the
 * settings, so callers need no set-up call. The VPN address is the exception: it is looked up on
 * each call from the interface named in the settings, without creating the server control.
 */
#include "app/tabViewController.h"

#include "app/ServerControl.h"
#include "platform/NetworkInterfaces.h"

namespace vq::app {

ServerControl &tabViewController::serverControl()
{
    if (!m_serverControl)
        m_serverControl = std::make_unique<ServerControl>(*this, app, m_settings);
    return *m_serverControl;
}

void tabViewController::buildServerStatusView()
{
    serverControl().buildServerStatusView();
}

void tabViewController::serverControlClick()
{
    serverControl().serverControlClick();
}

void tabViewController::stopConfirmed()
{
    serverControl().stopConfirmed();
}

QString tabViewController::getVPNAddress() const
{
    return platform::vpnAddress(m_settings.vpnInterfaceName());
}

quint16 tabViewController::lastReportedPlayerCount()
{
    return serverControl().lastReportedPlayerCount();
}

} // namespace vq::app
