/*
 * Takes the app through signing in, relaunching, changing the nickname, loading friends and
 * signing out against the fixture's servers. A test sets what the servers will answer, launches,
 * acts through buttons, alerts or the controller, and reads the outcome from m_app, the alerts and
 * the servers' records. Some tests act from inside a server's handler, which runs in this process,
 * so that a sign-out or a second load falls between a request and its reply. Where something must
 * not happen, the event loop turns for a while before the check.
 */
#include "tests/signin/AccountRoadFixture.h"

#include "app/AlertDispatcher.h"
#include "host/HomeViewController.h"
#include "platform/Alert.h"
#include "platform/AlertPresenter.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLabel>
#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <memory>

using vq::platform::Alert;
using vq::test::AccountRoadFixture;
namespace alertTag = vq::app::alertTag;

namespace {

// Builds records keyed by player ID, each from the ID and a text made of it: 7 gives the key 7 and
// the text p7. No IDs give an empty object.
QJsonObject requestsFrom(const QStringList &playerIds)
{
    QJsonObject records;
    for (const QString &id : playerIds)
        records.insert(id, vq::standin::AccountSessionRequests::friendRecord(id, QStringLiteral("p") + id));
    return records;
}

} // namespace

TEST_F(AccountRoadFixture, FirstSignInChoosesAFreeNicknameAndEndsSignedInOnTheHomeScreen)
{
    // Another player owns ada, so the first choice below has to be refused.
    m_requests.setNickname(QStringLiteral("someone_else"), QStringLiteral("ada"));
    m_requests.setDirectAddress(QString::fromLatin1(playerId), QStringLiteral("203.0.113.7"), 19132);
    // The three records under fri are the ones the badge counts at the end.
    m_requests.setFriends(QString::fromLatin1(playerId),
                          {{"f", requestsFrom({"7"})}, {"fri", requestsFrom({"1", "2", "3"})},
                           {"frs", QJsonObject{}}, {"bl", QJsonObject{}}});
    // Contact 7 is already in the f list and 8 is not, so only 8 may turn up in the g list.
    m_provider.setVisibleContacts(QString::fromLatin1(playerId),
                                  {{"7", "Already Friend", ""}, {"8", "Grace", ""}});
    launch();

    m_app->refToHome->signInButton()->click();
    Alert *choose = waitForAlert(QStringLiteral("Choose Nickname:"));
    ASSERT_TRUE(choose);
    EXPECT_EQ(choose->tag(), alertTag::chooseNickname);
    // Typed one at a time, so that each key is accepted or dropped on its own.
    for (const char *key : {"a", "D", " ", "!"})
        choose->typeText(QString::fromLatin1(key));
    EXPECT_EQ(choose->fieldText(), QStringLiteral("a")) << "capitals, blanks and marks are not entered";
    // A single character is not enough to confirm; with da added the field holds ada and the
    // button opens.
    EXPECT_FALSE(choose->isButtonEnabled(1));
    choose->typeText(QStringLiteral("da"));
    EXPECT_TRUE(choose->isButtonEnabled(1));
    choose->clickButton(1);

    Alert *taken = waitForAlert(QStringLiteral("Error: Nickname not available"));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->tag(), alertTag::chooseNickname) << "the same road continues";
    // The nickname ends up as exactly this text, so the new alert must not start with the refused
    // one in its field.
    taken->typeText(QStringLiteral("ada_l"));
    taken->clickButton(1);

    // Much of what follows is read without further waiting, so signing in has to have filled it
    // before this alert shows.
    ASSERT_TRUE(waitForAlert(QStringLiteral("Friend Requests Waiting!")));
    EXPECT_TRUE(m_app->isSignedIn);
    EXPECT_EQ(m_app->localPlayer_nickname, QStringLiteral("ada_l"));
    EXPECT_EQ(m_requests.nickname(QString::fromLatin1(playerId)), QStringLiteral("ada_l"));
    EXPECT_EQ(m_requests.profile(QString::fromLatin1(playerId)).value("email").toString(),
              QStringLiteral("ada@example.com"));
    EXPECT_EQ(m_app->localPlayer_ip, QStringLiteral("203.0.113.7"));
    EXPECT_EQ(m_app->localPlayer_port, 19132);
    ASSERT_TRUE(m_app->myFriends);
    EXPECT_EQ(m_app->myFriends->list("g").keys(), QStringList{QStringLiteral("8")});

    vq::host::HomeViewController *home = m_app->refToHome;
    // Picture and badge may come later than the alert, so they are waited for.
    ASSERT_TRUE(waitUntil([&] { return !m_app->myProfileImage.isNull() && m_app->myProfileBadge; }));
    EXPECT_EQ(home->signInButton()->text(), QStringLiteral(" ada_l"));
    EXPECT_EQ(m_app->myProfileBadge->text(), QStringLiteral("3"));
    EXPECT_EQ(m_app->myProfileImage.size(), QSize(30, 30));
    ASSERT_TRUE(home->introString());
    // The address set on the server goes in front of the home text that launch() stored.
    EXPECT_TRUE(home->introString()->toPlainText().startsWith(QStringLiteral("IP: 203.0.113.7\tPort: 19132\n\nShare the IP")));
    EXPECT_TRUE(home->introString()->toPlainText().contains(QStringLiteral("Welcome to your server.")));
}

