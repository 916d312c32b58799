#pragma once

#include "platform/SignInUser.h"

#include <QJsonArray>
#include <QPixmap>
#include <QString>

#include <functional>

class QLabel;

namespace vq::host {

// What the home screen needs from the central controller and the shared state. The central
// controller implements it; every call comes on the main thread.
class HomeHost
{
public:
    virtual ~HomeHost() = default;

    // Start-up is complete: the screen shows its content.
    virtual bool appStarted() = 0;
    // The maker's intro: its heading and its stored text, both empty until the core information loads.
    virtual QString homeTitle() = 0;
    virtual QString homeString() = 0;
    // The help of the permission options and the server commands: entry objects and
    // section-heading texts.
    virtual QJsonArray optionsTextArray() = 0;
    virtual QJsonArray cmdsTextArray() = 0;

    // The account: null while nobody is signed in.
    virtual const platform::SignInUser *localPlayer() = 0;
    virtual bool isSignedIn() = 0;
    virtual QString nickname() = 0;
    // The account's direct address: the IP is null while it has none.
    virtual QString directIp() = 0;
    virtual int directPort() = 0;
    // The friend requests the last friends load found; 0 before one.
    virtual int receivedFriendRequests() = 0;

    // The sign-in button's avatar and badge, kept while the screen comes and goes.
    virtual QPixmap profileImage() = 0;
    virtual void setProfileImage(const QPixmap &image) = 0;
    virtual QLabel *profileBadge() = 0;
    virtual void setProfileBadge(QLabel *badge) = 0;

    // The bar buttons.
    virtual void signInClick() = 0;
    virtual void socialClick() = 0;
    // Loads the account's friends; the handlers may run on any thread.
    virtual void getFriends(std::function<void()> success, std::function<void()> failure) = 0;
    virtual void silentSignOut() = 0;
    virtual void connectionError() = 0;
};

} // namespace vq::host
