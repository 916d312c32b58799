#pragma once

#include "online/FriendsHost.h"
#include "online/HostedFriendsHost.h"
#include "store/ApiReply.h"

#include <chrono>

namespace vq::app {

class AppDelegate;

// The friends screens' view of the shared state, the central controller and the configuration
// editor. Requests and loads do nothing while there is no central controller.
class FriendsServices : public online::FriendsHost, public online::HostedFriendsHost
{
public:
    explicit FriendsServices(AppDelegate &app);

    QString signedInUserId() override;
    QString profileName() override;
    QString profileEmail() override;
    QJsonObject friendsData() override;
    void getFriends(std::function<void()> success, std::function<void()> failure,
                    std::function<void()> listsLoaded) override;
    void sendServerRequest(const QString &name, store::AccountApiClient::Parameters parameters,
                           store::AccountApiClient::Completion completion) override;
    QString peopleServiceHost() override;
    QString accessToken() override;
    void inviteByEmail(const online::FriendRecord &contact) override;
    void showAlert(const QString &title, const QString &message) override;
    void connectionError() override;
    void showLoader(platform::Screen *over) override;
    void hideLoader() override;
    store::ServerConfigurationPtr editingConfig() override;
    bool editingPrivateServer() override;
    void updateFriendsCell() override;

    // How long an e-mail invitation waits for the account service, which never answers some.
    void setInvitationTimeout(std::chrono::milliseconds timeout) { m_invitationTimeout = timeout; }

private:
    AppDelegate &app;
    std::chrono::milliseconds m_invitationTimeout = store::unansweredRequestTimeout;
};

} // namespace vq::app
