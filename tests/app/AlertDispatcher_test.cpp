/*
 * Checks how AlertDispatcher turns an answered alert into calls on AlertRoutes. The same tag
 * number has two meanings: if the alert is the one currentNetworkAlert returns, the tag is a
 * network alert type, otherwise it selects an ordinary alert whose button then matters.
 * RecordingRoutes stands in for the application and logs each action as text, so a click can be
 * compared with a list of strings. A network alert must also lose its tag once answered, including
 * one that the action itself has just put up.
 */
#include "app/AlertDispatcher.h"
#include "app/NetworkAlerts.h"
#include "platform/Alert.h"
#include "platform/AlertPresenter.h"

#include <QLineEdit>
#include <QStringList>
#include <gtest/gtest.h>

using namespace vq::app;
using vq::platform::Alert;

namespace {

// Writes down each route taken; showing a network alert replaces the current one.
class RecordingRoutes : public AlertRoutes
{
public:
    // The dispatcher can tell a network alert only by comparing with this pointer, so a test
    // chooses the meaning of a tag by setting current.
    Alert *currentNetworkAlert() const override { return current; }
    void checkForUpdates() override { taken << QStringLiteral("checkForUpdates"); }
    void installVPN() override { taken << QStringLiteral("installVPN"); }
    void showVPNAlert(int type, const QString &text) override
    {
        taken << QStringLiteral("showVPNAlert %1 %2").arg(type).arg(text);
        // The swap happens inside the call, so the dispatcher finds a different current alert
        // after the action than before it. With no replacement set, current stays as it was.
        if (replacement)
            current = replacement;
    }
    void openTwitterPage() override { taken << QStringLiteral("openTwitterPage"); }
    void openFacebookPage() override { taken << QStringLiteral("openFacebookPage"); }
    void openSupportMail() override { taken << QStringLiteral("openSupportMail"); }
    void showChangeNicknamePrompt() override { taken << QStringLiteral("showChangeNicknamePrompt"); }
    void showManageFriends() override { taken << QStringLiteral("showManageFriends"); }
    void signOut() override { taken << QStringLiteral("signOut"); }
    void setNick(const QString &nickname, int tag) override
    {
        taken << QStringLiteral("setNick %1 %2").arg(nickname).arg(tag);
    }
    void showFriendRequests() override { taken << QStringLiteral("showFriendRequests"); }
    void stopConfirmed() override { taken << QStringLiteral("stopConfirmed"); }
    void endApp(int status) override { taken << QStringLiteral("endApp %1").arg(status); }

    Alert *current = nullptr;
    Alert *replacement = nullptr;
    QStringList taken;
};

// One row of the routing table: the click to make and the calls it must log. An empty expected
// list means that the click takes no route.
struct Route
{
    bool networkAlert;
    int tag;
    int button;
    QStringList expected;
};

class AlertDispatcherTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (Alert *alert : vq::platform::AlertPresenter::instance().visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
    }

