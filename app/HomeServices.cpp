/*
 * Connects the home screen to the shared AppDelegate and the central controller. Getters read the
 * delegate's current values when called, and the profile picture and badge are written back there,
 * so they are kept outside this object. Sign-in, social, friends and error actions are forwarded
 * to app.refToTab.
 */
#include "app/HomeServices.h"

#include "app/AppDelegate.h"
#include "app/tabViewController.h"

namespace vq::app {

HomeServices::HomeServices(AppDelegate &appDelegate) : app(appDelegate) {}

bool HomeServices::appStarted()
{
    return app.appStarted;
}

QString HomeServices::homeTitle()
{
    return app.homeTitle;
}

QString HomeServices::homeString()
{
    return app.homeString;
}

QJsonArray HomeServices::optionsTextArray()
{
    return app.optionsTextArray;
}

QJsonArray HomeServices::cmdsTextArray()
{
    return app.cmdsTextArray;
}

const platform::SignInUser *HomeServices::localPlayer()
{
    // Points at the delegate's own player, not a copy, so a caller should not hold on to it after
    // the player may have changed or been cleared.
    return app.localPlayer ? &*app.localPlayer : nullptr;
}

bool HomeServices::isSignedIn()
{
    return app.isSignedIn;
}

QString HomeServices::nickname()
{
    return app.localPlayer_nickname;
}

QString HomeServices::directIp()
{
    return app.localPlayer_ip;
}

int HomeServices::directPort()
{
    return app.localPlayer_port;
}

int HomeServices::receivedFriendRequests()
{
    // Zero can mean that no lists are loaded yet as well as that no requests are waiting.
    return app.myFriends ? app.myFriends->receivedRequestCount() : 0;
}

QPixmap HomeServices::profileImage()
{
    return app.myProfileImage;
}

void HomeServices::setProfileImage(const QPixmap &image)
{
    app.myProfileImage = image;
}

QLabel *HomeServices::profileBadge()
{
    return app.myProfileBadge;
}

void HomeServices::setProfileBadge(QLabel *badge)
{
    // Stores the pointer without taking ownership of the label.
    app.myProfileBadge = badge;
}

void HomeServices::signInClick()
{
    if (app.refToTab)
        app.refToTab->signInClick();
}

void HomeServices::socialClick()
{
    if (app.refToTab)
        app.refToTab->socialClick();
}

void HomeServices::getFriends(std::function<void()> success, std::function<void()> failure)
{
    // With no controller, neither success nor failure is called.
    if (app.refToTab)
        app.refToTab->getFriends(std::move(success), std::move(failure));
}

void HomeServices::silentSignOut()
{
    if (app.refToTab)
        app.refToTab->silentSignOut();
}

void HomeServices::connectionError()
{
    if (app.refToTab)
        app.refToTab->connectionError();
}

} // namespace vq::app
