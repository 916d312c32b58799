/*
 * Drives the plugins browser on a temporary documents folder and compares its rows, alerts and
 * title with what is then on the disk. A fake host names the folder and the configuration, and a
 * fake environment supplies the screens. Tapping a row goes through a loader and then perhaps a
 * listing, so the helpers wait for both before a test reads the rows. A folder beside the
 * configuration's shows whether the browser stays where it belongs.
 */
#include "config/PluginsConfigViewController.h"
#include "platform/AlertPresenter.h"
#include "platform/NavigationStack.h"
#include "tests/config/FakePluginsHost.h"
#include "tests/support/FakeScreenEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace vq;
using config::PluginsConfigViewController;
using Type = config::PluginEntry::Type;

namespace {

// The browser on the plugins folder of "Config_7", presented from a list screen, with a folder
// beside the configuration's that it must never reach.
class PluginsBrowserTest : public ::testing::Test
{
protected:
    PluginsBrowserTest()
    {
        host.documents = documents.path();
        host.editing = std::make_shared<store::ServerConfiguration>(
            QJsonObject{{"_name", "Seven"}, {"_config_directory", "Config_7"}});
        QDir(documents.path()).mkpath(QStringLiteral("Config_7/plugins"));
        QDir(documents.path()).mkpath(QStringLiteral("outside"));
        write(QStringLiteral("outside/keep.yml"), "kept");
        // A plain screen stands in for the file editor, so a test can see that an editor was
        // presented without needing its widgets.
        environment.screens.add(QStringLiteral("fileEditConfigViewController"),
                                [] { return std::make_unique<platform::Screen>(); });
        list.view()->resize(390, 800);
    }

