#pragma once

#include <QString>

namespace vq::platform {
class Alert;
}

namespace vq::app {

// Alert tags of the central controller's own alerts (network alerts carry their type instead).
namespace alertTag {
inline constexpr int contact = 0;
inline constexpr int accountMenu = 1;
inline constexpr int chooseNickname = 2;
inline constexpr int changeNickname = 3;
inline constexpr int friendRequests = 4;
inline constexpr int stopServer = 5;
inline constexpr int signedOut = 6;
inline constexpr int corruptCore = 7;
} // namespace alertTag

// What the answers to the central controller's alerts lead to. The central controller
// implements it; each action belongs to the subsystem named beside it.
class AlertRoutes
{
public:
    virtual ~AlertRoutes() = default;

    // The network alert held at the moment, or nullptr.
    virtual platform::Alert *currentNetworkAlert() const = 0;

    virtual void checkForUpdates() = 0;                              // core-files update
    virtual void installVPN() = 0;                                   // network connection
    virtual void showVPNAlert(int type, const QString &text) = 0;    // network connection
    virtual void openTwitterPage() = 0;                              // contact alert
    virtual void openFacebookPage() = 0;
    virtual void openSupportMail() = 0;
    virtual void showChangeNicknamePrompt() = 0;                     // account session
    virtual void showManageFriends() = 0;
    virtual void signOut() = 0;
    virtual void setNick(const QString &nickname, int promptTag) = 0;
    virtual void showFriendRequests() = 0;                           // friends screen
    virtual void stopConfirmed() = 0;                                // server state
    virtual void endApp(int exitStatus) = 0;
};

// The one answer to every alert whose delegate is the central controller: the current network
// alert by its type, every other alert by its tag and the button pressed.
class AlertDispatcher
{
public:
    explicit AlertDispatcher(AlertRoutes &routes);

    void alertViewClickedButtonAtIndex(platform::Alert &alert, int buttonIndex);

private:
    void answerNetworkAlert(platform::Alert &alert);
    void answerTaggedAlert(const platform::Alert &alert, int buttonIndex);

    AlertRoutes &m_routes;
};

} // namespace vq::app
