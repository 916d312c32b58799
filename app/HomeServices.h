#pragma once

#include "host/HomeHost.h"

namespace vq::app {

class AppDelegate;

// The home screen's view of the shared state and the central controller. The bar buttons and
// the friends load do nothing while there is no central controller.
class HomeServices : public host::HomeHost
{
public:
    explicit HomeServices(AppDelegate &app);

    bool appStarted() override;
    QString homeTitle() override;
    QString homeString() override;
    QJsonArray optionsTextArray() override;
    QJsonArray cmdsTextArray() override;
    const platform::SignInUser *localPlayer() override;
    bool isSignedIn() override;
    QString nickname() override;
    QString directIp() override;
    int directPort() override;
    int receivedFriendRequests() override;
    QPixmap profileImage() override;
    void setProfileImage(const QPixmap &image) override;
    QLabel *profileBadge() override;
    void setProfileBadge(QLabel *badge) override;
    void signInClick() override;
    void socialClick() override;
    void getFriends(std::function<void()> success, std::function<void()> failure) override;
    void silentSignOut() override;
    void connectionError() override;

private:
    AppDelegate &app;
};

} // namespace vq::app
