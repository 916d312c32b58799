#include "tests/signin/AccountRoadFixture.h"

#include "online/EmailInvitation.h"
#include "online/ManageFriendsViewController.h"
#include "platform/Alert.h"
#include "platform/AlertPresenter.h"
#include "standin/account-service/FriendsModel.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>

using vq::online::EmailInvitation;
using vq::online::ManageFriendsViewController;
using vq::platform::Alert;
using vq::test::AccountRoadFixture;

namespace {

// Adds a friends model on top of the account fixture's services, with the signed-in owner known as
// ada_l and a second account, p2, known as bob.
class FriendsRoad : public AccountRoadFixture
{
protected:
    FriendsRoad()
    {
        m_requests.setNickname(owner, QStringLiteral("ada_l"));
        m_requests.setNickname(QStringLiteral("p2"), QStringLiteral("bob"));
        m_friends.setOutbox(m_outbox.path());
    }

    // Waits for the tab and for a friendRow widget inside the table, so that a row is really there
    // to tap. A tab showing only its "none" row would time out here. The check is an EXPECT, so
    // after a failed wait the pointer may be null and callers have to test it.
    ManageFriendsViewController *waitForFriendsScreen(ManageFriendsViewController::Tab tab)
    {
        EXPECT_TRUE(waitUntil([&] {
            return m_app->refToManageFriends && m_app->refToManageFriends->currentTab() == tab
                && m_app->refToManageFriends->table()->rowCount() > 0
                && m_app->refToManageFriends->table()->widget()->findChild<QWidget *>(QStringLiteral("friendRow"));
        }));
        return m_app->refToManageFriends;
    }

    // Signs in with Grace, a provider contact without the app, and opens the Friends tab.
    ManageFriendsViewController *signInWithContactGrace(const QStringList &addresses)
    {
        // The id "8" ties the contact to its addresses in the next call; both must be in place
        // before launch().
        m_provider.setVisibleContacts(owner, {{"8", "Grace", ""}});
        m_provider.setEmailAddresses(QStringLiteral("8"), addresses);
        launch();
        if (!signInWithNickname(QStringLiteral("ada_l")))
            return nullptr;
        m_controller->showManageFriends();
        return waitForFriendsScreen(ManageFriendsViewController::Tab::Friends);
    }

    // Invites the first provider contact; true when "Request Sent" tells Grace was mailed.
    bool inviteFirstContact(ManageFriendsViewController *screen)
    {
        // On the Friends tab the provider contacts are in section 2.
        screen->tableViewWillSelectRow(2, 0);
        Alert *invite = waitForAlert(QStringLiteral("Invite Google+ user"));
        if (!invite)
            return false;
        invite->clickButton(1);
        Alert *sent = waitForAlert(QStringLiteral("Request Sent"));
        // A missing alert gives false rather than a null dereference, because the pointer is
        // tested first.
        return sent
            && sent->message() == QStringLiteral("'Grace' does not currently have Vesk Varnoquill installed so was "
                                                 "sent an email to download it and join you!");
    }

    const QString owner = QString::fromLatin1(playerId);
    // Built from the fixture base's m_accounts and m_requests, which exist before any member here.
    vq::standin::FriendsModel m_friends{m_accounts, m_requests};
    QTemporaryDir m_outbox;
};

} // namespace

TEST_F(FriendsRoad, AcceptingAWaitingRequestMakesFriendsOnBothSides)
{
    // Sent before launch(), so the request is already waiting when the owner signs in and is
    // announced by the sign-in itself.
    ASSERT_EQ(m_friends.sendRequest(QStringLiteral("p2"), owner), QStringLiteral("ok"));
    launch();
    m_controller->signInClick();
    Alert *waiting = waitForAlert(QStringLiteral("Friend Requests Waiting!"));
    ASSERT_TRUE(waiting);
    waiting->clickButton(1);

    ManageFriendsViewController *screen = waitForFriendsScreen(ManageFriendsViewController::Tab::Requests);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->requestsBadge());
    EXPECT_EQ(screen->requestsBadge()->text(), QStringLiteral("1"));
    // On the Requests tab the first waiting request is section 1, row 0.
    screen->tableViewWillSelectRow(1, 0);
    Alert *request = waitForAlert(QStringLiteral("Friend Request"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->message(), QStringLiteral("bob (bob) has a pending friend request."));
    request->clickButton(0);

    // Accepting ends in three places in turn: the account service, the app's reloaded list, and
    // the badge on the screen. Each is awaited separately, so a failure shows how far it got.
    ASSERT_TRUE(waitUntil([&] { return m_friends.areFriends(owner, QStringLiteral("p2")); }));
    EXPECT_TRUE(m_friends.areFriends(QStringLiteral("p2"), owner));
    ASSERT_TRUE(waitUntil([&] { return m_app->myFriends && m_app->myFriends->list("f").contains("p2"); }));
    EXPECT_TRUE(waitUntil([&] { return screen && !screen->requestsBadge(); })) << "the reload removes the badge";
}