TEST_F(AccountRoadFixture, NextLaunchSignsInSilentlyAndRunsTheWaitingPayloadInstead)
{
    m_requests.setFriends(QString::fromLatin1(playerId),
                          {{"f", QJsonObject{}}, {"fri", requestsFrom({"1"})}, {"frs", QJsonObject{}}, {"bl", QJsonObject{}}});
    launch();
    // Signing in by hand once leaves in the keychain what the next start-up needs.
    ASSERT_TRUE(signInWithNickname(QStringLiteral("ada")));
    ASSERT_TRUE(waitForAlert(QStringLiteral("Friend Requests Waiting!")));

    launch();
    int payloadRuns = 0;
    // launch() builds a new m_app, so a payload set before it would be gone. Start-up is run a
    // second time with the payload waiting.
    m_app->remoteBlock = [&payloadRuns] { ++payloadRuns; };
    m_controller->appStartup();
    ASSERT_TRUE(waitUntil([this] { return m_app->isSignedIn; }));
    EXPECT_EQ(m_app->localPlayer_nickname, QStringLiteral("ada"));
    EXPECT_EQ(payloadRuns, 1);
    // The payload is used up: with the slot empty, a later sign-in cannot run it again.
    EXPECT_FALSE(m_app->remoteBlock);
    // The friend request still waits on the server and raised the alert in the first launch, so
    // the pause gives it time to show if the payload did not take its place.
    QTest::qWait(200);
    EXPECT_FALSE(vq::platform::AlertPresenter::instance().findAlert(QStringLiteral("Friend Requests Waiting!")));
}

TEST_F(AccountRoadFixture, SignInAndOutAreRefusedWhileTheServerRuns)
{
    launch();
    // In this state the click has to end in the refusal, with no sign-in begun behind it.
    m_app->VQState = 3;
    m_app->refToHome->signInButton()->click();
    Alert *refusal = waitForAlert(QStringLiteral("Stop your server first!"));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message(), QStringLiteral("Sorry you can't Login/Logout while your server is running. "
                                                 "Please stop your server and try again."));
    // A sign-in started in spite of the alert would get time to set a user here.
    QTest::qWait(200);
    EXPECT_FALSE(m_controller->signInClient().currentUser());
    EXPECT_FALSE(m_app->isSignedIn);
}

