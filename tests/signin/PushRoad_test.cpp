#include "tests/signin/AccountRoadFixture.h"

#include "online/ManageFriendsViewController.h"
#include "platform/Alert.h"
#include "platform/AlertPresenter.h"
#include "platform/PushServiceClient.h"
#include "standin/account-service/FriendsModel.h"
#include "standin/push-service/PushService.h"
#include "standin/tls/TestCertificates.h"

#include <QSettings>
#include <QSslKey>
#include <QTemporaryDir>

using vq::online::ManageFriendsViewController;
using vq::platform::Alert;
using vq::test::AccountRoadFixture;

namespace {

// The sign-in road with the push service: the stand-in account service pushes friend events to
// the owner's device token through the stand-in push service, and the app's push client listens.
class PushRoad : public AccountRoadFixture
{
protected:
    // Sets up trust, the listening service, the nicknames and the hook that creates the client.
    // The client itself is not made until launch() runs the hook.
    PushRoad()
    {
        const auto certificates = vq::standin::TestCertificates::generate();
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        // The certificates are newly generated, so their CA has to be in the default configuration
        // before a client is built from it; without that the TLS handshake would fail.
        trusting.addCaCertificates(QSslCertificate::fromData(certificates.caCertificate));
        QSslConfiguration::setDefaultConfiguration(trusting);
        const quint16 port = m_push.listenTls(QSslCertificate(certificates.serverCertificate),
                                              QSslKey(certificates.serverKey, QSsl::Ec));
        EXPECT_NE(port, 0);
        m_pushHost = QStringLiteral("127.0.0.1:%1").arg(port);
        m_requests.setNickname(owner, QStringLiteral("ada_l"));
        m_requests.setNickname(QStringLiteral("p2"), QStringLiteral("bob"));
        m_friends.setPushSink([this](const QString &token, const QJsonObject &payload) { m_push.push(token, payload); });
        // Runs at each launch and builds a new client. Successive clients share the same push.ini,
        // which is how a relaunched app is still the same device to the push service.
        m_beforeStartup = [this](vq::app::AppDelegate &app) {
            m_client = std::make_unique<vq::platform::PushServiceClient>(
                m_pushHost, QSslConfiguration::defaultConfiguration(),
                std::make_unique<QSettings>(m_pushSettings.filePath("push.ini"), QSettings::IniFormat));
            app.attachRemoteNotifications(*m_client);
        };
    }
    // The app is attached to the client by reference, so it has to be closed before the client
    // goes. Both must happen here, while the derived members still exist; the base class is
    // destroyed only after them.
    ~PushRoad() override
    {
        closeApp();
        m_client.reset();
    }

    const QString owner = QString::fromLatin1(playerId);
    vq::standin::FriendsModel m_friends{m_accounts, m_requests};
    vq::standin::PushService m_push{QStringLiteral("provider-key")};
    QString m_pushHost;
    QTemporaryDir m_pushSettings;
    std::unique_ptr<vq::platform::PushServiceClient> m_client;
};

} // namespace

