/*
 * Drives the list of configurations through clicks, row selections and alerts, then checks the
 * store, the folders on disk and the selection. Apart from the creation test, the fixture tests
 * first put records in the store and call reloadList, since rows are addressed by number. They
 * share the fixture's host, list and screens; host.selected refers to the record itself, so it is
 * compared with what the store returns for a name. The closing test needs no screen and checks the
 * badge tiles computed from a JSON object.
 */
#include "config/ConfigurationRecord.h"
#include "config/HostingBadges.h"
#include "tests/config/ScreenFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

#include <algorithm>

using namespace vq::config;
using vq::test::ScreenFixture;

namespace {

class ConfigurationListTest : public ScreenFixture
{
protected:
    // Rows 0, 1 and 2 become Alpha, Beta and Gamma, and the tests rely on these numbers. Only
    // Alpha has a folder with a file in it, a nested friends object and a world name, so it serves
    // wherever copying or deleting is checked. The reload comes last so that the list sees all
    // three records.
    void addThree()
    {
        host.addConfiguration("Alpha", {{"_ts", "100"}, {"_config_directory", "Config_100"},
                                        {"_hostedFriends", QJsonObject{{"p1", QJsonObject{{"nickname", "a"}}}}},
                                        {"level-name", "A (Flat)"}, {"gamemode", 1}, {"max-players", 5}});
        host.addConfiguration("Beta", {{"_ts", "200"}});
        host.addConfiguration("Gamma", {{"_ts", "300"}});
        host.writeDocument("Config_100/plugins/x.phar", "x");
        list.reloadList();
    }
};

} // namespace

TEST_F(ConfigurationListTest, CreatingNeedsASignedInOwnerAndAFreeNameOfThreeAllowedCharacters)
{
    // No user id has been set yet, so the click has to end in a sign-in request and not in the
    // name prompt.
    list.newConfigClick();
    EXPECT_EQ(host.signInRequests, 1);
    EXPECT_FALSE(alert("New Configuration"));

    host.userId = "u1";
    host.addConfiguration("Taken", {{"_ts", "1"}});
    list.newConfigClick();
    vq::platform::Alert *prompt = alert("New Configuration");
    ASSERT_TRUE(prompt);
    prompt->typeText("ab");
    // Button 1 confirms the prompt, and two characters are one short of the minimum.
    EXPECT_FALSE(prompt->isButtonEnabled(1));
    prompt->typeText("./");
    EXPECT_EQ(prompt->fieldText(), "ab");
    // Two of these three characters are allowed, yet the text stays "ab": an insertion is accepted
    // or refused as a whole. The "c" typed next therefore gives "abc", which is just long enough.
    prompt->typeText("x.y");
    EXPECT_EQ(prompt->fieldText(), "ab") << "a paste with a full stop inserts nothing";
    prompt->typeText("c");
    EXPECT_TRUE(prompt->isButtonEnabled(1));

    // setText replaces the whole text, where typeText would have added to "abc".
    prompt->textField()->setText("Taken");
    prompt->clickButton(1);
    // The retry has its own title, so it is looked up as a new alert, and it starts with the
    // refused name for the owner to amend.
    vq::platform::Alert *retry = alert("Configuration Already Exists!");
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->fieldText(), "Taken");
    retry->textField()->setText("taken");
    retry->clickButton(1);
    ASSERT_TRUE(list.editor()) << "another case is another name";
    EXPECT_EQ(list.editor()->configuration()->value("_name"), "taken");
    EXPECT_FALSE(host.configStore().configuration("taken")) << "a new configuration is stored at Done";
}