TEST_F(AccountRoadFixture, SignOutFromTheAccountMenuForgetsTheAccountButKeepsTheNickname)
{
    m_requests.setFriends(QString::fromLatin1(playerId),
                          {{"f", QJsonObject{}}, {"fri", requestsFrom({"1"})}, {"frs", QJsonObject{}}, {"bl", QJsonObject{}}});
    launch();
    ASSERT_TRUE(signInWithNickname(QStringLiteral("ada")));
    waitForAlert(QStringLiteral("Friend Requests Waiting!"))->clickButton(0);

    // When signed in, the same click opens the account menu, which has the nickname as its title.
    m_controller->signInClick();
    Alert *menu = waitForAlert(QStringLiteral("ada"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->tag(), alertTag::accountMenu);
    // The number in brackets is the count of received requests, here the single record under fri.
    EXPECT_EQ(menu->buttonTitles(), (QStringList{"Cancel", "Change Nickname", "Manage Friends (1)", "Sign Out"}));
    // Buttons count from Cancel as 0, so 3 is Sign Out.
    menu->clickButton(3);

    ASSERT_TRUE(waitForAlert(QStringLiteral("You signed out!")));
    EXPECT_FALSE(m_app->isSignedIn);
    EXPECT_FALSE(m_app->localPlayer);
    EXPECT_FALSE(m_app->myFriends);
    EXPECT_EQ(m_app->localPlayer_nickname, QStringLiteral("ada"));
    // The server's record and the button's label may lag behind the alert, so both are waited for.
    EXPECT_TRUE(waitUntil([this] { return m_requests.signedOutPlayers().contains(QString::fromLatin1(playerId)); }));
    ASSERT_TRUE(waitUntil([this] { return m_app->refToHome->signInButton()->text() == QStringLiteral(" Sign In"); }));

    launch(); // nothing stored any more: the next start-up stays signed out without a word
    QTest::qWait(500);
    EXPECT_FALSE(m_app->isSignedIn);
    for (Alert *alert : vq::platform::AlertPresenter::instance().visibleAlerts()) {
        if (alert->title() != QStringLiteral("Access to the Vesk Network")) // no VPN in this test
            ADD_FAILURE() << "unexpected alert: " << alert->title().toStdString();
    }
    EXPECT_TRUE(m_app->loader->isHidden());
}

TEST_F(AccountRoadFixture, ATakenNewNicknamePromptsAgainForTheChange)
{
    // The name wanted later belongs to another player, so the server refuses the change.
    m_requests.setNickname(QStringLiteral("someone_else"), QStringLiteral("grace"));
    launch();
    ASSERT_TRUE(signInWithNickname(QStringLiteral("ada")));

    m_controller->showChangeNicknamePrompt();
    Alert *change = waitForAlert(QStringLiteral("Change Nickname:"));
    ASSERT_TRUE(change);
    change->typeText(QStringLiteral("grace"));
    change->clickButton(1);
    Alert *taken = waitForAlert(QStringLiteral("Error: Nickname not available"));
    ASSERT_TRUE(taken);
    // The first choice of a nickname shows an alert with the same title; the tag tells the two
    // roads apart and must survive the refusal.
    EXPECT_EQ(taken->tag(), alertTag::changeNickname);
    taken->typeText(QStringLiteral("ada2"));
    taken->clickButton(1);

    ASSERT_TRUE(waitUntil([this] { return m_app->localPlayer_nickname == QStringLiteral("ada2"); }));
    EXPECT_TRUE(m_app->isSignedIn);
    // The server has to hold the new nickname too, not just the app.
    EXPECT_EQ(m_requests.nickname(QString::fromLatin1(playerId)), QStringLiteral("ada2"));
}

TEST_F(AccountRoadFixture, ANicknameReplyFromBeforeASignOutIsDroppedAfterSigningInAgain)
{
    int nicknameCalls = 0;
    m_accounts.addHandler(QStringLiteral("get_nick"), [&](const vq::standin::AccountService::Call &) {
        // Counted before the branch, because the nested sign-in asks for the nickname again and
        // comes back into this handler; that second call has to fall through to the plain answer.
        if (++nicknameCalls == 1) {
            // While the first reply is under way, the owner signs out and in again.
            m_controller->silentSignOut();
            m_controller->signInClick();
            // Turning the event loop here keeps the first reply back until the second sign-in is
            // complete.
            waitUntil([this] { return m_app->isSignedIn; });
            return vq::standin::Answer::ok(QStringLiteral("stale"));
        }
        return vq::standin::Answer::ok(QStringLiteral("ada"));
    });
    launch();

    m_controller->signInClick();
    // Being signed in is not enough: the count of 2 makes sure that the second sign-in has asked
    // for its own nickname.
    ASSERT_TRUE(waitUntil([&] { return nicknameCalls == 2 && m_app->isSignedIn; }));
    QTest::qWait(300); // the stale reply arrives meanwhile
    // The late reply belongs to the sign-in that was given up; if it were taken, the nickname
    // would now read stale.
    EXPECT_EQ(m_app->localPlayer_nickname, QStringLiteral("ada"));
    EXPECT_TRUE(m_app->isSignedIn);
}

TEST_F(AccountRoadFixture, FriendsRepliesArrivingAfterASignOutAreDropped)
{
    // The two points of a friends load at which the sign-out strikes: while the account service is
    // answering, or when the contacts are asked for.
    enum class SignOutOn { FriendsRequest, ContactsRequest };
    SignOutOn signOutOn = SignOutOn::FriendsRequest;
    const QJsonObject lists{{"f", QJsonObject{}}, {"fri", requestsFrom({"1"})}, {"frs", QJsonObject{}}, {"bl", QJsonObject{}}};
    m_accounts.addHandler(QStringLiteral("get_friends"), [&](const vq::standin::AccountService::Call &) {
        if (signOutOn == SignOutOn::FriendsRequest)
            m_controller->silentSignOut();
        return vq::standin::Answer::ok(QString::fromUtf8(QJsonDocument(lists).toJson(QJsonDocument::Compact)));
    });
    m_provider.setContactsRequestObserver([&] {
        if (signOutOn == SignOutOn::ContactsRequest)
            m_controller->silentSignOut();
    });
    m_requests.setNickname(QString::fromLatin1(playerId), QStringLiteral("ada"));

    for (const SignOutOn on : {SignOutOn::FriendsRequest, SignOutOn::ContactsRequest}) {
        // Both handlers hold this variable by reference, so setting it moves the sign-out for the
        // round that follows.
        signOutOn = on;
        launch();
        // The server's record keeps the sign-outs of earlier rounds, so only a rise above this
        // count shows the one of this round.
        const qsizetype signOutsBefore = m_requests.signedOutPlayers().size();
        m_controller->signInClick();
        ASSERT_TRUE(waitUntil([&] { return m_requests.signedOutPlayers().size() > signOutsBefore; }));
        QTest::qWait(300); // the late reply arrives meanwhile
        EXPECT_FALSE(m_app->isSignedIn) << int(on);
        EXPECT_FALSE(m_app->myFriends) << int(on);
        // The answered lists contain a request, so a late reply that was taken would raise this
        // alert.
        EXPECT_FALSE(vq::platform::AlertPresenter::instance().findAlert(QStringLiteral("Friend Requests Waiting!")));
    }
}

TEST_F(AccountRoadFixture, AFailedNicknameRequestShowsTheFailuresOwnCode)
{
    // change picks the road: a new nickname for a signed-in player, or the first choice during
    // sign-in. The title ends in the JSON error code: text starting with < is an illegal value,
    // while [1] parses but is an array and not the object needed, hence MissingObject.
    struct Case { bool change; vq::standin::Answer answer; QString title; };
    const Case cases[] = {
        {true, vq::standin::Answer::raw("<html>oops</html>", "text/html"),
         QStringLiteral("Error: (SRV NC %1)").arg(QJsonParseError::IllegalValue)},
        {false, vq::standin::Answer::raw("[1]", "application/json"),
         QStringLiteral("Error: (SRV SN %1)").arg(QJsonParseError::MissingObject)},
    };
    for (const Case &c : cases) {
        launch();
        if (c.change) {
            ASSERT_TRUE(signInWithNickname(QStringLiteral("ada")));
            m_controller->showChangeNicknamePrompt();
        } else {
            // The case before has left ada on the server for this player; an empty nickname brings
            // the Choose Nickname prompt back.
            m_requests.setNickname(QString::fromLatin1(playerId), QString());
            m_controller->signInClick();
        }
        Alert *prompt = waitForAlert(c.change ? QStringLiteral("Change Nickname:") : QStringLiteral("Choose Nickname:"));
        ASSERT_TRUE(prompt);
        // Arranged only once the prompt is open, so the steps that lead to it run against the
        // ordinary answers.
        m_accounts.answerNext(QStringLiteral("set_nick"), c.answer);
        prompt->typeText(QStringLiteral("grace"));
        prompt->clickButton(1);
        EXPECT_TRUE(waitForAlert(c.title)) << c.title.toStdString();
        // Holds for the change as well: a player who was signed in no longer is once the change
        // fails in this way.
        EXPECT_FALSE(m_app->isSignedIn);
    }
}

TEST_F(AccountRoadFixture, TheRequestBadgeIsOneAtATimeAndGoesWithASignOut)
{
    const QString owner = QString::fromLatin1(playerId);
    const auto receiving = [](const QStringList &senders) {
        return QJsonObject{{"f", QJsonObject{}}, {"fri", requestsFrom(senders)}, {"frs", QJsonObject{}}, {"bl", QJsonObject{}}};
    };
    m_requests.setFriends(owner, receiving({"1"}));
    launch();
    ASSERT_TRUE(signInWithNickname(QStringLiteral("ada")));
    waitForAlert(QStringLiteral("Friend Requests Waiting!"))->clickButton(0);
    vq::host::HomeViewController *home = m_app->refToHome;
    // Searches the button's children anew at each call, so a second label left behind shows in the
    // count, which the single pointer in m_app could not reveal.
    const auto badges = [&] { return home->signInButton()->findChildren<QLabel *>(QStringLiteral("profileBadge")); };
    ASSERT_TRUE(waitUntil([&] { return badges().size() == 1; }));

    // The count on the server goes from 1 to 2, so a badge from before the update can be told by
    // its text.
    m_requests.setFriends(owner, receiving({"1", "2"}));
    // Counts friends loads by the get_friends requests that have reached the server.
    const auto friendsLoads = [this] {
        return std::count_if(m_accounts.requests().begin(), m_accounts.requests().end(),
                             [](const auto &request) { return request.name == QStringLiteral("get_friends"); });
    };
    const auto loadsBefore = friendsLoads();
    // With no event loop turn between the two calls, two loads are under way together, and each
    // could put up a badge.
    home->updateSignInButton();
    home->updateSignInButton();
    ASSERT_TRUE(waitUntil([&] { return friendsLoads() == loadsBefore + 2; }));
    QTest::qWait(500); // both loads end
    ASSERT_EQ(badges().size(), 1);
    EXPECT_EQ(badges().first()->text(), QStringLiteral("2"));
    // The label on the button and the one m_app points to must be the same, or a sign-out could
    // remove one and leave the other.
    EXPECT_TRUE(m_app->myProfileBadge == badges().first());

    m_controller->signOut();
    ASSERT_TRUE(waitUntil([&] { return home->signInButton()->text() == QStringLiteral(" Sign In"); }));
    EXPECT_TRUE(badges().isEmpty());
    // The pointer has to turn null along with the label.
    EXPECT_FALSE(m_app->myProfileBadge);
}

TEST_F(AccountRoadFixture, OfTwoOverlappingFriendsLoadsTheLaterOneStands)
{
    // The earlier load is held at one of its two requests while a later load runs to its end.
    enum class HoldOn { Nothing, FriendsRequest, ContactsRequest };
    HoldOn holdOn = HoldOn::Nothing;
    const auto receiving = [](const QStringList &senders) {
        return QJsonObject{{"f", QJsonObject{}}, {"fri", requestsFrom(senders)}, {"frs", QJsonObject{}}, {"bl", QJsonObject{}}};
    };
    QJsonObject lists = receiving({});
    const auto runLaterLoad = [&] {
        // Cleared first, or the later load's own request would be held as well and start yet
        // another load from inside it.
        holdOn = HoldOn::Nothing;
        // Only the later load gets a received request, so the final count tells whose lists stood.
        lists = receiving({"1"});
        bool done = false;
        m_controller->getFriends([&done] { done = true; });
        // Runs inside a server handler, so the earlier load's request stays unanswered until the
        // later load is done.
        waitUntil([&done] { return done; });
    };
    m_accounts.addHandler(QStringLiteral("get_friends"), [&](const vq::standin::AccountService::Call &) {
        // Copied before the nested load changes lists, so the earlier load is still answered with
        // the empty ones.
        const QJsonObject answered = lists;
        if (holdOn == HoldOn::FriendsRequest)
            runLaterLoad();
        return vq::standin::Answer::ok(QString::fromUtf8(QJsonDocument(answered).toJson(QJsonDocument::Compact)));
    });
    m_provider.setContactsRequestObserver([&] {
        if (holdOn == HoldOn::ContactsRequest)
            runLaterLoad();
    });
    launch();
    // holdOn is still Nothing here, so the loads that signing in starts go through undisturbed.
    ASSERT_TRUE(signInWithNickname(QStringLiteral("ada")));

    for (const HoldOn on : {HoldOn::FriendsRequest, HoldOn::ContactsRequest}) {
        lists = receiving({});
        holdOn = on;
        bool earlierDone = false;
        m_controller->getFriends([&earlierDone] { earlierDone = true; });
        // An overtaken load must still report its end, or its caller would wait for good.
        ASSERT_TRUE(waitUntil([&] { return earlierDone; })) << int(on);
        ASSERT_TRUE(m_app->myFriends);
        // 1 is the later load's count. 0 would mean that the earlier load, which is answered last,
        // had written its empty lists over it.
        EXPECT_EQ(m_app->myFriends->receivedRequestCount(), 1) << int(on);
    }
}

TEST_F(AccountRoadFixture, AFriendsLoadReportsItsListsBetweenItsTwoTransfers)
{
    // The home screen's badge of a received request comes at the end of the last friends load
    // that signing in starts, so that none of them can overtake the test's own (an overtaken
    // load reports nothing but its end).
    m_requests.setFriends(QString::fromLatin1(playerId),
                          {{"f", QJsonObject{}}, {"fri", requestsFrom({"1"})}, {"frs", QJsonObject{}}, {"bl", QJsonObject{}}});
    launch();
    ASSERT_TRUE(signInWithNickname(QStringLiteral("ada")));
    ASSERT_TRUE(waitUntil([this] { return !m_app->myProfileBadge.isNull(); }));
    // Shared with the callbacks, so the list still exists if the wait below times out and a
    // callback comes after the test body has ended.
    const auto steps = std::make_shared<QStringList>();
    // The first callback marks the end of the whole load and the last one the arrival of the
    // lists; the middle one is left empty.
    m_controller->getFriends([steps] { steps->append("loaded"); }, {},
                             [steps] { steps->append("lists loaded"); });
    ASSERT_TRUE(waitUntil([&] { return steps->contains("loaded"); }));
    // The exact list also shows that neither callback runs twice.
    EXPECT_EQ(*steps, (QStringList{"lists loaded", "loaded"}));
}
