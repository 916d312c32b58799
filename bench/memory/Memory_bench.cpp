// The app's resident memory along an owner's first session: the home screen after start-up, the
// sign-in page open, the sign-in screen closed, and the home screen with the sample program
// running. Each point prints the app's own memory, that of the processes it started (the web
// engine's helpers) and their sum, beside the goal: under 150 MB whenever no web page is open.
//
// The maker's servers are stand-ins inside this program, as in the tests; their few megabytes
// are printed first and are part of every figure after. The sample program binds the fixed
// ports, so the run holds the machine-wide port lock.

#include "app/AppDelegate.h"
#include "app/MainStoryboard.h"
#include "app/ServerControl.h"
#include "app/tabViewController.h"
#include "bench/memory/ProcessMemory.h"
#include "host/HomeViewController.h"
#include "host/ServerStateMachine.h"
#include "host/ServerStatusView.h"
#include "platform/Alert.h"
#include "platform/AlertPresenter.h"
#include "platform/Keychain.h"
#include "platform/MainWindow.h"
#include "platform/NetworkInterfaces.h"
#include "platform/SignInWebDialog.h"
#include "standin/account-service/AccountService.h"
#include "standin/account-service/AccountSessionRequests.h"
#include "standin/hosted-program/CorePacker.h"
#include "standin/relay-server/RelayAccountHandlers.h"
#include "standin/relay-server/StandInRelay.h"
#include "standin/settings/MakerSettingsWriter.h"
#include "standin/signin-service/SignInService.h"
#include "standin/tls/TestCertificates.h"
#include "store/ServerConfiguration.h"
#include "tests/support/MachineWidePortLock.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTest>

#include <cstdio>
#include <unistd.h>

using namespace vq;

namespace {

constexpr int waitMs = 60'000;
constexpr double goalMiB = 150;
const QString ownerId = QStringLiteral("104200000000000000042");

double mebibytes(qint64 kib)
{
    return double(kib) / 1024;
}

bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, waitMs);
}

void dismissAlerts()
{
    for (platform::Alert *alert : platform::AlertPresenter::instance().visibleAlerts())
        alert->dismissWithClickedButtonIndex(0, false);
}

// Prints the memory at one point of the session; with a goal, also its ratio to the goal.
void report(const char *point, bool judged)
{
    const bench::ProcessTreeMemory memory = bench::residentMemoryOf(QCoreApplication::applicationPid());
    std::printf("memory: %-48s app %6.1f MB + %d helper processes %6.1f MB = %6.1f MB%s\n", point,
                mebibytes(memory.ownKiB), memory.childCount, mebibytes(memory.childrenKiB),
                mebibytes(memory.totalKiB()), judged ? "  (goal: under 150 MB)" : "");
    if (judged)
        std::printf("ratio: resident memory, %s / 150 MB goal: %.2f\n", point,
                    mebibytes(memory.totalKiB()) / goalMiB);
    std::fflush(stdout);
}

platform::SignInWebDialog *visibleSignInScreen()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *screen = qobject_cast<platform::SignInWebDialog *>(window); screen && screen->isVisible())
            return screen;
    }
    return nullptr;
}

// The maker's servers on loopback: the account API with the relay's handlers, and the sign-in
// provider with the owner's account. Adjusts the settings to the ports they took.
class MakerServers
{
public:
    explicit MakerServers(QHash<QString, QString> &values)
        : m_accounts({values.value(QStringLiteral("apiPathToken")),
                      values.value(QStringLiteral("apiSigningSalt"))}),
          m_requests(m_accounts),
          m_relay(standin::RelayServerSettings::of(platform::MakerSettings::fromValues(values))),
          m_provider(values.value(QStringLiteral("signInClientID")))
    {
        const auto certificates = standin::TestCertificates::generate();
        const QSslCertificate certificate(certificates.serverCertificate);
        const QSslKey key(certificates.serverKey, QSsl::Ec);
        const quint16 accountsPort = m_accounts.listenTls(certificate, key);
        standin::addRelayHandlers(m_accounts, m_relay);
        m_provider.addAccount({ownerId, QStringLiteral("Local Owner"), QStringLiteral("owner@localhost")});
        m_requests.setNickname(ownerId, QStringLiteral("Owner"));
        const bool providerListens = m_provider.listenTls(certificate, key) != 0;
        values.insert(QStringLiteral("apiHost"), QStringLiteral("127.0.0.1:%1").arg(accountsPort));
        for (const char *service : {"accountsServiceHost", "contactsServiceHost", "peopleServiceHost"})
            values.insert(QString::fromLatin1(service), m_provider.host());
        const QString caFile = values.value(QStringLiteral("apiCaCertificateFile"));
        m_ready = accountsPort != 0 && providerListens && certificates.writeCaCertificateTo(caFile)
                  && m_relay.listenControlPorts(0, 0);
        // The app trusts the maker's servers as its start does.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(QSslCertificate::fromData(certificates.caCertificate));
        QSslConfiguration::setDefaultConfiguration(tls);
    }

