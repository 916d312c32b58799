#include "app/AppDelegate.h"
#include "app/NetworkAlerts.h"
#include "app/tabViewController.h"
#include "platform/AlertPresenter.h"
#include "platform/MainWindow.h"
#include "store/EncryptedData.h"
#include "tests/support/StandInAccount.h"
#include "tests/support/MachineWidePortLock.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

using namespace vq::app;
using namespace vq::platform;
using vq::test::waitUntil;

namespace {

const QString password = QStringLiteral("data-file-password");

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A core of one version as the maker hands it out.
void writeCore(const QString &folder, const QString &version)
{
    const QJsonObject info{{"internal_version", version}, {"cmds", QJsonArray()},
                           {"options", QJsonArray()}};
    writeFile(folder + QStringLiteral("/2.bin"),
              vq::store::EncryptedData::encrypt(QJsonDocument(info).toJson(), password).value());
    writeFile(folder + QStringLiteral("/1.bin"), "program " + version.toUtf8());
    writeFile(folder + QStringLiteral("/varnoquill.yml"), "motd: hello");
}

// The controller of a launched app, with the account service as the maker's server.
class ControllerCoreFilesTest : public ::testing::Test
{
protected:
    ControllerCoreFilesTest()
    {
        const vq::store::AccountApiSettings api = account.clientSettings();
        settings = MakerSettings::fromValues({{"apiHost", api.host},
                                              {"apiPathToken", api.keys.pathToken},
                                              {"apiSigningSalt", api.keys.signingSalt},
                                              {"apiCaCertificateFile", api.caCertificateFile},
                                              {"dataFilePassword", password}});
        auto root = std::make_unique<tabViewController>(app, settings, nullptr);
        controller = root.get();
        controller->setTerminator([this](int status) { exitStatus = status; });
        window = std::make_unique<MainWindow>(std::move(root));
        window->show();
    }

    ~ControllerCoreFilesTest() override
    {
        window.reset();
        for (Alert *alert : AlertPresenter::instance().visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
    }

    Alert *waitForAlert(const QString &title)
    {
        Alert *alert = nullptr;
        waitUntil([&] { return (alert = AlertPresenter::instance().findAlert(title)); });
        return alert;
    }

    // The owner confirms the "Connected" alert, as the network connection shows it.
    void confirmConnected()
    {
        controller->showVPNAlert(networkAlert::connected, QString());
        Alert *connected = waitForAlert(QStringLiteral("Connected to the Vesk Network!"));
        ASSERT_TRUE(connected);
        connected->clickButton(0);
    }

    QString overlayLabel() const { return app.hud ? app.hud->labelText() : QString(); }

    // The controller's alerts may send "stop" to the fixed command port.
    vq::test::MachineWidePortLock portLock;
    vq::test::ScopedAppFolders folders;
    vq::test::StandInAccount account;
    QTemporaryDir served;
    MakerSettings settings;
    AppDelegate app;
    tabViewController *controller = nullptr;
    std::unique_ptr<MainWindow> window;
    std::optional<int> exitStatus;
};

} // namespace

TEST_F(ControllerCoreFilesTest, ConnectedLeadsThroughTheDownloadToStartUp)
{
    writeCore(folders.documentsPath(), QStringLiteral("4"));
    writeCore(served.path(), QStringLiteral("5"));
    account.service().setCoreUpdate({served.path(), QStringLiteral("5"),
                                     QStringLiteral("Fixes\\nMore")});
    bool sawRing = false;

    confirmConnected();
    ASSERT_TRUE(waitUntil([&] {
        sawRing = sawRing
               || (overlayLabel() == QStringLiteral("Downloading...")
                   && app.hud->mode() == ProgressOverlay::Mode::Determinate);
        return app.appStarted;
    }));

    EXPECT_TRUE(sawRing);
    const auto &request = account.service().requests().constLast();
    EXPECT_EQ(request.name, QStringLiteral("get_update"));
    EXPECT_EQ(request.query.value(QStringLiteral("VQInternalVersion")), QStringLiteral("4"));
    QFile program(folders.documentsPath() + QStringLiteral("/1.bin"));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    EXPECT_EQ(program.readAll(), QByteArray("program 5"));
    Alert *message = waitForAlert(QStringLiteral("5"));
    ASSERT_TRUE(message) << "start-up shows the update's description";
    EXPECT_EQ(message->message(), QStringLiteral("Fixes\nMore"));
}

TEST_F(ControllerCoreFilesTest, WithoutCoreOrDownloadTheOwnerWaitsForTheInternet)
{
    confirmConnected();
    EXPECT_EQ(overlayLabel(), QStringLiteral("Checking for data..."));
    Alert *failed = waitForAlert(QStringLiteral("Download Failed!"));
    ASSERT_TRUE(failed);
    EXPECT_EQ(controller->currentNetworkAlert(), failed);
    EXPECT_EQ(failed->delegate(), nullptr);
    EXPECT_EQ(overlayLabel(), QStringLiteral("Waiting for internet..."));
    EXPECT_FALSE(app.appStarted);
}

TEST_F(ControllerCoreFilesTest, SignedOutElsewhereEndsTheApp)
{
    account.service().answerNext(QStringLiteral("get_nick"),
                                 vq::standin::Answer::loggedOut(QStringLiteral("Berlin")));
    bool completed = false;
    controller->sendServerRequest(QStringLiteral("get_nick"), QVariantMap(),
                                  [&](const QString &, const QByteArray &, const auto &) {
                                      completed = true;
                                  });
    Alert *signedOut = waitForAlert(QStringLiteral("Signed Out!"));
    ASSERT_TRUE(signedOut);
    EXPECT_EQ(signedOut->message(),
              QStringLiteral("Sorry, you signed in from another location (Berlin)."));
    EXPECT_EQ(signedOut->tag(), 6);
    signedOut->clickButton(0);
    EXPECT_TRUE(exitStatus.has_value());
    EXPECT_FALSE(completed);
}

TEST_F(ControllerCoreFilesTest, CorruptCoreDeletesTheCoreInformationAndEndsTheApp)
{
    writeCore(folders.documentsPath(), QStringLiteral("4"));
    controller->failSSH();
    Alert *corrupt = waitForAlert(QStringLiteral("Corrupt Core"));
    ASSERT_TRUE(corrupt);
    EXPECT_EQ(corrupt->tag(), 7);
    EXPECT_FALSE(QFile::exists(folders.documentsPath() + QStringLiteral("/2.bin")));
    corrupt->clickButton(0);
    EXPECT_EQ(exitStatus, 0);
}
