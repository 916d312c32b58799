/*
 * Builds the surroundings of the sign-in tests: two local TLS servers under a generated test CA,
 * settings that point the app at them, and an app that can be launched and closed repeatedly. The
 * constructor has the servers listening before a launch; launch() then builds shared state,
 * controller and window in that order and runs start-up. Servers and keychain belong to the
 * fixture, so accounts and stored sign-ins carry over from launch to launch.
 */
#include "tests/signin/AccountRoadFixture.h"

#include "app/MainStoryboard.h"
#include "host/HomeText.h"
#include "host/HomeViewController.h"
#include "platform/Alert.h"
#include "platform/AlertPresenter.h"
#include "standin/tls/TestCertificates.h"

#include <QSslCertificate>
#include <QSslKey>
#include <QTest>
#include <QTextDocument>

namespace vq::test {

// The default TLS configuration is global to the process, so the former one is kept for the
// destructor to put back.
AccountRoadFixture::AccountRoadFixture() : m_previousTls(QSslConfiguration::defaultConfiguration())
{
    const auto certificates = standin::TestCertificates::generate();
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function in a way a
    // constructor does not allow.
    EXPECT_TRUE(certificates.writeTo(m_tls.path()));
    QSslConfiguration trusting = m_previousTls;
    trusting.addCaCertificates(QSslCertificate::fromData(certificates.caCertificate));
    QSslConfiguration::setDefaultConfiguration(trusting);
    const QSslCertificate certificate(certificates.serverCertificate);
    const QSslKey key(certificates.serverKey, QSsl::Ec);
    const quint16 accountsPort = m_accounts.listenTls(certificate, key);
    EXPECT_NE(accountsPort, 0);
    EXPECT_NE(m_provider.listenTls(certificate, key), 0);
    m_provider.addAccount({QString::fromLatin1(playerId), QStringLiteral("Ada Lovelace"),
                           QStringLiteral("ada@example.com")});
    m_provider.setAutoApproveAccount(QString::fromLatin1(playerId));

    const QString providerHost = m_provider.host();
    // Path token, salt and client ID must equal the ones m_accounts and m_provider are constructed
    // with.
    m_settings = platform::MakerSettings::fromValues({
        {"apiHost", QStringLiteral("127.0.0.1:%1").arg(accountsPort)},
        {"apiPathToken", QStringLiteral("p4thp4thp4thp4thp4thp4thp4t")},
        {"apiSigningSalt", QStringLiteral("s4lt")},
        {"apiCaCertificateFile", m_tls.filePath(QLatin1String(standin::TestCertificates::caFileName))},
        {"signInClientID", QStringLiteral("road-client.apps.example")},
        {"accountsServiceHost", providerHost},
        {"contactsServiceHost", providerHost},
        {"peopleServiceHost", providerHost},
    });
}

AccountRoadFixture::~AccountRoadFixture()
{
    // Runs while the servers and the keychain still exist and before the TLS default changes back.
    closeApp();
    QSslConfiguration::setDefaultConfiguration(m_previousTls);
}

void AccountRoadFixture::launch()
{
    closeApp();
    m_app = std::make_unique<app::AppDelegate>();
    app::registerMainStoryboard(m_app->mainStoryboard, *m_app);
    QTextDocument home;
    home.setHtml(QStringLiteral("<p style=\"color:#336699\">Welcome to your server.</p>"));
    m_app->homeString = host::encodeHomeString(home);
    m_app->homeTitle = QStringLiteral("Welcome");
    if (m_beforeStartup)
        m_beforeStartup(*m_app);
    auto root = std::make_unique<app::tabViewController>(*m_app, *m_settings, nullptr);
    // The window takes over the controller, so this plain pointer holds only until closeApp()
    // resets the window and clears it.
    m_controller = root.get();
    m_controller->setSignInKeychain(m_keychain);
    m_window = std::make_unique<platform::MainWindow>(std::move(root));
    m_window->show();
    m_controller->appStartup();
    EXPECT_TRUE(waitUntil([this] { return m_app->refToHome != nullptr; }));
}

void AccountRoadFixture::closeApp()
{
    // The presenter is shared by the whole process, so an alert left open could be found by a
    // later launch's waitForAlert().
    for (platform::Alert *alert : platform::AlertPresenter::instance().visibleAlerts())
        alert->dismissWithClickedButtonIndex(0, false);
    // The window goes before m_app, because the controller inside it was given a reference to that
    // state.
    m_window.reset();
    m_controller = nullptr;
    m_app.reset();
}

platform::Alert *AccountRoadFixture::waitForAlert(const QString &title)
{
    platform::Alert *alert = nullptr;
    // The assignment is itself the condition: the wait goes on while no alert has this title, and
    // after a timeout the result is null.
    waitUntil([&] { return (alert = platform::AlertPresenter::instance().findAlert(title)); });
    return alert;
}

bool AccountRoadFixture::waitUntil(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 60'000);
}

bool AccountRoadFixture::signInWithNickname(const QString &nickname)
{
    // With the nickname on the server beforehand, signing in does not stop at the nickname prompt.
    m_requests.setNickname(QString::fromLatin1(playerId), nickname);
    m_controller->signInClick();
    return waitUntil([this] { return m_app->isSignedIn; });
}

} // namespace vq::test
