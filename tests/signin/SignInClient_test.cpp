#include "tests/signin/SignInFixture.h"

#include "platform/SignInWebDialog.h"

#include <QAbstractButton>
#include <QTcpServer>
#include <QTest>

using vq::platform::SignInError;
using vq::test::SignInFixture;

namespace {

// Has to be called while the page is still loading, because a load that finished earlier is not
// seen and the wait then runs its full minute. A failed load leaves the flag false, so the wait
// goes on until a later load succeeds or time runs out.
bool waitForConsentPage(vq::platform::SignInWebDialog *screen)
{
    bool loaded = false;
    QObject::connect(screen, &vq::platform::SignInWebDialog::loadFinished, screen,
                     [&loaded](bool ok) { loaded = ok; });
    return QTest::qWaitFor([&loaded] { return loaded; }, 60'000);
}

void runOnPage(vq::platform::SignInWebDialog *screen, const QString &script)
{
    screen->runScript(script);
}

} // namespace

TEST_F(SignInFixture, ApprovedSignInGivesTheUserAndKeepsTheAuthorization)
{
    m_service.setAutoApproveAccount(QString::fromLatin1(userId));
    ASSERT_TRUE(signInAndWait());

    // The message may read error because signInAndWait() returned true: without a user there must
    // be an error.
    ASSERT_TRUE(m_delegate.user) << m_delegate.error->description.toStdString();
    EXPECT_EQ(m_delegate.user->userId, QString::fromLatin1(userId));
    EXPECT_EQ(m_delegate.user->name, QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(m_delegate.user->email, QStringLiteral("ada@example.com"));
    ASSERT_TRUE(m_delegate.user->hasImage());
    EXPECT_TRUE(m_delegate.user->imageUrl(60).toString().endsWith(QStringLiteral("sz=60")));
    EXPECT_FALSE(m_client->accessToken().isEmpty());
    // The screen is presented and taken away once even when the provider approves without a click.
    EXPECT_EQ(m_delegate.presented, 1);
    EXPECT_EQ(m_delegate.dismissed, 1);
    EXPECT_TRUE(storedAuthorization());
}

TEST_F(SignInFixture, ConsentPageSignsInTheChosenAccount)
{
    // The fixture's own account exists as well, so getting 2002 back shows that the choice on the
    // page decided. The last value, false, is what leaves this user without an image below.
    m_service.addAccount({QStringLiteral("2002"), QStringLiteral("Grace Hopper"),
                          QStringLiteral("grace@example.com"), false});
    m_client->signIn();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_delegate.screen != nullptr; }, 5000));
    ASSERT_TRUE(waitForConsentPage(m_delegate.screen));

    runOnPage(m_delegate.screen, QStringLiteral("document.querySelector('input[value=\"2002\"]').checked = true;"
                                                "document.getElementById('allow').click();"));
    ASSERT_TRUE(waitForOutcome());

    ASSERT_TRUE(m_delegate.user);
    EXPECT_EQ(m_delegate.user->userId, QStringLiteral("2002"));
    EXPECT_FALSE(m_delegate.user->hasImage());
    EXPECT_TRUE(m_delegate.user->imageUrl(60).isEmpty());
}

TEST_F(SignInFixture, RefusingOrClosingTheScreenCancelsAndStoresNothing)
{
    // The first refusal is given on the page and comes back through the provider, the second
    // closes the dialog in the app. Both must look the same to the delegate.
    const std::function<void(vq::platform::SignInWebDialog *)> refusals[] = {
        [](auto *screen) { runOnPage(screen, QStringLiteral("document.getElementById('deny').click();")); },
        [](auto *screen) { screen->reject(); },
    };
    for (const auto &refuse : refusals) {
        // Without this the second round would find the error of the first and count its outcome as
        // its own.
        m_delegate.reset();
        m_client->signIn();
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_delegate.screen != nullptr; }, 5000));
        ASSERT_TRUE(waitForConsentPage(m_delegate.screen));
        refuse(m_delegate.screen);
        ASSERT_TRUE(waitForOutcome());
        ASSERT_TRUE(m_delegate.error);
        EXPECT_EQ(m_delegate.error->code, SignInError::Canceled);
        EXPECT_EQ(m_delegate.dismissed, 1);
        EXPECT_FALSE(m_client->currentUser());
        EXPECT_FALSE(storedAuthorization());
    }
}

