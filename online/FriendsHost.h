#pragma once

#include "online/FriendRecords.h"
#include "store/AccountApiClient.h"

#include <QJsonObject>
#include <QString>

#include <functional>

namespace vq::platform {
class Screen;
}

namespace vq::online {

// What the friends screens need from the central controller and the shared state. The central
// controller implements it; every call comes on the main thread.
class FriendsHost
{
public:
    virtual ~FriendsHost() = default;

    // The signed-in account; empty texts while nobody is signed in.
    virtual QString signedInUserId() = 0;
    virtual QString profileName() = 0;
    virtual QString profileEmail() = 0;
    // The last friends load: "f", "fri", "frs", "bl" and "g", each a player id → FriendRecord.
    virtual QJsonObject friendsData() = 0;
    // Reloads the friends data in two transfers, the friends lists and then the contacts;
    // `listsLoaded` runs between them. The handlers run on the main thread.
    virtual void getFriends(std::function<void()> success, std::function<void()> failure,
                            std::function<void()> listsLoaded) = 0;
    virtual void sendServerRequest(const QString &name, store::AccountApiClient::Parameters parameters,
                                   store::AccountApiClient::Completion completion) = 0;

    // The people service of the sign-in provider and the sign-in's current access token.
    virtual QString peopleServiceHost() = 0;
    virtual QString accessToken() = 0;
    // Invites a provider contact by e-mail; the invitation outlives the screen that asked for it.
    virtual void inviteByEmail(const FriendRecord &contact) = 0;

    virtual void showAlert(const QString &title, const QString &message) = 0;
    virtual void connectionError() = 0;
    virtual void showLoader(platform::Screen *over) = 0;
    virtual void hideLoader() = 0;
};

} // namespace vq::online