TEST_F(PushRoad, ARequestPushedWhileSignedInOpensTheRequestsTabAndAcceptingMakesFriends)
{
    launch();
    ASSERT_TRUE(signInWithNickname(QStringLiteral("ada_l")));
    // A request sent before this point would have no token to be pushed to.
    ASSERT_TRUE(waitUntil([&] { return !m_friends.token(owner).isEmpty(); })) << "the token reached the account";
    EXPECT_EQ(m_friends.token(owner), m_controller->localPushToken);
    EXPECT_EQ(m_controller->localPushToken.size(), 64);

    ASSERT_EQ(m_friends.sendRequest(QStringLiteral("p2"), owner), QStringLiteral("ok"));
    Alert *pushed = waitForAlert(QStringLiteral("Friend Request!"));
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->message(), QStringLiteral("bob sent you a friend request."));
    pushed->clickButton(1);
    // Button 1 of the pushed alert opens the Requests tab; the badge shows that the new request
    // has been loaded, so its row can be tapped.
    ASSERT_TRUE(waitUntil([&] {
        return m_app->refToManageFriends && m_app->refToManageFriends->currentTab() == ManageFriendsViewController::Tab::Requests
            && m_app->refToManageFriends->requestsBadge();
    }));
    m_app->refToManageFriends->tableViewWillSelectRow(1, 0);
    Alert *request = waitForAlert(QStringLiteral("Friend Request"));
    ASSERT_TRUE(request);
    request->clickButton(0);
    ASSERT_TRUE(waitUntil([&] { return m_friends.areFriends(owner, QStringLiteral("p2")); }));
    EXPECT_TRUE(m_friends.areFriends(QStringLiteral("p2"), owner));

    // For a direct message the alert takes its title and text from the message itself.
    m_friends.sendDirectMessage(QStringLiteral("p2"), owner, QStringLiteral("Hello"), QStringLiteral("Join me"));
    Alert *direct = waitForAlert(QStringLiteral("Hello"));
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->message(), QStringLiteral("Join me"));
}

TEST_F(PushRoad, PayloadsHeldWhileTheAppWasClosedAreAllShownOnlyAfterSignInInTheirOrder)
{
    launch();
    ASSERT_TRUE(signInWithNickname(QStringLiteral("ada_l")));
    ASSERT_TRUE(waitUntil([&] { return !m_friends.token(owner).isEmpty(); }));
    const QString token = m_friends.token(owner);
    // The app goes first, then the client it uses, and then the test waits until the service has
    // noticed the lost connection. Sending earlier could deliver the payloads to the old
    // connection instead of holding them.
    closeApp();
    m_client.reset();
    ASSERT_TRUE(waitUntil([&] { return !m_push.isConnected(token); }));

    ASSERT_EQ(m_friends.sendRequest(QStringLiteral("p2"), owner), QStringLiteral("ok"));
    m_friends.sendDirectMessage(QStringLiteral("p2"), owner, QStringLiteral("Hello"), QStringLiteral("Join me"));
    EXPECT_EQ(m_push.waiting(token).size(), 2);
    int launchPayloads = 0;
    // Wraps the existing hook. The capture copies the old function before the assignment replaces
    // it, and attach(app) has to run first because it creates the m_client that is connected to.
    // Connecting inside the hook means no payload is missed by the counter.
    m_beforeStartup = [this, &launchPayloads, attach = m_beforeStartup](vq::app::AppDelegate &app) {
        attach(app);
        QObject::connect(m_client.get(), &vq::platform::RemoteNotifications::launchedWithRemoteNotification,
                         [&launchPayloads] { ++launchPayloads; });
    };
    launch();
    // Both payloads must have arrived before the missing alerts below mean anything.
    ASSERT_TRUE(waitUntil([&] { return launchPayloads == 2; })) << "the held payloads are launch payloads";
    // While this is set, launch payloads are kept back rather than shown.
    EXPECT_TRUE(m_app->remoteBlock);
    EXPECT_FALSE(vq::platform::AlertPresenter::instance().findAlert(QStringLiteral("Friend Request!")));
    EXPECT_FALSE(vq::platform::AlertPresenter::instance().findAlert(QStringLiteral("Hello")));

    m_controller->signInClick();
    ASSERT_TRUE(waitForAlert(QStringLiteral("Friend Request!")));
    ASSERT_TRUE(waitForAlert(QStringLiteral("Hello")));
    QStringList titles;
    for (const Alert *alert : vq::platform::AlertPresenter::instance().visibleAlerts())
        titles << alert->title();
    // Both titles were found above, so neither index is -1 and the comparison is about order
    // alone: the request was sent first.
    EXPECT_LT(titles.indexOf(QStringLiteral("Friend Request!")), titles.indexOf(QStringLiteral("Hello")));
    EXPECT_FALSE(m_app->remoteBlock);
    // The request is still pending, but the pushed alert already tells of it, so sign-in does not
    // add its own notice.
    EXPECT_FALSE(titles.contains(QStringLiteral("Friend Requests Waiting!")));
}

