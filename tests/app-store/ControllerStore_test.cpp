/*
 * Drives a real tabViewController against encrypted store files and checks the outcome in three
 * places: the fields of the shared AppDelegate, the alerts on screen, and the messages caught by a
 * bound command receiver. The two loading tests put their files into the scoped documents folder
 * before calling appStartup, because start-up is what reads them. The password must be the same on
 * both sides: writeEncrypted encrypts with it, and the settings hand it to the controller. Alerts
 * belong to a process-wide presenter, so TearDown dismisses those still visible before the next
 * test counts its own.
 */
#include "app/AppDelegate.h"
#include "app/tabViewController.h"
#include "platform/AlertPresenter.h"
#include "platform/MainWindow.h"
#include "store/EncryptedData.h"
#include "tests/store/ProgramCommandEnd.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>

using namespace vq;
using namespace vq::app;
using platform::Alert;
using platform::AlertPresenter;

namespace {

const QString password = QStringLiteral("controller,store,password");

class ControllerStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed bind is fatal here, and GoogleTest then skips the test body, so controller is
        // not used while still null.
        ASSERT_TRUE(program.bind());
        auto root = std::make_unique<tabViewController>(app, settings, nullptr);
        // Taken before the move below, since the window receives ownership of the controller. The
        // pointer is valid only until window is reset.
        controller = root.get();
        window = std::make_unique<platform::MainWindow>(std::move(root));
        window->show();
    }

    void TearDown() override
    {
        window.reset();
        for (Alert *alert : AlertPresenter::instance().visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
    }

    void writeEncrypted(const QString &name, const QJsonObject &object) const
    {
        // The file is closed when this object goes out of scope, so the full content is on disk
        // before the controller reads it. A failed ASSERT leaves only this helper, not the calling
        // test.
        QFile file(QDir(folders.documentsPath()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(store::EncryptedData::encrypt(QJsonDocument(object).toJson(), password).value());
    }

    static qsizetype alertsTitled(const QString &title)
    {
        qsizetype count = 0;
        for (const Alert *alert : AlertPresenter::instance().visibleAlerts())
            count += alert->title() == title;
        return count;
    }

    test::ProgramCommandEnd program;
    // Declared before app so that the scoped folders are already in place when AppDelegate is
    // constructed. window comes last and is therefore destroyed before app and settings.
    test::ScopedAppFolders folders;
    AppDelegate app;
    platform::MakerSettings settings =
        platform::MakerSettings::fromValues({{"dataFilePassword", password}});
    tabViewController *controller = nullptr;
    std::unique_ptr<platform::MainWindow> window;
};

} // namespace

TEST_F(ControllerStoreTest, StartupLoadFillsTheSharedViewsAndAnnouncesTheUpdateOnce)
{
    const QJsonArray cmds{"General", QJsonObject{{"cmd", "help"}}, QJsonObject{{"cmd", "list"}}};
    writeEncrypted("2.bin", {{"internal_version", "12"},
                             {"cmds", cmds},
                             {"options", QJsonArray{"Options"}},
                             {"vesk_mp_name", "Vesk MP"},
                             {"homeTitle", "Welcome"},
                             {"homeString", "Hello"},
                             {"SHA1", "AB12"},
                             {"yamlSHA1", "CD34"}});
    // As text "20" sorts ahead of "5", so comparing the _ts strings would give Late first; Early
    // is expected first. The command kick has no entry in cmds, and the expected perms of group 10
    // shrink from " list  kick " to " list ".
    writeEncrypted("data.bin",
                   {{"hostingConfig",
                     QJsonObject{{"Late", QJsonObject{{"_ts", "20"}}},
                                 {"Early", QJsonObject{{"_ts", "5"}, {"pvp", 1}}}}},
                    {"permissionsConfig",
                     QJsonObject{{"10", QJsonObject{{"name", "mods"}, {"perms", " list  kick "}}},
                                 {"0", QJsonObject{{"name", "default"}, {"perms", " help "}}}}}});
    ASSERT_TRUE(app.allConfig);
    // Has to be set before start-up, whose load shows it as the message of the alert titled with
    // internal_version, here "12".
    app.allConfig->setPendingUpdateDescription(QStringLiteral("New commands"));

    controller->appStartup();

    EXPECT_EQ(app.homeTitle, "Welcome");
    EXPECT_EQ(app.homeString, "Hello");
    EXPECT_EQ(app.vesk_mp_name, "Vesk MP");
    EXPECT_EQ(app.vqSSH, "AB12");
    EXPECT_EQ(app.yamlSSH, "CD34");
    EXPECT_EQ(app.cmdsTextArray, cmds);
    EXPECT_EQ(app.optionsTextArray, QJsonArray{"Options"});
    QStringList listed;
    for (const store::HostingListEntry &entry : app.hostingConfigArray())
        listed << entry.name;
    EXPECT_EQ(listed, (QStringList{"Early", "Late"}));
    EXPECT_EQ(app.permissionsConfigArray(), (QStringList{"0", "10"}));
    ASSERT_TRUE(app.oldPermissions());
    EXPECT_EQ(app.oldPermissions()->value("10").perms, " list ");

    // Test runs of other checkouts may send to the same port, so look for ours among them.
    const QByteArray update = ("+updatePermissions|" + controller->getJSONPermissions() + "|").toUtf8();
    // count compares whole messages, so unrelated traffic does not matter but a second identical
    // update would fail.
    EXPECT_EQ(program.receive(1).count(update), 1);

    ASSERT_TRUE(QTest::qWaitFor([] { return AlertPresenter::instance().findAlert("12"); }, 5000));
    EXPECT_EQ(AlertPresenter::instance().findAlert("12")->message(), "New commands");
    EXPECT_TRUE(controller->loadConfig());
    // An alert that must not appear cannot be waited for, so the event loop gets 100 ms to show a
    // second one before the count.
    QTest::qWait(100);
    EXPECT_EQ(alertsTitled("12"), 1) << "the update message is shown by the first load only";
    EXPECT_FALSE(program.receive(0).contains(update)) << "unchanged groups are not sent again";
}

TEST_F(ControllerStoreTest, AnUnreadableStoreIsKeptAsideAndTheOwnerToldOnceWhere)
{
    writeEncrypted("2.bin", {{"internal_version", "12"}});
    const QString dataFile = QDir(folders.documentsPath()).filePath("data.bin");
    {
        // The inner scope closes the file before start-up opens it.
        QFile damaged(dataFile);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("damaged");
    }
    controller->appStartup();
    const QString title = QStringLiteral("Configurations Could Not Be Read!");
    ASSERT_TRUE(QTest::qWaitFor([&] { return AlertPresenter::instance().findAlert(title); }, 5000));
    EXPECT_TRUE(AlertPresenter::instance().findAlert(title)->message().contains("\"data-unreadable-1.bin\""));

    // Saving and loading again before reading the kept copy shows that a later save leaves its
    // bytes alone and that the reload brings no second alert.
    controller->saveConfig();
    EXPECT_TRUE(controller->loadConfig());
    QTest::qWait(100);
    EXPECT_EQ(alertsTitled(title), 1);
    QFile kept(QDir(folders.documentsPath()).filePath("data-unreadable-1.bin"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "damaged");
}

TEST_F(ControllerStoreTest, StopAndConsoleCommandsGoToTheCommandPort)
{
    controller->sendConsoleCommand(QStringLiteral("say hi"));
    controller->sendStop();
    const QList<QByteArray> sent = program.receive(2);
    // contains matches a whole message, so the console command must arrive without an added line
    // feed, unlike stop. The order of arrival is left open.
    EXPECT_TRUE(sent.contains("say hi"));
    EXPECT_TRUE(sent.contains("stop\n")) << "stop ends with a line feed";
}