// The steps build on each other: Alpha is renamed to First, First is cloned as Copy, then First is
// deleted. The menu numbers are button positions, with Cancel at 0: 2 renames, 3 clones and 4
// deletes.
TEST_F(ConfigurationListTest, RenameKeepsPlaceAndFolderCloneCopiesDeeplyDeleteKeepsTheWorld)
{
    addThree();
    // Selected before the rename, so that the row mark can be checked against the same record
    // under its new name.
    host.selected = host.configStore().configuration("Alpha");

    openMenuAction("Alpha", 2);
    // Keeping its own name is no clash, so no second prompt may appear. Beta belongs to another
    // record and does count as taken.
    answer("Rename Configuration", "Alpha", 1);
    EXPECT_EQ(vq::platform::AlertPresenter::instance().visibleAlerts().size(), 0);
    openMenuAction("Alpha", 2);
    answer("Rename Configuration", "Beta", 1);
    ASSERT_TRUE(alert("Rename Configuration")) << "a taken name asks again";
    // Answers the prompt that is still asking; the menu is not opened again.
    answer("Rename Configuration", "First", 1);
    // Sorting by name would put Beta ahead of First, so this order shows that the renamed record
    // kept its place.
    EXPECT_EQ(host.listedNames(), (QStringList{"First", "Beta", "Gamma"}));
    // The folder follows the _ts value and not the name, which is why a rename leaves the files
    // where they are.
    EXPECT_EQ(host.configStore().configuration("First")->value("_config_directory"), "Config_100");
    EXPECT_TRUE(list.isRowMarked(0)) << "the selection follows its configuration";

    openMenuAction("First", 3);
    answer("Clone Configuration", "Copy", 1);
    EXPECT_EQ(host.listedNames().last(), "Copy");
    const auto copy = host.configStore().configuration("Copy");
    const QString copyFolder = copy->value("_config_directory").toString();
    EXPECT_EQ(copyFolder, "Config_" + copy->value("_ts").toString());
    EXPECT_TRUE(QFile::exists(host.documentFile(copyFolder + "/plugins/x.phar")));
    // Empties the friends of the copy only. If the two records shared the nested object, First
    // would now count 0 friends instead of 1.
    copy->setValue("_hostedFriends", QJsonObject());
    EXPECT_EQ(host.configStore().configuration("First")->value("_hostedFriends").toObject().size(), 1);

    // This world is the one named by First's level-name, but it lies outside Config_100. Deleting
    // the record removes its own folder and must leave the world.
    QDir().mkpath(host.documentFile("RUN/worlds/A (Flat)"));
    openMenuAction("First", 4);
    answer("Delete 'First'?", QString(), 1);
    EXPECT_FALSE(host.configStore().configuration("First"));
    EXPECT_FALSE(QFileInfo::exists(host.documentFile("Config_100")));
    EXPECT_TRUE(QFileInfo::exists(host.documentFile("RUN/worlds/A (Flat)")));
    // Three records, plus the clone, minus the deleted one.
    EXPECT_EQ(list.rowCount(), 3);
}

TEST_F(ConfigurationListTest, DeletingTheSelectedConfigurationClearsTheSelection)
{
    addThree();
    // Row 1 is Beta. Deleting Gamma first shows that only the loss of the selected record clears
    // the selection.
    ASSERT_TRUE(list.tableViewWillSelectRow(1));
    openMenuAction("Gamma", 4);
    answer("Delete 'Gamma'?", QString(), 1);
    EXPECT_EQ(host.selected, host.configStore().configuration("Beta")) << "another deletion keeps it";

    openMenuAction("Beta", 4);
    answer("Delete 'Beta'?", QString(), 1);
    EXPECT_FALSE(host.selected);
    // Alpha is the only row left, and it must not inherit the mark.
    EXPECT_FALSE(list.isRowMarked(0));
}

TEST_F(ConfigurationListTest, WhileTheServerRunsTheSelectionStaysAndOnlyOtherConfigurationsOpenTheirMenu)
{
    addThree();
    ASSERT_TRUE(list.tableViewWillSelectRow(1));
    EXPECT_TRUE(list.isRowMarked(1));
    // Set after the selection, because in this state the list refuses to select another row.
    host.state = 3;

    EXPECT_FALSE(list.tableViewWillSelectRow(0));
    EXPECT_EQ(host.alertTitles(), QStringList{"Can't Change Running Config!"});
    EXPECT_EQ(host.selected, host.configStore().configuration("Beta"));
    EXPECT_TRUE(list.isRowMarked(1));

    // Row 1 is the selected record, so an alert replaces its menu. Row 0 is not in use and still
    // opens one.
    list.editHostingCellClick(1);
    EXPECT_EQ(host.alertTitles().last(), "Can't Edit Running Config!");
    EXPECT_FALSE(alert("Beta"));
    list.editHostingCellClick(0);
    ASSERT_TRUE(alert("Alpha"));
    // This order gives the numbers passed to openMenuAction in the other tests, so moving a button
    // means changing those too.
    EXPECT_EQ(alert("Alpha")->buttonTitles(),
              (QStringList{"Cancel", "Edit", "Rename", "Clone", "Delete", "Edit Plugin Configs"}));
    answer("Alpha", QString(), 1);
    EXPECT_TRUE(list.editor());
}

