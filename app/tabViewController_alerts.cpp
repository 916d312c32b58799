// The answers to the central controller's alerts, routed by the dispatcher, and the way the
// app ends when an alert says so.
#include "app/tabViewController.h"

namespace vq::app {

void tabViewController::alertViewClickedButtonAtIndex(platform::Alert &alert, int buttonIndex)
{
    m_alertDispatcher.alertViewClickedButtonAtIndex(alert, buttonIndex);
}

bool tabViewController::alertViewShouldEnableFirstOtherButton(platform::Alert &alert)
{
    signInClient();
    return m_accountSession->shouldEnableFirstOtherButton(alert);
}

platform::Alert *tabViewController::currentNetworkAlert() const
{
    return m_currentNetworkAlert;
}

void tabViewController::endApp(int exitStatus)
{
    m_terminate(exitStatus);
}

} // namespace vq::app