TEST_F(PushRoad, NotificationsSwitchedOffAreToldAtSignInWhileTheTokenStillGoesOut)
{
    // The temporary QSettings writes the file when it is destroyed at the end of this statement,
    // before launch() creates the client that reads it.
    QSettings(m_pushSettings.filePath("push.ini"), QSettings::IniFormat).setValue("allowNotifications", false);
    launch();
    m_requests.setNickname(owner, QStringLiteral("ada_l"));
    m_controller->signInClick();
    EXPECT_TRUE(waitForAlert(QStringLiteral("Push Notifications are OFF!")));
    // Switching notifications off must not stop the token from being registered.
    EXPECT_TRUE(waitUntil([&] { return !m_friends.token(owner).isEmpty(); }));
}

TEST_F(PushRoad, AnAcceptanceReloadsTheFriendsScreenOnlyOnItsFriendsOrRequestsTab)
{
    launch();
    ASSERT_TRUE(signInWithNickname(QStringLiteral("ada_l")));
    ASSERT_TRUE(waitUntil([&] { return !m_friends.token(owner).isEmpty(); }));
    m_controller->showManageFriends();
    ASSERT_TRUE(waitUntil([&] { return bool(m_app->refToManageFriends); }));
    ManageFriendsViewController *screen = m_app->refToManageFriends;
    screen->blockedClick(true);

    ASSERT_EQ(m_friends.sendRequest(owner, QStringLiteral("p2")), QStringLiteral("ok"));
    // Makes sure the app's list was fetched before p2 accepts. Otherwise an ordinary load still
    // under way could bring in the new friend and upset the check that nothing reloads.
    ASSERT_TRUE(waitUntil([&] { return m_app->myFriends && m_app->myFriends->list("frs").contains("p2"); }));
    m_friends.accept(QStringLiteral("p2"), owner);
    Alert *accepted = waitForAlert(QStringLiteral("Friend Accepted!"));
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->message(), QStringLiteral("bob accepted your friend request."));
    EXPECT_FALSE(m_app->myFriends->list("f").contains("p2")) << "no reload on the Blocked tab";
    // Dismissed so that the later wait for the same title finds the alert for p3 and not this one.
    accepted->clickButton(0);

    screen->friendsClick(false);
    // An empty title is allowed, and its alert is found by the empty title.
    m_friends.sendDirectMessage(QStringLiteral("p2"), owner, QString(), QStringLiteral("again"));
    ASSERT_TRUE(waitForAlert(QString()));
    m_requests.setNickname(QStringLiteral("p3"), QStringLiteral("cat"));
    // A fresh account is used for the second round, so finding p3 in "f" can only come from a load
    // after this acceptance.
    ASSERT_EQ(m_friends.sendRequest(owner, QStringLiteral("p3")), QStringLiteral("ok"));
    m_friends.accept(QStringLiteral("p3"), owner);
    ASSERT_TRUE(waitForAlert(QStringLiteral("Friend Accepted!")));
    EXPECT_TRUE(waitUntil([&] { return m_app->myFriends->list("f").contains("p3"); })) << "the Friends tab reloads";
}

TEST_F(PushRoad, ALaunchPayloadArrivingAfterSignInIsHandledOnArrival)
{
    launch();
    ASSERT_TRUE(signInWithNickname(QStringLiteral("ada_l")));
    // The push connection came up only after sign-in, handing over a payload held for the device.
    emit m_client->launchedWithRemoteNotification(
        {{"type", "friendRequest"}, {"aps", QJsonObject{{"alert", "bob sent you a friend request."}}}});
    // Sign-in is already over, so the payload is shown at once instead of being kept for a later
    // sign-in.
    Alert *request = waitForAlert(QStringLiteral("Friend Request!"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->message(), QStringLiteral("bob sent you a friend request."));
    // A late launch payload must not bring the block back.
    EXPECT_FALSE(m_app->remoteBlock);
}
