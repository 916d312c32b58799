/*
 * Walks through the app as an owner would, clicking real screens in a shown window. One test
 * creates a configuration with a new world and starts the server with it; the other opens a
 * plugin's file from the gear menu, changes it in the web editor and saves it. The fixture
 * prepares temporary folders and an encrypted data file before it builds the window, and each test
 * then calls loadConfig. The shared app object links the steps: screens leave their references and
 * selections there, and both the tests and the start path read them.
 */
#include "app/AppDelegate.h"
#include "app/MainStoryboard.h"
#include "app/tabViewController.h"
#include "config/PickerPanel.h"
#include "config/PluginsConfigViewController.h"
#include "config/SettingsViewController.h"
#include "config/fileEditConfigViewController.h"
#include "host/ServerStartPath.h"
#include "platform/AlertPresenter.h"
#include "platform/MainWindow.h"
#include "platform/NavigationStack.h"
#include "platform/SettingsScreen.h"
#include "store/EncryptedData.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vq;

namespace {

// The fixture encrypts the data file with this and passes the same value on through the maker
// settings and the run request.
const QString password = QStringLiteral("walkthrough-data-file-password");

// The start path's view of the controller, reading the selection from the shared state.
class StartHost : public host::ServerStartHost
{
public:
    explicit StartHost(app::AppDelegate &app) : m_app(app) {}

    QString vpnAddress() override { return QStringLiteral("10.7.0.2"); }
    bool hasSignedInUser() override { return m_app.localPlayer.has_value(); }
    void showSignInRequired() override {}
    // No selection gives nullopt; otherwise the values are read from the shared record at the time
    // of the call.
    std::optional<QJsonObject> selectedConfiguration() override
    {
        if (!m_app.selectedConfig)
            return std::nullopt;
        return m_app.selectedConfig->values();
    }
    void showAlert(const QString &, const QString &) override {}
    void openLanDiscoverySocket() override {}
    void setHostingFlags(bool, bool) override {}
    void setVQState(int state) override { m_app.VQState = state; }
    host::ServerRunRequest sharedRunValues() override
    {
        // Just the documents folder and the password are set; the other fields keep their
        // defaults.
        host::ServerRunRequest request;
        request.documentsPath = m_app.documentsDirPath;
        request.dataFilePassword = password;
        return request;
    }
    void clearConsoleLog() override {}

private:
    // Held by reference, so the app object has to outlive this host.
    app::AppDelegate &m_app;
};

class NewOwnerWalkthrough : public ::testing::Test
{
protected:
    NewOwnerWalkthrough()
    {
        // setPath has no effect on QSettings objects that already exist, so it comes before the
        // screens are built.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userSettings.path());
        QFile core(QDir(folders.documentsPath()).filePath("2.bin"));
        if (core.open(QIODevice::WriteOnly))
            core.write(store::EncryptedData::encrypt(
                           QJsonDocument(QJsonObject{{"internal_version", "4"}}).toJson(), password)
                           .value());
        app::registerMainStoryboard(app.mainStoryboard, app);
        auto root = std::make_unique<app::tabViewController>(app, settings, nullptr);
        // The plain pointer is taken before ownership moves into the window, and is good only
        // while the window keeps the controller.
        controller = root.get();
        // An empty terminator keeps a request to terminate from doing anything to the test
        // process.
        controller->setTerminator([](int) {});
        window = std::make_unique<platform::MainWindow>(std::move(root));
        window->show();
    }