    bool isReady() const { return m_ready; }

private:
    standin::AccountService m_accounts;
    standin::AccountSessionRequests m_requests;
    standin::StandInRelay m_relay;
    standin::SignInService m_provider;
    bool m_ready = false;
};

class OwnerSession
{
public:
    explicit OwnerSession(const platform::MakerSettings &settings) : m_settings(settings) {}
    ~OwnerSession()
    {
        if (m_controller && m_controller->serverControl().isServerRunning()) {
            m_controller->sendStop();
            waitFor([this] { return !m_controller->serverControl().isServerRunning(); });
        }
        m_window.reset();
        dismissAlerts();
    }

    // Start-up up to the home screen, with the sample program's core files in place.
    bool launch(const QString &documentsPath)
    {
        app::registerMainStoryboard(m_app.mainStoryboard, m_app);
        auto root = std::make_unique<app::tabViewController>(m_app, m_settings, nullptr);
        m_controller = root.get();
        m_controller->setSignInKeychain(m_keychain);
        m_window = std::make_unique<platform::MainWindow>(std::move(root));
        m_window->show();
        // Without a VPN manager the view's load asks for access; start-up takes that alert down.
        if (!waitFor([] { return platform::AlertPresenter::instance().findAlert(
                                    QStringLiteral("Access to the Vesk Network")); }))
            return false;
        standin::CorePackOptions options;
        options.dataFilePassword = m_settings.dataFilePassword();
        options.worldGenerationSeconds = 0;
        const auto digests = standin::packCoreFiles(documentsPath, options);
        if (!digests)
            return false;
        m_controller->appStartup();
        dismissAlerts();
        m_app.vqSSH = digests->program;
        m_app.yamlSSH = digests->settings;
        return waitFor([this] { return m_app.refToHome != nullptr; });
    }

    // Taps Sign In and waits for the provider's consent page.
    bool openSignInPage()
    {
        m_controller->signInClick();
        if (!waitFor([] { return visibleSignInScreen() != nullptr; }))
            return false;
        bool loaded = false;
        QObject::connect(visibleSignInScreen(), &platform::SignInWebDialog::loadFinished,
                         [&loaded](bool ok) { loaded = ok; });
        return waitFor([&loaded] { return loaded; });
    }

    // Allows the sign-in on the consent page and waits until the owner is signed in.
    bool allowSignIn()
    {
        visibleSignInScreen()->runScript(QStringLiteral("document.getElementById('allow').click();"));
        if (!waitFor([this] { return m_app.isSignedIn; }))
            return false;
        dismissAlerts();
        return true;
    }

    // A signed-in owner with a configuration taps the status display on the home screen.
    bool startProgram()
    {
        m_app.selectedConfig = std::make_shared<store::ServerConfiguration>(QJsonObject{
            {"level-name", "Memory (Default)"}, {"_config_directory", "Config_1"}});
        if (!m_app.serverStatusView)
            return false;
        QTest::mouseClick(m_app.serverStatusView, Qt::LeftButton);
        return waitFor([this] { return m_app.VQState == host::RUNNING; });
    }

private:
    platform::MakerSettings m_settings;
    platform::Keychain m_keychain{platform::Keychain::Storage::MemoryOnly};
    app::AppDelegate m_app;
    QPointer<app::tabViewController> m_controller; // the window owns it
    std::unique_ptr<platform::MainWindow> m_window;
};

// Lets the event loop run a while so that what was let go is gone before a reading.
void settle(int ms = 2000)
{
    QTest::qWait(ms);
}

int fail(const char *what)
{
    std::fprintf(stderr, "bench_memory: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("VARNOQUILL_WEB_PAGE_HOST", VQ_WEB_PAGE_HOST);
    QApplication application(argc, argv);
    if (!platform::firstIPv4Interface(QString()))
        return fail("no outward interface stands for the VPN tunnel");

    test::MachineWidePortLock portLock;
    test::ScopedAppFolders folders;
    QHash<QString, QString> values = standin::MakerSettingsWriter::freshValues(folders.documentsPath());
    MakerServers servers(values);
    if (!servers.isReady())
        return fail("the stand-in services did not start");
    report("stand-in services of this harness", false);

    OwnerSession session(platform::MakerSettings::fromValues(values));
    if (!session.launch(folders.documentsPath()))
        return fail("start-up did not reach the home screen");
    settle();
    report("home screen after start-up, signed out", true);
    if (!session.openSignInPage())
        return fail("the sign-in page did not load");
    settle();
    report("sign-in page open", false);
    if (!session.allowSignIn())
        return fail("the sign-in did not end signed in");
    // The web engine's helpers may take a moment to go; the reading is taken either way.
    static_cast<void>(QTest::qWaitFor(
        [] { return bench::descendantsOf(QCoreApplication::applicationPid()).isEmpty(); }, 10'000));
    settle();
    report("home screen after the sign-in screen closed", true);
    if (!session.startProgram())
        return fail("the sample program did not start");
    settle(5000);
    report("home screen, signed in, sample program running", true);
    return 0;
}
