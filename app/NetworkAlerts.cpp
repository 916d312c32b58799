/*
 * Maps a network alert type to the fixed texts of its alert, and decides which types end a running
 * server. Both functions depend on their argument alone and keep no state, so a caller can ask
 * them in either order.
 */
#include "app/NetworkAlerts.h"

namespace vq::app {

bool networkAlertStopsServer(int type)
{
    // Tests the range 1 to 6 and takes out access (4): 1, 2, 3, 5 and 6 give true, while 4, 0 and
    // 7 give false. A type added inside the range counts as stopping unless it is excluded here
    // too.
    return type >= networkAlert::disconnected && type <= networkAlert::signInRequired
           && type != networkAlert::access;
}

std::optional<NetworkAlertContent> networkAlertContent(int type)
{
    const QString ok = QStringLiteral("OK");
    switch (type) {
    case networkAlert::disconnected:
        return NetworkAlertContent{
            QStringLiteral("Disconnected from the Vesk Network!"),
            QStringLiteral("You disconnected from the Vesk network.\n\nVesk Varnoquill requires an "
                           "internet connection to function.\n\nPlease enable your internet "
                           "connection and Vesk Varnoquill will try to connect again."),
            QString()};
    case networkAlert::connected:
        return NetworkAlertContent{
            QStringLiteral("Connected to the Vesk Network!"),
            QStringLiteral("You are now connected to the Vesk Network and all features are enabled."),
            ok};
    case networkAlert::access:
        return NetworkAlertContent{
            QStringLiteral("Access to the Vesk Network"),
            QStringLiteral("Vesk Varnoquill needs to install a VPN profile to enable access to the "
                           "Vesk network.\n\nIf you do not allow the VPN to be installed you will "
                           "not be able to use Vesk Varnoquill."),
            ok};
    case networkAlert::unreachable:
        return NetworkAlertContent{
            QStringLiteral("Vesk Network Unreachable!"),
            QStringLiteral("The Vesk network could not be reached, please check/enable your "
                           "internet connection."),
            ok};
    case networkAlert::signInRequired:
        return NetworkAlertContent{QStringLiteral("Sign In required."),
                                   QStringLiteral("Please Sign In from the Home tab first!"), ok};
    // Progress (3) lands here together with unknown numbers, because its text comes from the
    // caller, as in NetworkConnection::installVPN.
    default:
        return std::nullopt;
    }
}

} // namespace vq::app