    ~NewOwnerWalkthrough() override
    {
        // The alert presenter is one shared instance, so an alert left open here would still be
        // visible to the next test.
        for (platform::Alert *alert : platform::AlertPresenter::instance().visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        window.reset();
    }

    // processEvents alone does not carry out deleteLater outside an event loop, so deferred
    // deletes are sent explicitly. Tests call this before they check that a closed screen is gone.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Shows the settings tab and answers its list.
    config::SettingsViewController *showSettingsTab()
    {
        const QList<platform::Screen *> tabs = controller->screens();
        // The tab is recognised by the screen on top of its navigation stack, not by a fixed
        // position, so reordering the tabs does no harm. It is not found once another screen has
        // been pushed over the settings list.
        const auto settingsTab = std::find_if(tabs.begin(), tabs.end(), [](platform::Screen *tab) {
            auto *stack = qobject_cast<platform::NavigationStack *>(tab);
            return stack && qobject_cast<config::SettingsViewController *>(stack->topScreen());
        });
        if (settingsTab == tabs.end())
            return nullptr;
        controller->setSelectedIndex(int(settingsTab - tabs.begin()));
        return app.refToSettings;
    }

    // Members are destroyed in reverse order: the window goes before the settings and the app
    // object that its controller was given, and the temporary folders go last.
    QTemporaryDir userSettings;
    test::ScopedAppFolders folders;
    app::AppDelegate app;
    platform::MakerSettings settings = platform::MakerSettings::fromValues({
        {"dataFilePassword", password},
        {"twitterPageUrl", "https://social.example/twitter"},
        {"facebookPageUrl", "https://social.example/facebook"},
        {"supportEmailAddress", "help@maker.example"},
    });
    app::tabViewController *controller = nullptr;
    std::unique_ptr<platform::MainWindow> window;
};

} // namespace

TEST_F(NewOwnerWalkthrough, CreatesAConfigurationWithANewWorldSelectsItAndStartsTheServerWithIt)
{
    ASSERT_TRUE(controller->loadConfig());
    // The start path's host reports a signed-in user from localPlayer, and the user id comes back
    // at the end of the test as the configuration's "_uid".
    app.localPlayer = platform::SignInUser{QStringLiteral("owner-1"), {}, {}, {}};
    app.isSignedIn = true;

    config::SettingsViewController *list = showSettingsTab();
    ASSERT_TRUE(list);

    // "+", a name, OK.
    qobject_cast<QAbstractButton *>(list->rightBarItem())->click();
    platform::Alert *prompt = platform::AlertPresenter::instance().findAlert("New Configuration");
    ASSERT_TRUE(prompt);
    prompt->typeText("Home Server");
    prompt->clickButton(1);
    config::ConfigurationEditor *editor = list->editor();
    ASSERT_TRUE(editor);

    // World: New Default, named "Home"; then Done.
    editor->world_select_Cell_tapPress();
    ASSERT_TRUE(editor->pickerPanel());
    editor->pickerPanel()->setSelectedRow(0);
    editor->pickerPanel()->doneButton()->click();
    settle();
    // The world name is looked up after settle(), once the picker's choice has been worked
    // through.
    auto *worldName = editor->settingsScreen()->rowView("world-name")->findChild<QLineEdit *>();
    ASSERT_TRUE(worldName);
    QTest::keyClicks(worldName, "Home");
    qobject_cast<QAbstractButton *>(editor->settingsScreen()->rightBarItem())->click();
    settle();
    ASSERT_FALSE(list->editor());
    ASSERT_EQ(list->rowCount(), 1);

    // Choose it and start the server.
    qobject_cast<QAbstractButton *>(list->rowView(0))->click();
    ASSERT_TRUE(app.selectedConfig);
    EXPECT_TRUE(list->isRowMarked(0));
    StartHost startHost(app);
    host::ServerLauncher launcher;
    // The start path is a temporary that ends with this statement, while the launcher is a local
    // because the run goes on after start() returns. The state is already 1 by then.
    host::ServerStartPath(startHost, launcher).start();
    EXPECT_EQ(app.VQState, 1);
    // The files below are read only after the run has ended, so that they are complete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher.isRunning(); }, 10000));

    QFile properties(QDir(folders.documentsPath()).filePath("RUN/server.properties"));
    ASSERT_TRUE(properties.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(properties.readAll()).split('\n');
    // The typed name "Home" with the New Default choice becomes "Home (Default)", both as
    // level-name and as the folder under RUN/worlds.
    for (const char *line : {"level-name=Home (Default)", "level-type=DEFAULT", "max-players=10",
                             "server-name=Vesk Varnoquill Server", "motd=Vesk Varnoquill Server", "gamemode=0",
                             "spawn-protection=16", "view-distance=8", "pvp=on"})
        EXPECT_TRUE(lines.contains(line)) << line;
    EXPECT_TRUE(QFileInfo(QDir(folders.documentsPath()).filePath("RUN/worlds/Home (Default)")).isDir());
    EXPECT_EQ(app.selectedConfig->value("_uid"), "owner-1");
}

TEST_F(NewOwnerWalkthrough, EditsAPluginsConfigurationFileFromTheConfigurationsGearMenu)
{
    ASSERT_TRUE(controller->loadConfig());
    // The record goes straight into the store, without the screens. Its "_config_directory" is the
    // folder whose plugins the browser will list, so the test file is created under
    // Config_5/plugins.
    app.allConfig->insertConfiguration(
        "Home", std::make_shared<store::ServerConfiguration>(
                    QJsonObject{{"_name", "Home"}, {"_ts", "5"}, {"_config_directory", "Config_5"}}));
    controller->saveConfig();
    const QDir plugins(QDir(folders.documentsPath()).filePath("Config_5/plugins"));
    ASSERT_TRUE(plugins.mkpath("Shop"));
    QFile shopConfig(plugins.filePath("Shop/config.yml"));
    ASSERT_TRUE(shopConfig.open(QIODevice::WriteOnly));
    shopConfig.write("price: 10\n");
    // Closing flushes the text to disk before the editor reads it, and lets the same object be
    // opened again at the end.
    shopConfig.close();
    config::SettingsViewController *list = showSettingsTab();
    ASSERT_TRUE(list);
    list->reloadList();

    list->editHostingCellClick(0);
    // Button 5 of the configuration's gear menu opens the plugins browser and makes this record
    // the one being edited.
    platform::AlertPresenter::instance().findAlert("Home")->clickButton(5);
    // A QPointer turns null if the browser is deleted, so the waits below never hold a dangling
    // pointer.
    QPointer<config::PluginsConfigViewController> browser = app.refToPluginsConfig;
    ASSERT_TRUE(browser);
    EXPECT_EQ(app.editingConfig, app.allConfig->configuration("Home"));
    const auto rowsShown = [&] { return !browser->isListing(); };
    ASSERT_TRUE(QTest::qWaitFor(rowsShown, 5000));
    // Finds the row by name, as the order of the listing is not assumed. A failed ASSERT in here
    // leaves only the lambda, not the test.
    const auto tap = [&](const QString &name) {
        const QList<config::PluginEntry> &rows = browser->filesArray();
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const config::PluginEntry &entry) {
            return entry.name == name;
        });
        ASSERT_NE(row, rows.end()) << qPrintable(name);
        qobject_cast<QAbstractButton *>(browser->rowView(int(row - rows.begin())))->click();
    };
    tap("Shop");
    // The title shows that the browser has moved into the folder, and the flag that its rows have
    // arrived; the flag alone could still describe the old listing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->title() == "Plugins/Shop/" && rowsShown(); }, 5000));
    tap("config.yml");
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->presentedScreen() != nullptr; }, 5000));
    auto *editorStack = qobject_cast<platform::NavigationStack *>(browser->presentedScreen());
    ASSERT_TRUE(editorStack);
    auto *fileEditor = qobject_cast<config::fileEditConfigViewController *>(editorStack->topScreen());
    ASSERT_TRUE(fileEditor);
    EXPECT_EQ(app.fileEditPath, plugins.filePath("Shop/config.yml"));
    // The spy sees only signals sent after it is made, so a pageLoaded from before this line would
    // not count.
    ASSERT_TRUE(QSignalSpy(fileEditor, &config::fileEditConfigViewController::pageLoaded).wait(30000));
    // The editor's bar lies above the browser it was opened from: its buttons take the clicks.
    settle();
    for (QWidget *button : {fileEditor->leftBarItem(), fileEditor->rightBarItem()}) {
        ASSERT_TRUE(button);
        // childAt returns the topmost widget at that point, so anything covering the button's
        // centre would be found in its place.
        const QWidget *hit = window->childAt(button->mapTo(window.get(), button->rect().center()));
        EXPECT_EQ(hit, button) << qPrintable(qobject_cast<QAbstractButton *>(button)->text())
                               << " lies under a " << (hit ? hit->metaObject()->className() : "gap");
    }

    std::optional<QString> edited;
    // The script's answer comes later through the callback. Asking for getValue in the same script
    // means that the new text is set before Done is clicked.
    fileEditor->webView()->evaluate("editor.setValue('price: 12\\n'); editor.getValue();",
                                    [&edited](std::optional<QString> text) { edited = text; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return edited.has_value(); }, 10000));
    qobject_cast<QAbstractButton *>(fileEditor->rightBarItem())->click();
    // The editor's closing is the sign that saving is over; the file is read only then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !browser->presentedScreen(); }, 10000));
    ASSERT_TRUE(shopConfig.open(QIODevice::ReadOnly));
    EXPECT_EQ(shopConfig.readAll(), "price: 12\n");
    EXPECT_FALSE(app.pushedView) << "the browser clears the flag when the editor closes";

    // One back click from Plugins/Shop/ closes the whole browser instead of going up a folder, and
    // settle() then lets the closed screen be deleted.
    browser->backClick();
    settle();
    EXPECT_FALSE(app.refToPluginsConfig);
    EXPECT_FALSE(list->presentedScreen());
}
