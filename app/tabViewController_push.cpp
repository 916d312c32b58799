// Push notifications: registration, the device token and the payloads the platform delivers.
#include "app/tabViewController.h"

#include "host/HomeViewController.h"
#include "online/ManageFriendsViewController.h"
#include "online/PushPayload.h"
#include "platform/MainThread.h"
#include "platform/RemoteNotifications.h"

namespace vq::app {

void tabViewController::registerUserNotificationSettings()
{
    using Types = platform::RemoteNotifications;
    if (app.remoteNotifications)
        app.remoteNotifications->registerUserNotificationSettings(Types::Badge | Types::Sound | Types::Alert);
}

// Without a notification service the answer is true. With one, a single allowed type, such as
// sounds alone, is enough.
bool tabViewController::notificationsAllowed() const
{
    return !app.remoteNotifications || app.remoteNotifications->allowedTypes() != platform::RemoteNotifications::Types();
}

// Keeps the token as hex text, which pushToken() returns later, and sends it to the server. The
// playerId is added only when there is a local player, so a token that arrives before sign-in is
// sent without one.
void tabViewController::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &token)
{
    localPushToken = stringWithHexFromData(token);
    QVariantMap parameters{{QStringLiteral("token"), localPushToken}};
    if (app.localPlayer)
        parameters.insert(QStringLiteral("playerId"), app.localPlayer->userId);
    sendServerRequest(QStringLiteral("set_token"), parameters);
}

// The badge is cleared before the payload is looked at, so even a payload that is then ignored
// resets it.
void tabViewController::didReceiveRemoteNotification(const QJsonObject &payload)
{
    if (app.remoteNotifications)
        app.remoteNotifications->setApplicationIconBadgeNumber(0);
    handleRemoteNotification(payload, false);
}

void tabViewController::handlePushPayload(const QJsonObject &payload)
{
    handleRemoteNotification(payload, true);
}

// Both entry points end here, and atLaunch is true only for payloads from handlePushPayload(). The
// payload is routed against the local player's ID, or an empty one when there is no player. The
// route's kind then decides what is refreshed and which alert appears.
void tabViewController::handleRemoteNotification(const QJsonObject &payload, bool atLaunch)
{
    using Kind = online::PushRoute::Kind;
    using Tab = online::ManageFriendsViewController::Tab;
    const online::PushRoute route
        = online::routePushPayload(payload, app.localPlayer ? app.localPlayer->userId : QString());
    // Refreshes the friends screen only if it is open on one of the given tabs. An accepted
    // request, for example, affects both the Requests and the Friends tab, a declined one just
    // Requests.
    const auto reloadFriendsScreenOn = [this](std::initializer_list<Tab> tabs) {
        if (online::ManageFriendsViewController *screen = app.refToManageFriends) {
            if (std::find(tabs.begin(), tabs.end(), screen->currentTab()) != tabs.end())
                screen->refreshTable();
        }
    };
    switch (route.kind) {
    case Kind::Ignored:
        return;
    // Nothing to refresh; the break leads to the plain alert after the switch, as it does for
    // accepted and declined requests.
    case Kind::DirectMessage:
        break;
    case Kind::FriendAccept:
        reloadFriendsScreenOn({Tab::Requests, Tab::Friends});
        break;
    case Kind::FriendDecline:
        reloadFriendsScreenOn({Tab::Requests});
        break;
    case Kind::FriendRequest: {
        reloadFriendsScreenOn({Tab::Requests});
        // At launch the home screen's button is updated directly, if that screen exists. Otherwise
        // the update goes through the account session, which updateSignInButton() creates if
        // needed.
        if (!atLaunch)
            updateSignInButton();
        else if (app.refToHome)
            app.refToHome->updateSignInButton();
        // A friend request needs an answer, so it gets its own dialog with this controller as
        // delegate, and the return below keeps the plain alert from appearing as well. The tag
        // identifies the dialog when the delegate is called.
        auto *dialog = new platform::Alert(route.title, route.message, this, QStringLiteral("Cancel"),
                                           {QStringLiteral("View")});
        dialog->setTag(alertTag::friendRequests);
        dialog->present();
        return;
    }
    }
    showAlert(route.title, route.message);
}

} // namespace vq::app