    // The text field is filled on alerts of any tag, though only the nickname rows use it: tag 2
    // with button 1 must log "setNick steve_1 2".
    Alert *makeAlert(int tag)
    {
        auto *alert = new Alert(QStringLiteral("Alert"), QString(), nullptr, QStringLiteral("Cancel"),
                                {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        alert->setTag(tag);
        alert->addTextField()->setText(QStringLiteral("steve_1"));
        return alert;
    }

    RecordingRoutes routes;
    // Built from routes, so it has to be declared after it.
    AlertDispatcher dispatcher{routes};
};

} // namespace

TEST_F(AlertDispatcherTest, RoutesEveryTagAndButtonOfTheTable)
{
    // Tag 5 shows the double meaning: as a network alert it logs "showVPNAlert 3 Waiting for
    // internet..." even for button 0, while as an ordinary alert it logs "stopConfirmed" for
    // button 1 and nothing for button 0.
    const Route table[] = {
        // Network alerts act on their type, whatever the button.
        {true, 2, 0, {"checkForUpdates"}},
        {true, 4, 0, {"installVPN"}},
        {true, 5, 0, {"showVPNAlert 3 Waiting for internet..."}},
        {true, 6, 0, {}},
        {true, 1, 0, {}},
        {true, 0, 0, {}},
        // Contact alert.
        {false, 0, 0, {}},
        {false, 0, 1, {"openTwitterPage"}},
        {false, 0, 2, {"openFacebookPage"}},
        {false, 0, 3, {"openSupportMail"}},
        // Account menu.
        {false, 1, 0, {}},
        {false, 1, 1, {"showChangeNicknamePrompt"}},
        {false, 1, 2, {"showManageFriends"}},
        {false, 1, 3, {"signOut"}},
        // Nickname prompts.
        {false, 2, 0, {}},
        {false, 2, 1, {"setNick steve_1 2"}},
        {false, 3, 0, {}},
        {false, 3, 1, {"setNick steve_1 3"}},
        // Friend requests.
        {false, 4, 0, {}},
        {false, 4, 1, {"showFriendRequests"}},
        // Stop server?
        {false, 5, 0, {}},
        {false, 5, 1, {"stopConfirmed"}},
        // "Signed Out!" and "Corrupt Core" end the app on any button.
        {false, 6, 0, {"endApp 0"}},
        {false, 6, 1, {"endApp 0"}},
        {false, 7, 0, {"endApp 0"}},
        // Outside the table.
        {false, 8, 1, {}},
        {false, -1, 0, {}},
    };
    for (const Route &route : table) {
        // The fixture's routes serve the whole table, so calls of the previous row must be dropped
        // first.
        routes.taken.clear();
        Alert *alert = makeAlert(route.tag);
        // Null makes the alert an ordinary one, as no clicked alert can match it.
        routes.current = route.networkAlert ? alert : nullptr;
        dispatcher.alertViewClickedButtonAtIndex(*alert, route.button);
        EXPECT_EQ(routes.taken, route.expected)
            << (route.networkAlert ? "network " : "") << "tag " << route.tag << " button "
            << route.button;
        if (route.networkAlert) {
            // Zero is the idle value: the table's network row with tag 0 takes no route, so a
            // repeated answer would do nothing.
            EXPECT_EQ(alert->tag(), 0) << "a network alert's tag is cleared once answered";
        }
        alert->dismissWithClickedButtonIndex(0, false);
    }
}

TEST_F(AlertDispatcherTest, TagSixEndsTheAppOnlyWhenItIsNotTheNetworkAlert)
{
    Alert *signInRequired = makeAlert(networkAlert::signInRequired);
    Alert *signedOut = makeAlert(alertTag::signedOut);
    // Only signInRequired is current, so signedOut is read as an ordinary alert although the other
    // is still set.
    routes.current = signInRequired;
    dispatcher.alertViewClickedButtonAtIndex(*signInRequired, 0);
    // Checked between the two clicks, so that the single "endApp 0" below can only come from
    // signedOut.
    EXPECT_TRUE(routes.taken.isEmpty());
    dispatcher.alertViewClickedButtonAtIndex(*signedOut, 0);
    EXPECT_EQ(routes.taken, QStringList{QStringLiteral("endApp 0")});
}

TEST_F(AlertDispatcherTest, NetworkAlertShownByTheActionAlsoLosesItsTag)
{
    Alert *unreachable = makeAlert(networkAlert::unreachable);
    Alert *next = makeAlert(networkAlert::progress);
    routes.current = unreachable;
    // The fake makes this alert current only within showVPNAlert, so the answer to unreachable has
    // to take that route for next to come into play.
    routes.replacement = next;
    dispatcher.alertViewClickedButtonAtIndex(*unreachable, 0);
    EXPECT_EQ(unreachable->tag(), 0);
    // Both checks are needed: clearing only the clicked alert, or only the one current after the
    // action, would leave the other with its tag.
    EXPECT_EQ(next->tag(), 0);
}
