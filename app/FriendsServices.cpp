/*
 * Answers the friends screens' questions from the shared AppDelegate and forwards their actions.
 * Profile, lists and the configuration being edited are read from it at the time of the call, so
 * nothing here goes stale after a sign-in or reload. Loads, requests, alerts and the loader go to
 * app.refToTab, and editor queries go through app.refToSettings; both pointers are tested before
 * use because either may be null.
 */
#include "app/FriendsServices.h"

#include "app/AppDelegate.h"
#include "app/tabViewController.h"
#include "config/ConfigurationEditor.h"
#include "config/SettingsViewController.h"
#include "online/EmailInvitation.h"
#include "platform/SignInClient.h"

namespace vq::app {

// Keeps a reference, so the AppDelegate must outlive this object.
FriendsServices::FriendsServices(AppDelegate &appDelegate) : app(appDelegate) {}

QString FriendsServices::signedInUserId()
{
    return app.localPlayer ? app.localPlayer->userId : QString();
}

QString FriendsServices::profileName()
{
    return app.localPlayer ? app.localPlayer->name : QString();
}

QString FriendsServices::profileEmail()
{
    return app.localPlayer ? app.localPlayer->email : QString();
}

QJsonObject FriendsServices::friendsData()
{
    // Before the lists are loaded this is an empty object, which looks the same as an account with
    // empty lists.
    return app.myFriends ? app.myFriends->json() : QJsonObject();
}

void FriendsServices::getFriends(std::function<void()> success, std::function<void()> failure,
                                 std::function<void()> listsLoaded)
{
    // Without a central controller none of the three callbacks runs, so a caller must not count on
    // one of them to finish its work.
    if (app.refToTab)
        app.refToTab->getFriends(std::move(success), std::move(failure), std::move(listsLoaded));
}

void FriendsServices::sendServerRequest(const QString &name, store::AccountApiClient::Parameters parameters,
                                        store::AccountApiClient::Completion completion)
{
    // The completion is dropped as well when there is no controller.
    if (app.refToTab)
        app.refToTab->sendServerRequest(name, std::move(parameters), std::move(completion));
}

QString FriendsServices::peopleServiceHost()
{
    return app.refToTab ? app.refToTab->makerSettings().peopleServiceHost() : QString();
}

QString FriendsServices::accessToken()
{
    return app.refToTab ? app.refToTab->signInClient().accessToken() : QString();
}

void FriendsServices::inviteByEmail(const online::FriendRecord &contact)
{
    // Passes this object as the invitation's host, so its calls come back through the methods
    // here.
    online::EmailInvitation::start(*this, contact, &app, m_invitationTimeout);
}

void FriendsServices::showAlert(const QString &title, const QString &message)
{
    if (app.refToTab)
        app.refToTab->showAlert(title, message);
}

void FriendsServices::connectionError()
{
    if (app.refToTab)
        app.refToTab->connectionError();
}

void FriendsServices::showLoader(platform::Screen *over)
{
    if (app.refToTab)
        app.refToTab->showLoader(over);
}

void FriendsServices::hideLoader()
{
    if (app.refToTab)
        app.refToTab->hideLoader();
}

store::ServerConfigurationPtr FriendsServices::editingConfig()
{
    return app.editingConfig;
}

bool FriendsServices::editingPrivateServer()
{
    // The settings screen may be absent, or present without an editor; both cases answer false.
    const config::ConfigurationEditor *editor = app.refToSettings ? app.refToSettings->editor() : nullptr;
    return editor && editor->editsPrivateServer();
}

void FriendsServices::updateFriendsCell()
{
    if (config::ConfigurationEditor *editor = app.refToSettings ? app.refToSettings->editor() : nullptr)
        editor->updateFriendsCell();
}

} // namespace vq::app