TEST_F(FriendsRoad, AContactWithoutTheAppIsInvitedByEmailIntoTheOutbox)
{
    ManageFriendsViewController *screen = signInWithContactGrace({"grace@one.example", "grace@two.example"});
    ASSERT_TRUE(screen);
    ASSERT_TRUE(inviteFirstContact(screen));

    // The outbox is new for each test, so the first mail is 1.eml.
    QFile mail(QDir(m_outbox.path()).filePath(QStringLiteral("1.eml")));
    ASSERT_TRUE(mail.open(QIODevice::ReadOnly));
    const QString message = QString::fromUtf8(mail.readAll());
    EXPECT_TRUE(message.startsWith(QStringLiteral("From: \"Ada Lovelace\" <ada@example.com>\r\n")));
    // One mail goes to all of the contact's addresses, joined by a comma in a single To line.
    EXPECT_TRUE(message.contains(QStringLiteral("\r\nTo: Grace <grace@one.example>,Grace <grace@two.example>\r\n")));
}

TEST_F(FriendsRoad, AnInvitationUnderWayWhenTheOwnerTapsBackStillReportsItsOutcome)
{
    // A QPointer turns null when the screen is deleted, which the handler below waits for.
    QPointer<ManageFriendsViewController> screen = signInWithContactGrace({"grace@one.example"});
    ASSERT_TRUE(screen);
    // Takes the place of the normal mail answer. It runs while the invitation is under way, so the
    // screen is already gone when the success answer goes back.
    m_accounts.addHandler(QStringLiteral("sendmail_VQ"), [&](const vq::standin::AccountService::Call &) {
        screen->backClick(); // while the mail is being sent
        waitUntil([&] { return !screen; });
        return vq::standin::Answer::ok(QString());
    });
    // The helper uses the screen only for its first tap, so it can go on to await "Request Sent"
    // after the screen is deleted. The alert must therefore not depend on the screen.
    EXPECT_TRUE(inviteFirstContact(screen));
    EXPECT_FALSE(m_app->refToManageFriends);
}

TEST_F(FriendsRoad, AnInvitationTheAccountServiceLeavesUnansweredReportsItWasNotSentAndGoes)
{
    ManageFriendsViewController *screen = signInWithContactGrace({"grace@one.example"});
    ASSERT_TRUE(screen);
    // Cut to 50 ms so the test does not sit through the normal timeout, and set before the tap
    // that starts the invitation.
    m_app->friendsServices.setInvitationTimeout(std::chrono::milliseconds(50));
    m_accounts.answerNext(QStringLiteral("sendmail_VQ"), vq::standin::Answer::nok());
    screen->tableViewWillSelectRow(2, 0);
    Alert *invite = waitForAlert(QStringLiteral("Invite Google+ user"));
    ASSERT_TRUE(invite);
    invite->clickButton(1);

    Alert *error = waitForAlert(QStringLiteral("Error"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), QStringLiteral("Sorry, invite could not be sent at this time.  Please try again later."));
    // The invitation lives below the app delegate in the object tree, not below the screen, and
    // must remove itself once it has reported.
    EXPECT_TRUE(waitUntil([&] { return m_app->findChildren<EmailInvitation *>().isEmpty(); }));
}

TEST_F(FriendsRoad, AddingByNicknameSendsARequestTheOtherAccountSees)
{
    launch();
    ASSERT_TRUE(signInWithNickname(QStringLiteral("ada_l")));
    m_controller->showFriendRequests();
    ManageFriendsViewController *screen = nullptr;
    // There are no requests yet, so this waits for the "noneRow" label; waitForFriendsScreen would
    // wait in vain for a friendRow.
    ASSERT_TRUE(waitUntil([&] {
        screen = m_app->refToManageFriends;
        return screen && screen->currentTab() == ManageFriendsViewController::Tab::Requests
            && screen->table()->widget()->findChild<QLabel *>(QStringLiteral("noneRow"));
    }));
    screen->addClick();
    Alert *add = waitForAlert(QStringLiteral("Add Friend"));
    ASSERT_TRUE(add);
    add->typeText(QStringLiteral("bob"));
    add->clickButton(1);
    Alert *sent = waitForAlert(QStringLiteral("Request Sent"));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->message(), QStringLiteral("A friend request has been sent to 'bob'."));
    // Checked without waiting: the alert appears only after the service has taken the request.
    EXPECT_TRUE(m_friends.hasRequest(owner, QStringLiteral("p2")));
    EXPECT_TRUE(waitUntil([&] { return m_app->myFriends && m_app->myFriends->list("frs").contains("p2"); }))
        << "the Requests tab reloads";
}