TEST_F(ConfigurationListTest, ClonesMadeWithinOneSecondEachGetAFolderOfTheirOwn)
{
    // The source was made this very second, so its folder is the one a clone would be named by.
    const QString now = QString::number(QDateTime::currentSecsSinceEpoch());
    host.addConfiguration("Fresh", {{"_ts", now}, {"_config_directory", "Config_" + now}});
    host.writeDocument("Config_" + now + "/plugins/x.yml", "x");
    list.reloadList();

    // The clones follow each other at once, normally within the same second. A folder named from
    // the clock alone would then be Config_ plus the same number for all three records.
    for (const QString &name : {QStringLiteral("Copy1"), QStringLiteral("Copy2")}) {
        openMenuAction("Fresh", 3);
        answer("Clone Configuration", name, 1);
    }
    const QStringList folders{host.configStore().configuration("Fresh")->value("_config_directory").toString(),
                              host.configStore().configuration("Copy1")->value("_config_directory").toString(),
                              host.configStore().configuration("Copy2")->value("_config_directory").toString()};
    // The set drops duplicates, so its size is 3 only if no two records share a folder.
    EXPECT_EQ(QSet<QString>(folders.begin(), folders.end()).size(), 3) << qPrintable(folders.join(' '));
    for (const QString &folder : folders)
        EXPECT_TRUE(QFile::exists(host.documentFile(folder + "/plugins/x.yml"))) << qPrintable(folder);
}

TEST_F(ConfigurationListTest, TheSelectedRowIsDrawnGreen)
{
    addThree();
    // The rows have to be shown and laid out before their pixels can be grabbed.
    list.view()->show();
    settle();
    ASSERT_TRUE(list.tableViewWillSelectRow(1));
    settle();
    const QList<QPushButton *> rows = list.view()->findChildren<QPushButton *>("configurationRow");
    ASSERT_EQ(rows.size(), 3);
    const auto edgeColour = [](QPushButton *row) {
        // Samples near the left edge at half height, four pixels in.
        return row->grab().toImage().pixelColor(4, row->height() / 2);
    };
    // The marked row is found by its property, so the test does not depend on the order in which
    // findChildren returns the buttons.
    const auto markedRow = std::find_if(rows.begin(), rows.end(),
                                        [](QPushButton *row) { return row->property("marked").toBool(); });
    ASSERT_NE(markedRow, rows.end());
    const QColor marked = edgeColour(*markedRow);
    // Takes an unmarked row for comparison: the second if the first is marked, otherwise the
    // first.
    const QColor plain = edgeColour(rows.at(markedRow == rows.begin() ? 1 : 0));
    // The margin of 40 keeps a faint tint from passing as green, while a grey row, with red and
    // green equal, has a difference of 0.
    EXPECT_GT(marked.green(), marked.red() + 40) << qPrintable(marked.name());
    EXPECT_LT(qAbs(plain.green() - plain.red()), 40) << qPrintable(plain.name());
}

TEST_F(ConfigurationListTest, EditPluginConfigsOpensTheBrowserOnThatConfiguration)
{
    addThree();
    int browsersMade = 0;
    // The factory supplies a bare screen and counts how often it is asked. It has to be registered
    // before the menu action requests a screen by this name.
    screens.screens.add(QStringLiteral("PluginsConfigViewController"), [&browsersMade] {
        ++browsersMade;
        return std::make_unique<vq::platform::Screen>();
    });
    openMenuAction("Beta", 5);
    EXPECT_EQ(host.editing, host.configStore().configuration("Beta")) << "the record itself";
    EXPECT_EQ(browsersMade, 1);
    ASSERT_TRUE(list.presentedScreen());
    EXPECT_TRUE(screens.pushed);
}

TEST(HostingBadges, ShowOnlyWhileSignedIn)
{
    using Tile = BadgeTile;
    // Holds all three keys, so a tile missing below is due to the two flags and not to the
    // configuration.
    const QJsonObject both{{"_hosting_modes_Internet", 1}, {"_hosting_modes_Internet_ip", 1}, {"_private", 1}};
    EXPECT_TRUE(hostingBadgeTiles(both, false, true).isEmpty());
    EXPECT_EQ(hostingBadgeTiles(both, true, false),
              (QList<Tile>{{Tile::Image::Internet, Tile::Quarter::LowerLeft},
                           {Tile::Image::Private, Tile::Quarter::LowerRight}}));
    // Without _private the Public tile is shown, and without the _ip key no InternetIp tile
    // follows it, even though the last flag is true.
    EXPECT_EQ(hostingBadgeTiles({{"_hosting_modes_Internet", 1}}, true, true).last().image, Tile::Image::Public);
    EXPECT_EQ(hostingBadgeTiles(both, true, true).last(), (Tile{Tile::Image::InternetIp, Tile::Quarter::UpperLeft}));
    // An empty configuration still gives an image of full size.
    EXPECT_EQ(hostingBadge({}).size(), QSize(40, 40));
}