TEST_F(SignInFixture, TheScreensOwnCancelLeavesASignInWhoseServiceCannotBeReached)
{
    // Listening briefly makes the system pick a free port, and closing leaves an address where
    // connections are refused. The port is read before close(), since a closed server reports 0.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString unreachable = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    vq::platform::SignInClient client({QString::fromLatin1(clientId), unreachable, {QStringLiteral("profile")}},
                                      m_keychain);
    client.setDelegate(&m_delegate);
    client.setUiDelegate(&m_delegate);
    m_delegate.reset();

    client.signIn();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_delegate.screen != nullptr; }, 5000));
    // The button belongs to the screen and not to the page, so it can be clicked although no page
    // ever arrives.
    QAbstractButton *cancel = m_delegate.screen->cancelButton();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    cancel->click();
    ASSERT_TRUE(waitForOutcome());
    ASSERT_TRUE(m_delegate.error);
    EXPECT_EQ(m_delegate.error->code, SignInError::Canceled);
    EXPECT_EQ(m_delegate.dismissed, 1);
}

TEST_F(SignInFixture, SilentSignInWithoutStoredAuthorizationFailsWithMinusFour)
{
    ASSERT_TRUE(signInSilentlyAndWait());
    ASSERT_TRUE(m_delegate.error);
    // The plain number pins the value itself, while later tests compare the same outcome by name.
    EXPECT_EQ(m_delegate.error->code, -4);
    EXPECT_EQ(m_delegate.presented, 0);
}

TEST_F(SignInFixture, SilentSignInAtTheNextLaunchRestoresTheUser)
{
    m_service.setAutoApproveAccount(QString::fromLatin1(userId));
    ASSERT_TRUE(signInAndWait());
    const QString firstToken = m_client->accessToken();

    m_client = makeClient(); // the next launch: same keychain, fresh client
    ASSERT_TRUE(signInSilentlyAndWait());

    ASSERT_TRUE(m_delegate.user) << m_delegate.error->description.toStdString();
    EXPECT_EQ(m_delegate.user->userId, QString::fromLatin1(userId));
    EXPECT_EQ(m_delegate.presented, 0);
    EXPECT_FALSE(m_client->accessToken().isEmpty());
    // A different token shows that the new client obtained its own instead of reading back the
    // first one.
    EXPECT_NE(m_client->accessToken(), firstToken);
}

TEST_F(SignInFixture, AuthorizationThatTheProviderWithdrewIsForgotten)
{
    m_service.setAutoApproveAccount(QString::fromLatin1(userId));
    ASSERT_TRUE(signInAndWait());
    // Only the provider knows of this. The keychain still holds the authorization, so the client
    // finds out when it tries to use it.
    m_service.revokeAllAuthorizations();

    m_client = makeClient();
    ASSERT_TRUE(signInSilentlyAndWait());

    ASSERT_TRUE(m_delegate.error);
    EXPECT_EQ(m_delegate.error->code, SignInError::NoStoredAuthorization);
    EXPECT_FALSE(storedAuthorization());
}

TEST_F(SignInFixture, SignOutForgetsUserTokenAndStoredAuthorization)
{
    m_service.setAutoApproveAccount(QString::fromLatin1(userId));
    ASSERT_TRUE(signInAndWait());

    m_client->signOut();

    EXPECT_FALSE(m_client->currentUser());
    EXPECT_TRUE(m_client->accessToken().isEmpty());
    EXPECT_FALSE(storedAuthorization());
    // Asking again proves that sign-out left nothing from which a user could be restored.
    ASSERT_TRUE(signInSilentlyAndWait());
    EXPECT_EQ(m_delegate.error->code, SignInError::NoStoredAuthorization);
}

TEST_F(SignInFixture, OnlyTheAnswerToItsOwnSignInIsHandled)
{
    EXPECT_FALSE(m_client->handleUrl(vq::platform::SignInClient::redirectUri()))
        << "no sign-in running";
    m_client->signIn();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_delegate.screen != nullptr; }, 5000));
    // The first address is not the redirect address at all. The second is, but its state does not
    // belong to the running sign-in.
    const QUrl foreign[] = {
        QUrl(QStringLiteral("https://example.com/?code=abc&state=x")),
        QUrl(vq::platform::SignInClient::redirectUri().toString() + QStringLiteral("?code=abc&state=forged")),
    };
    for (const QUrl &url : foreign)
        EXPECT_FALSE(m_client->handleUrl(url)) << url.toString().toStdString();
    // A refused address must also leave the running sign-in waiting, neither failed nor completed.
    EXPECT_FALSE(m_delegate.finished());
}
