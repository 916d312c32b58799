/*
 * Sets up a TLS provider with one account and a client that accepts its certificate, and turns the
 * client's callbacks into values a test can wait for. The delegate stores the outcome, and the
 * waiting methods run the event loop until finished() sees it. The trusted authority goes into the
 * process-wide TLS default, so the destructor has to put the earlier one back.
 */
#include "tests/signin/SignInFixture.h"

#include "platform/SignInWebDialog.h"
#include "standin/tls/TestCertificates.h"

#include <QSslCertificate>
#include <QSslKey>
#include <QTest>

namespace vq::test {

void RecordingSignInDelegate::presentSignInScreen(platform::SignInWebDialog *shown)
{
    ++presented;
    screen = shown;
    shown->show();
}

void RecordingSignInDelegate::dismissSignInScreen(platform::SignInWebDialog *leaving)
{
    ++dismissed;
    leaving->hide();
    // Cleared so that a test waiting for a non-null screen waits for the next one.
    screen = nullptr;
}

// Assigns over the same object, so the pointers that clients hold to this delegate stay valid.
void RecordingSignInDelegate::reset()
{
    *this = RecordingSignInDelegate();
}

SignInFixture::SignInFixture() : m_previousTls(QSslConfiguration::defaultConfiguration())
{
    const auto certificates = standin::TestCertificates::generate();
    QSslConfiguration trusting = m_previousTls;
    trusting.addCaCertificates(QSslCertificate::fromData(certificates.caCertificate));
    QSslConfiguration::setDefaultConfiguration(trusting);
    // Must come before makeClient(), which takes the provider's address, port included, from the
    // service.
    const quint16 port = m_service.listenTls(QSslCertificate(certificates.serverCertificate),
                                             QSslKey(certificates.serverKey, QSsl::Ec));
    EXPECT_NE(port, 0);
    m_service.addAccount({QString::fromLatin1(userId), QStringLiteral("Ada Lovelace"),
                          QStringLiteral("ada@example.com")});
    m_client = makeClient();
}

SignInFixture::~SignInFixture()
{
    // The client goes first, while the TLS default it worked with is still in place.
    m_client.reset();
    QSslConfiguration::setDefaultConfiguration(m_previousTls);
}

std::unique_ptr<platform::SignInClient> SignInFixture::makeClient()
{
    auto client = std::make_unique<platform::SignInClient>(
        platform::SignInConfiguration{QString::fromLatin1(clientId), m_service.host(),
                                      {QStringLiteral("profile"), QStringLiteral("email")}},
        m_keychain);
    client->setDelegate(&m_delegate);
    client->setUiDelegate(&m_delegate);
    return client;
}

bool SignInFixture::waitForOutcome()
{
    return QTest::qWaitFor([this] { return m_delegate.finished(); }, 60'000);
}

bool SignInFixture::signInAndWait()
{
    m_delegate.reset();
    m_client->signIn();
    return waitForOutcome();
}

bool SignInFixture::signInSilentlyAndWait()
{
    m_delegate.reset();
    m_client->signInSilently();
    return waitForOutcome();
}

bool SignInFixture::storedAuthorization()
{
    // Empty means no answer yet, which differs from the answer false. After five seconds without
    // one the test fails and the result reads as false.
    std::optional<bool> answer;
    m_client->hasStoredAuthorization([&answer](bool stored) { answer = stored; });
    EXPECT_TRUE(QTest::qWaitFor([&answer] { return answer.has_value(); }, 5000));
    return answer.value_or(false);
}

} // namespace vq::test
