// Background keep-alive: the hosted server keeps running while the window is in the background.
#include "app/tabViewController.h"

#include "app/KeepAliveServices.h"

namespace vq::app {

void tabViewController::setUpKeepAlive()
{
    m_keepAlive = std::make_unique<KeepAliveServices>([this] { connectVPN(0); });
    m_keepAlive->keepAlive().setUp();
}

void tabViewController::applicationWentBackground()
{
    if (m_keepAlive)
        m_keepAlive->keepAlive().applicationWentBackground();
}

void tabViewController::applicationBecameActive()
{
    if (m_keepAlive)
        m_keepAlive->keepAlive().applicationBecameActive();
    else
        connectVPN(0);
}

void tabViewController::restartKeepAlivePlayer()
{
    if (m_keepAlive)
        m_keepAlive->keepAlive().restartPlayer();
}

} // namespace vq::app
