// The friends screen, opened from the account menu and the friend-request prompts.
#include "app/tabViewController.h"

#include "online/ManageFriendsViewController.h"

namespace vq::app {

void tabViewController::showManageFriends()
{
    presentManageFriends([](online::ManageFriendsViewController &screen) { screen.friendsClick(true); });
}

void tabViewController::showFriendRequests()
{
    presentManageFriends([](online::ManageFriendsViewController &screen) { screen.requestsClick(true); });
}

// An open friends screen, found through refToManageFriends, gets the tab at once, so no second
// screen is created over it. Otherwise a new screen is created from the storyboard and showTab
// waits for the callback given to presentScreen.
void tabViewController::presentManageFriends(std::function<void(online::ManageFriendsViewController &)> showTab)
{
    if (app.refToManageFriends) {
        showTab(*app.refToManageFriends);
        return;
    }
    std::unique_ptr<platform::Screen> screen = app.mainStoryboard.create(QStringLiteral("ManageFriendsViewController"));
    if (!screen)
        return;
    app.pushedView = true;
    // The callback holds a QPointer and reads refToManageFriends again, because the controller or
    // the screen may be gone by the time it runs.
    presentScreen(std::move(screen), false, [self = QPointer(this), showTab = std::move(showTab)] {
        if (self && self->app.refToManageFriends)
            showTab(*self->app.refToManageFriends);
    });
}

} // namespace vq::app
