/*
 * Turns a button press on an alert into one call on AlertRoutes. The alert held as the current
 * network alert is recognised by identity and answered by type; the rest are answered by tag and
 * button index. No state is kept here beyond the reference to the routes, which must outlive the
 * dispatcher.
 */
#include "app/AlertDispatcher.h"

#include "app/NetworkAlerts.h"
#include "platform/Alert.h"

namespace vq::app {

AlertDispatcher::AlertDispatcher(AlertRoutes &routes) : m_routes(routes) {}

void AlertDispatcher::alertViewClickedButtonAtIndex(platform::Alert &alert, int buttonIndex)
{
    // Compares addresses, not tags: a network alert cleared to 0 would otherwise look like
    // alertTag::contact, and its button 1 would open the Twitter page.
    if (&alert == m_routes.currentNetworkAlert())
        answerNetworkAlert(alert);
    else
        answerTaggedAlert(alert, buttonIndex);
}

void AlertDispatcher::answerNetworkAlert(platform::Alert &alert)
{
    // Whatever the button, the alert's type decides; the tag is cleared before the action so
    // that an alert of the same type can follow, and again on the alert held afterwards.
    const int type = alert.tag();
    alert.setTag(0);
    switch (type) {
    case networkAlert::connected:
        m_routes.checkForUpdates();
        break;
    case networkAlert::access:
        m_routes.installVPN();
        break;
    case networkAlert::unreachable:
        m_routes.showVPNAlert(networkAlert::progress, QStringLiteral("Waiting for internet..."));
        break;
    default:
        break;
    }
    if (platform::Alert *current = m_routes.currentNetworkAlert())
        current->setTag(0);
}

// Indexes count from 1 in the order the buttons were given to the alert, so a Cancel at 0 matches
// no branch and does nothing. Reordering an alert's buttons means changing its case here.
void AlertDispatcher::answerTaggedAlert(const platform::Alert &alert, int buttonIndex)
{
    switch (alert.tag()) {
    case alertTag::contact:
        if (buttonIndex == 1)
            m_routes.openTwitterPage();
        else if (buttonIndex == 2)
            m_routes.openFacebookPage();
        else if (buttonIndex == 3)
            m_routes.openSupportMail();
        break;
    case alertTag::accountMenu:
        if (buttonIndex == 1)
            m_routes.showChangeNicknamePrompt();
        else if (buttonIndex == 2)
            m_routes.showManageFriends();
        else if (buttonIndex == 3)
            m_routes.signOut();
        break;
    case alertTag::chooseNickname:
    case alertTag::changeNickname:
        if (buttonIndex == 1)
            m_routes.setNick(alert.fieldText(), alert.tag());
        break;
    case alertTag::friendRequests:
        if (buttonIndex == 1)
            m_routes.showFriendRequests();
        break;
    case alertTag::stopServer:
        if (buttonIndex == 1)
            m_routes.stopConfirmed();
        break;
    // These two end the app whichever button is pressed, so the index isn't looked at.
    case alertTag::signedOut:
    case alertTag::corruptCore:
        m_routes.endApp(0);
        break;
    default:
        break;
    }
}

} // namespace vq::app