    // The alert presenter is shared by the whole process, so an alert left open here could be
    // found by the next test. Deferred deletions are carried out now because host and environment,
    // which the browser was built with, are destroyed after this body.
    ~PluginsBrowserTest() override
    {
        for (platform::Alert *shown : platform::AlertPresenter::instance().visibleAlerts())
            shown->dismissWithClickedButtonIndex(0, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void write(const QString &relative, const QByteArray &content)
    {
        QDir(documents.path()).mkpath(QFileInfo(relative).path());
        QFile file(documents.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Without an argument the path ends in a slash, which a comparison with actualPath() has to
    // chop off.
    QString plugins(const QString &relative = {}) const
    {
        return documents.filePath(QStringLiteral("Config_7/plugins/") + relative);
    }

    // System and Hidden make broken links and dot files count as well, so that leftovers show. The
    // names come sorted, which the expected lists rely on.
    QStringList names(const QString &path) const
    {
        return QDir(path).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Opens the browser as the configuration list does and waits for its first rows.
    PluginsConfigViewController &open()
    {
        // The pointer is taken before the move, as the navigation stack owns the browser from then
        // on. Being guarded, it turns null once the browser is destroyed.
        auto made = std::make_unique<PluginsConfigViewController>(environment, refToPluginsConfig, host);
        browser = made.get();
        environment.pushed = true;
        list.presentScreen(std::make_unique<platform::NavigationStack>(std::move(made)), false);
        waitForFiles();
        return *browser;
    }

    void waitForFiles()
    {
        // Waits just while a listing is running. After its end the signal would not come again,
        // and the wait would use up its five seconds and fail.
        if (browser->isListing()) {
            ASSERT_TRUE(QSignalSpy(browser.data(), &PluginsConfigViewController::filesUpdated).wait(5000));
        }
    }

    // Taps the row and waits out the loader and the listing that follows.
    void tap(const QString &name)
    {
        // The loader must be up right after the tap. What the tap leads to, a listing, an alert or
        // the editor, comes once the loader is gone, so the listing is waited for second.
        browser->tableViewWillSelectRow(row(name));
        EXPECT_TRUE(host.loaderShown);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !host.loaderShown; }, 5000));
        waitForFiles();
    }

    int row(const QString &name) const
    {
        const QList<config::PluginEntry> &rows = browser->filesArray();
        for (int index = 0; index < rows.size(); ++index) {
            if (rows.at(index).name == name)
                return index;
        }
        return -1;
    }

    QList<Type> types() const
    {
        QList<Type> result;
        for (const config::PluginEntry &entry : browser->filesArray())
            result.append(entry.type);
        return result;
    }

    QString detail(const QString &name) const
    {
        return browser->rowView(row(name))->findChild<QLabel *>(QStringLiteral("detail"))->text();
    }

    bool hasGear(const QString &name) const
    {
        return browser->rowView(row(name))->findChild<QToolButton *>(QStringLiteral("settingsgear")) != nullptr;
    }

    static platform::Alert *alert(const QString &title)
    {
        return platform::AlertPresenter::instance().findAlert(title);
    }

    // Presses the button of the alert on screen, typing into its field first when asked.
    static void answer(const QString &title, int button, const QString &typed = QString())
    {
        platform::Alert *shown = alert(title);
        ASSERT_TRUE(shown) << qPrintable(title);
        // Null means that nothing is typed and the field keeps its text, while an empty but
        // non-null string clears it.
        if (!typed.isNull())
            shown->textField()->setText(typed);
        shown->clickButton(button);
    }

    void create(const QString &kind, const QString &typed)
    {
        // The kind picks the button and also completes the title of the name prompt, "New File:"
        // or "New Folder:". If the name starts no listing, the wait returns at once.
        browser->plusClick();
        answer(QStringLiteral("New File or Folder?"), kind == QLatin1String("File") ? 1 : 2);
        answer(QStringLiteral("New %1:").arg(kind), 1, typed);
        waitForFiles();
    }

    void entryAction(const QString &name, int button)
    {
        browser->settingsClick(row(name));
        answer(name, button);
    }

    QTemporaryDir documents;
    test::FakePluginsHost host;
    test::FakeScreenEnvironment environment;
    QPointer<PluginsConfigViewController> refToPluginsConfig;
    platform::Screen list;
    QPointer<PluginsConfigViewController> browser;
};

} // namespace

TEST_F(PluginsBrowserTest, RootAndSubFolderRowsWithTheirDetailsAndGears)
{
    QDir(plugins()).mkpath(QStringLiteral("Zeta/inner"));
    QDir(plugins()).mkpath(QStringLiteral("alpha"));
    write(QStringLiteral("Config_7/plugins/config.YML"), "a: 1\n");
    write(QStringLiteral("Config_7/plugins/notes.txt"), "");
    // The byte FF cannot occur in UTF-8, and that makes the file binary.
    write(QStringLiteral("Config_7/plugins/data.db"), "\xFF\x00");
    write(QStringLiteral("Config_7/plugins/x.php"), "<?php");
    write(QStringLiteral("Config_7/plugins/Y.PHAR"), "phar");
    write(QStringLiteral("Config_7/plugins/Zeta/deep.Php"), "<?php");

    open();
    EXPECT_EQ(refToPluginsConfig, browser.data());
    EXPECT_EQ(browser->title(), "Plugins/");
    EXPECT_FALSE(browser->isAddEnabled());
    // Seven entries lie in the folder and five are listed: x.php and Y.PHAR are left out whatever
    // the case of their endings. alpha comes before Zeta, so sorting ignores case.
    EXPECT_EQ(types(), (QList<Type>{Type::RootFolder, Type::RootFolder, Type::TextFile, Type::TextFile, Type::BinaryFile}));
    EXPECT_EQ(browser->filesArray().at(0).name, "alpha");
    EXPECT_EQ(detail("alpha"), "Folder");
    // A folder directly under the plugins folder gets no gear, whereas inner, one level further
    // down, does.
    EXPECT_FALSE(hasGear("alpha"));
    EXPECT_EQ(detail("config.YML"), "Config File");
    EXPECT_EQ(detail("notes.txt"), "File");
    EXPECT_EQ(detail("data.db"), "Binary File");
    EXPECT_TRUE(hasGear("config.YML"));
    EXPECT_TRUE(hasGear("data.db"));

    tap(QStringLiteral("Zeta"));
    EXPECT_EQ(browser->title(), "Plugins/Zeta/");
    EXPECT_TRUE(browser->isAddEnabled());
    EXPECT_EQ(types(), (QList<Type>{Type::Back, Type::Folder}));
    EXPECT_EQ(detail(".."), "Return to previous folder");
    EXPECT_FALSE(hasGear(".."));
    EXPECT_TRUE(hasGear("inner"));

    tap(QStringLiteral("inner"));
    EXPECT_EQ(browser->title(), "Plugins/Zeta/inner/");
    tap(QStringLiteral(".."));
    tap(QStringLiteral(".."));
    EXPECT_EQ(browser->title(), "Plugins/");
    EXPECT_EQ(browser->actualPath(), plugins().chopped(1));
}

TEST_F(PluginsBrowserTest, NewNamesLoseSlashesPhpNamesAreIgnoredAndTakenNamesReported)
{
    QDir(plugins()).mkpath(QStringLiteral("sub"));
    open();
    tap(QStringLiteral("sub"));

    // Both kinds of slash are dropped before the name is used, so this makes the one file abc in
    // the current folder and no path.
    create(QStringLiteral("File"), QStringLiteral("a/b\\c"));
    create(QStringLiteral("File"), QStringLiteral("a.Php"));
    create(QStringLiteral("Folder"), QStringLiteral("lib.PHAR"));
    EXPECT_EQ(platform::AlertPresenter::instance().visibleAlerts().size(), 0) << "PHP names are refused silently";
    create(QStringLiteral("Folder"), QStringLiteral("dir"));
    EXPECT_EQ(names(plugins(QStringLiteral("sub"))), (QStringList{"abc", "dir"}));
    EXPECT_EQ(types(), (QList<Type>{Type::Back, Type::Folder, Type::TextFile}));

    // Files and folders share one set of names, so a folder cannot take the name of the file abc.
    // The name ".." is reported as taken in the same way.
    create(QStringLiteral("Folder"), QStringLiteral("abc"));
    ASSERT_TRUE(alert("Create folder failed!"));
    EXPECT_EQ(alert("Create folder failed!")->message(), "Sorry a file or folder with the name 'abc' already exists.");
    answer(QStringLiteral("Create folder failed!"), 0);
    create(QStringLiteral("File"), QStringLiteral(".."));
    ASSERT_TRUE(alert("Create file failed!"));
    EXPECT_EQ(alert("Create file failed!")->message(), "Sorry a file or folder with the name '..' already exists.");
    EXPECT_EQ(names(plugins(QStringLiteral("sub"))), (QStringList{"abc", "dir"}));
}

TEST_F(PluginsBrowserTest, RenameCopyAndDeleteThroughTheGearMenu)
{
    write(QStringLiteral("Config_7/plugins/one.yml"), "1");
    write(QStringLiteral("Config_7/plugins/two.yml"), "2");
    open();

    browser->settingsClick(row(QStringLiteral("one.yml")));
    ASSERT_TRUE(alert("one.yml"));
    EXPECT_EQ(alert("one.yml")->buttonTitles(), (QStringList{"Cancel", "Rename", "Copy", "Delete"}));
    answer(QStringLiteral("one.yml"), 1);
    ASSERT_TRUE(alert("Rename: one.yml"));
    EXPECT_EQ(alert("Rename: one.yml")->fieldText(), "one.yml");
    EXPECT_EQ(alert("Rename: one.yml")->textField()->placeholderText(), "Enter new file name..");
    // The string has to be non-null, or answer() would leave one.yml in the field. An empty name
    // is reported as taken, not ignored as a PHP name is.
    answer(QStringLiteral("Rename: one.yml"), 1, QString(""));
    ASSERT_TRUE(alert("Rename failed!"));
    EXPECT_EQ(alert("Rename failed!")->message(), "Sorry a file or folder with the name '' already exists.");
    answer(QStringLiteral("Rename failed!"), 0);

    entryAction(QStringLiteral("one.yml"), 2);
    answer(QStringLiteral("Copy: one.yml"), 1, QStringLiteral("two.yml"));
    EXPECT_TRUE(alert("Copy failed!"));
    answer(QStringLiteral("Copy failed!"), 0);
    entryAction(QStringLiteral("one.yml"), 2);
    answer(QStringLiteral("Copy: one.yml"), 1, QStringLiteral("three.yml"));
    waitForFiles();
    entryAction(QStringLiteral("two.yml"), 1);
    // The PHP name is refused without an alert and two.yml stays, so the second rename still finds
    // its row.
    answer(QStringLiteral("Rename: two.yml"), 1, QStringLiteral("zwei.php"));
    entryAction(QStringLiteral("two.yml"), 1);
    answer(QStringLiteral("Rename: two.yml"), 1, QStringLiteral("2.yml"));
    waitForFiles();
    EXPECT_EQ(names(plugins()), (QStringList{"2.yml", "one.yml", "three.yml"}));

    entryAction(QStringLiteral("one.yml"), 3);
    ASSERT_TRUE(alert("Delete?"));
    EXPECT_EQ(alert("Delete?")->message(), "Are you sure you want to delete 'one.yml'?");
    answer(QStringLiteral("Delete?"), 0);
    EXPECT_TRUE(QFile::exists(plugins(QStringLiteral("one.yml"))));
    entryAction(QStringLiteral("one.yml"), 3);
    answer(QStringLiteral("Delete?"), 1);
    waitForFiles();
    EXPECT_EQ(names(plugins()), (QStringList{"2.yml", "three.yml"}));
    EXPECT_EQ(browser->filesArray().size(), 2);
}

TEST_F(PluginsBrowserTest, TextFilesOpenInTheEditorBinaryFilesCannot)
{
    write(QStringLiteral("Config_7/plugins/config.yml"), "a: 1");
    // A lone E9 at the end is not valid UTF-8. The content decides and not the .yml ending, so the
    // file counts as binary and a tap gives the error.
    write(QStringLiteral("Config_7/plugins/broken.yml"), "caf\xE9");
    open();

    tap(QStringLiteral("broken.yml"));
    ASSERT_TRUE(alert("Error:"));
    EXPECT_EQ(alert("Error:")->message(), "Sorry this type of file cannot be edited.");
    EXPECT_EQ(alert("Error:")->buttonTitles(), QStringList{"OK"});
    answer(QStringLiteral("Error:"), 0);
    EXPECT_FALSE(browser->presentedScreen());

    // Lowered first, so that the flag found set below must come from this tap.
    environment.pushed = false;
    tap(QStringLiteral("config.yml"));
    EXPECT_EQ(host.editPath, plugins(QStringLiteral("config.yml")));
    ASSERT_TRUE(browser->presentedScreen()) << "the editor is shown over the browser";
    EXPECT_TRUE(environment.pushed);
    browser->presentedScreen()->dismissScreen(false);
    EXPECT_FALSE(environment.pushed) << "the browser clears the flag when it shows again";
    EXPECT_EQ(refToPluginsConfig, browser.data());
}

TEST_F(PluginsBrowserTest, ALinkToAFolderOutsideIsListedButWalkingCopyingAndDeletingLeaveTheOutside)
{
    // A relative target starts from the link's own folder: from Config_7/plugins two steps up
    // reach the documents folder. The link inside sub lies one level deeper and needs three.
    ASSERT_EQ(::symlink("../../outside", qPrintable(plugins(QStringLiteral("escape")))), 0);
    QDir(plugins()).mkpath(QStringLiteral("sub"));
    ASSERT_EQ(::symlink("../../../outside", qPrintable(plugins(QStringLiteral("sub/deeper")))), 0);
    open();
    // The link is classed as a binary file although it leads to a folder, so a tap ends in the
    // error and not in that folder.
    EXPECT_EQ(types(), (QList<Type>{Type::RootFolder, Type::BinaryFile}));

    tap(QStringLiteral("escape"));
    EXPECT_TRUE(alert("Error:")) << "a link is neither walked into nor opened";
    answer(QStringLiteral("Error:"), 0);
    EXPECT_EQ(browser->title(), "Plugins/");

    entryAction(QStringLiteral("escape"), 2);
    answer(QStringLiteral("Copy: escape"), 1, QStringLiteral("escape2"));
    waitForFiles();
    // The copy is a link again and not a copied folder, so deleting either one takes away a link
    // and leaves keep.yml in place.
    EXPECT_TRUE(QFileInfo(plugins(QStringLiteral("escape2"))).isSymLink());
    entryAction(QStringLiteral("escape"), 3);
    answer(QStringLiteral("Delete?"), 1);
    waitForFiles();
    entryAction(QStringLiteral("escape2"), 3);
    answer(QStringLiteral("Delete?"), 1);
    waitForFiles();

    tap(QStringLiteral("sub"));
    // "../" loses its slash and becomes "..", which is taken, so no folder is made.
    create(QStringLiteral("Folder"), QStringLiteral("../"));
    answer(QStringLiteral("Create folder failed!"), 0);
    tap(QStringLiteral(".."));
    // sub still holds the link named deeper, so this deletes a folder tree with a way out in it.
    // The checks below look for keep.yml afterwards.
    entryAction(QStringLiteral("sub"), 3);
    answer(QStringLiteral("Delete?"), 1);
    waitForFiles();

    EXPECT_EQ(names(plugins()), QStringList());
    EXPECT_EQ(names(documents.filePath(QStringLiteral("outside"))), QStringList{"keep.yml"});
    EXPECT_EQ(names(documents.path()), (QStringList{"Config_7", "outside"}));
}

TEST_F(PluginsBrowserTest, LeavesTheRegistryWhenClosedAndListsNothingWithoutAConfigurationFolder)
{
    // With no _config_directory there is no plugins folder to show. The stray file lies in a
    // plugins folder directly under the documents, where joining an empty directory name would
    // lead, and must not be listed.
    host.editing = std::make_shared<store::ServerConfiguration>(QJsonObject{{"_name", "Bare"}});
    write(QStringLiteral("plugins/stray.yml"), "s");
    open();
    EXPECT_TRUE(browser->filesArray().isEmpty());
    EXPECT_EQ(browser->title(), "Plugins/");

    browser->backClick();
    EXPECT_FALSE(list.presentedScreen());
    EXPECT_FALSE(refToPluginsConfig);
}
