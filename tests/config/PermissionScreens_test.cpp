/*
 * Drives the permission group list and its editor through rows, menus, prompts and switches, and
 * checks what ends up in the store, on screen and in the messages for the server. The fixture
 * builds one list screen and registers a factory for the editor, so both work on the same store.
 * Changes made from the list are saved and sent at once, while a switch changes the store at its
 * click and is sent at Done. Tests reach the open screens through guarded pointers, read after
 * settle().
 */
#include "config/PermissionsViewController.h"
#include "config/addPermissionGroupViewController.h"
#include "store/PermissionGroup.h"
#include "tests/config/ScreenFixture.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMap>
#include <QSignalSpy>

using namespace vq::config;
using vq::platform::Alert;
using vq::test::ScreenFixture;

namespace {

using Editor = addPermissionGroupViewController;

// Commands: help (1), helpop (2), version (3), list forced (4), "World" (5), save-on switching
// save-off (6, 7), ban whose member " pardon" matches nothing (8),
// pardon (9), tp with its partner tphere far below (10), twenty fillers, tphere (31).
// Options: "Building" (0), build switching break and the forced chat (1), break (2), chat (3).
QJsonObject coreInfo()
{
    // Headings are plain strings and take a row number just as commands do, so an array index
    // doubles as the row passed to switchAt().
    QJsonArray commands = QJsonDocument::fromJson(R"([
        "Basics",
        {"cmd": "help", "sdesc": "Lists the commands."},
        {"cmd": "helpop"},
        {"cmd": "version"},
        {"cmd": "list", "force_enabled": 0},
        "World",
        {"cmd": "save-on", "group": "save-on,save-off"},
        {"cmd": "save-off"},
        {"cmd": "ban", "group": "ban, pardon"},
        {"cmd": "pardon"},
        {"cmd": "tp", "group": "tp,tphere"}
    ])").array();
    // The fillers take rows 11 to 30 and push tphere out of the 800 pixel high window, which the
    // check on a switch not yet in view depends on.
    for (int filler = 1; filler <= 20; ++filler)
        commands.append(QJsonObject{{"cmd", QStringLiteral("filler%1").arg(filler)}});
    commands.append(QJsonObject{{"cmd", "tphere"}});
    // The forced entries carry 0 above and an empty string here, which a truth test would read as
    // off. Having the key at all is what forces an entry on.
    const QJsonArray options = QJsonDocument::fromJson(R"([
        "Building",
        {"option": "build", "name": "Place Blocks", "group": "build,break,chat"},
        {"option": "break", "name": "Break Blocks"},
        {"option": "chat", "name": "Chat", "force_enabled": ""}
    ])").array();
    return {{"internal_version", "1"}, {"cmds", commands}, {"options", options}};
}

class PermissionScreensTest : public ScreenFixture
{
protected:
    PermissionScreensTest()
    {
        host.loadCoreInfo(coreInfo());
        screens.screens.add(QStringLiteral("addPermissionGroupViewController"), [this] {
            return std::make_unique<Editor>(screens, refToaddPermissionGroup, host);
        });
        QObject::connect(&host.configStore(), &vq::store::ConfigStore::commandPortMessageReady,
                         [this](const QString &message) { sentToServer << message; });
        // The editor's sheet covers the window, which outlives the list's view.
        window.resize(390, 800);
        groups.view()->setParent(&window);
        groups.view()->resize(window.size());
        window.show();
        groups.beginAppearance(true);
        groups.endAppearance();
    }

    // The body runs before any member is destroyed, so the list is dismissed while the window, the
    // pointers and the store still exist.
    ~PermissionScreensTest() override { groups.dismissScreen(false); }

    QString rowTitle(int row) const
    {
        return groups.rowView(row)->findChild<QLabel *>("title")->text();
    }
    QString rowSubtitle(int row) const
    {
        return groups.rowView(row)->findChild<QLabel *>("subtitle")->text();
    }
    vq::store::PermissionGroup stored(const QString &id)
    {
        return host.configStore().permissionsConfig().value(id);
    }
    // Compares with the stored name, which is lower case whatever was typed. No match gives an
    // empty string, which tests use to prove that a group is gone.
    QString idOf(const QString &name)
    {
        const auto &all = host.configStore().permissionsConfig();
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            if (it->name == name)
                return it.key();
        }
        return {};
    }
    // Button 0 is Cancel. On an ordinary group 1 to 4 are Edit, Rename, Clone and Delete, but the
    // default group has 1 for Edit and 2 for Clone, so the same number can mean another action. A
    // missing menu ends this helper, not the calling test.
    void menuAction(int row, int button)
    {
        groups.editHostingCellClick(row);
        Alert *menu = vq::platform::AlertPresenter::instance().topAlert();
        ASSERT_TRUE(menu);
        menu->clickButton(button);
    }
    Editor *openEditor(int row)
    {
        menuAction(row, 1);
        settle();
        return refToaddPermissionGroup;
    }
    // Stores the group "crew" under the id "100" with these commands and opens it in the editor.
    Editor *openCrew(const QString &perms)
    {
        // The group is written past the screens, so the list has to be reloaded to show it as row
        // 1. Clearing the messages afterwards leaves just those the test itself causes.
        host.configStore().setPermissionGroup("100", {"crew", perms, ""});
        host.saveConfig();
        groups.reloadList();
        sentToServer.clear();
        return openEditor(1);
    }
    void done(Editor *editor)
    {
        editor->doneClick();
        settle();
    }

    QStringList sentToServer;
    QWidget window;
    QPointer<PermissionsViewController> refToPermissions;
    QPointer<addPermissionGroupViewController> refToaddPermissionGroup;
    // Must stay below the other members: it is built from refToPermissions, and the reverse order
    // of destruction ends it before the window.
    PermissionsViewController groups{screens, refToPermissions, host};
};

} // namespace

TEST_F(PermissionScreensTest, ANewGroupIsStoredLowerCasedOpenedAtOnceAndItsNameTakenInAnyCase)
{
    ASSERT_EQ(groups.rowCount(), 1);
    EXPECT_EQ(rowTitle(0), "Default");
    EXPECT_EQ(rowSubtitle(0), "1 command allowed.") << "the forced list";

    groups.newConfigClick();
    Alert *prompt = alert("New Permission Group");
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->textField()->placeholderText(), "Enter Name");
    // Two letters leave the button disabled, "Builders" enables it. The texts tried in between
    // leave the field as it was, and "i-d" is dropped whole although two of its characters are
    // allowed.
    prompt->typeText("Bu");
    EXPECT_FALSE(prompt->isButtonEnabled(1));
    for (const char *refused : {"-", " ", ".", "i-d"})
        prompt->typeText(refused);
    EXPECT_EQ(prompt->fieldText(), "Bu");
    prompt->typeText("ilders");
    ASSERT_TRUE(prompt->isButtonEnabled(1));
    prompt->clickButton(1);
    settle();

    const QString id = idOf("builders");
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(stored(id), (vq::store::PermissionGroup{"builders", "", ""}));
    Editor *editor = refToaddPermissionGroup;
    ASSERT_TRUE(editor) << "the new group opens in the editor at once";
    EXPECT_EQ(editor->configKey(), id);
    EXPECT_FALSE(refToPermissions) << "the list leaves the screen for good meanwhile";
    done(editor);
    ASSERT_TRUE(refToPermissions);
    ASSERT_EQ(groups.rowCount(), 2);
    EXPECT_EQ(rowTitle(1), "Builders");
    // The forced list command is not counted for a group that stores no names, unlike in the
    // default group's row.
    EXPECT_EQ(rowSubtitle(1), "0 commands allowed.");

    // "BUILDERS" lowers to the stored "builders" and is refused. The prompt comes back with the
    // text as typed, and Cancel leaves the two groups, default and builders.
    groups.newConfigClick();
    answer("New Permission Group", "BUILDERS", 1);
    Alert *retry = alert("Group Already Exists!");
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->fieldText(), "BUILDERS");
    retry->clickButton(0);
    EXPECT_EQ(host.configStore().permissionsConfig().size(), 2);
}

TEST_F(PermissionScreensTest, MenusRenameCloneAndDeleteSaveAtOnce)
{
    // A stored name has a space on both sides, so neighbours are two spaces apart. This list
    // counts as 2 commands.
    host.configStore().setPermissionGroup("100", {"crew", " help  version ", " build "});
    host.saveConfig();
    groups.reloadList();
    sentToServer.clear();

    groups.editHostingCellClick(0);
    Alert *defaultMenu = alert("default");
    ASSERT_TRUE(defaultMenu);
    EXPECT_EQ(defaultMenu->tag(), PermissionsViewController::DefaultGroupMenuTag);
    EXPECT_EQ(defaultMenu->buttonTitles(), (QStringList{"Cancel", "Edit", "Clone"}));
    defaultMenu->clickButton(0);
    groups.editHostingCellClick(1);
    Alert *menu = alert("crew");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->tag(), PermissionsViewController::MenuTag);
    EXPECT_EQ(menu->buttonTitles(), (QStringList{"Cancel", "Edit", "Rename", "Clone", "Delete"}));
    menu->clickButton(0);
    EXPECT_EQ(rowSubtitle(1), "2 commands allowed.");

    // The unchanged "crew" closes the prompt without a change, "Crew" is refused because it lowers
    // to a taken name, and "Team_1" is stored as "team_1" under the same id.
    menuAction(1, 2);
    ASSERT_TRUE(alert("Rename Group"));
    EXPECT_EQ(alert("Rename Group")->fieldText(), "crew");
    alert("Rename Group")->clickButton(1);
    EXPECT_FALSE(alert("Rename Group")) << "the stored name again changes nothing";
    menuAction(1, 2);
    answer("Rename Group", "Crew", 1);
    ASSERT_TRUE(alert("Rename Group")) << "its own name in other capitals is taken";
    EXPECT_TRUE(alert("Rename Group")->message().startsWith("Sorry that name already exists."));
    answer("Rename Group", "Team_1", 1);
    EXPECT_EQ(stored("100").name, "team_1") << "the id, and with it the row, stays";
    EXPECT_EQ(rowTitle(1), "Team_1");

    menuAction(1, 3);
    answer("Clone Group", "default", 1);
    ASSERT_TRUE(alert("Clone Group"));
    answer("Clone Group", "Team_2", 1);
    ASSERT_EQ(groups.rowCount(), 3);
    EXPECT_EQ(rowTitle(2), "Team_2") << "a clone is listed last";
    EXPECT_EQ(stored(idOf("team_2")), (vq::store::PermissionGroup{"team_2", " help  version ", " build "}));
    EXPECT_FALSE(refToaddPermissionGroup) << "a clone is not opened";

    menuAction(0, 2);
    answer("Clone Group", "Mods", 1);
    EXPECT_EQ(groups.rowCount(), 4);
    groups.editHostingCellClick(3);
    EXPECT_EQ(alert("mods")->tag(), PermissionsViewController::MenuTag) << "a clone of the default is ordinary";
    alert("mods")->clickButton(4);
    Alert *confirm = alert("Delete 'mods'?");
    ASSERT_TRUE(confirm);
    EXPECT_TRUE(confirm->message().contains("reverted to the default group"));
    confirm->clickButton(1);
    EXPECT_EQ(groups.rowCount(), 3);
    EXPECT_TRUE(idOf("mods").isEmpty());

    // The refused names and the rename to the same name add nothing to this count.
    EXPECT_EQ(sentToServer.size(), 4) << "rename, clone, clone, delete each hand the groups over";
    host.loadConfig();
    EXPECT_EQ(stored("100").name, "team_1") << "every change was saved at once";
}

TEST_F(PermissionScreensTest, EditorSwitchesFollowTheListsTheirGroupsAndTheForcedEntries)
{
    Editor *editor = openCrew("");
    ASSERT_TRUE(editor);
    using S = Editor::Section;
    const auto perms = [this] { return stored("100").perms; };
    const auto options = [this] { return stored("100").options; };
    // Clicks the real check box. A disabled one ignores click(), so a forced entry cannot be
    // flipped this way.
    const auto flip = [&](S section, qsizetype row) { editor->switchAt(section, row)->click(); };

    EXPECT_FALSE(editor->switchAt(S::CommandsSection, 0)) << "a heading has no switch";
    EXPECT_EQ(editor->rowTitle(S::OptionsSection, 1)->text(), "Place Blocks");
    EXPECT_EQ(editor->rowTitle(S::CommandsSection, 1)->text(), "help");
    for (qsizetype row : {1, 2, 3, 6, 8, 31})
        EXPECT_FALSE(editor->switchAt(S::CommandsSection, row)->isChecked()) << row;
    for (auto [section, row] : {std::pair{S::CommandsSection, 4}, std::pair{S::OptionsSection, 3}}) {
        EXPECT_TRUE(editor->switchAt(section, row)->isChecked()) << "forced on whatever its value";
        EXPECT_FALSE(editor->switchAt(section, row)->isEnabled());
    }

    flip(S::CommandsSection, 1);
    flip(S::CommandsSection, 3);
    EXPECT_EQ(perms(), " help  version ");
    // Adding row 2 gives " help  version  helpop ". Removing " help " with both its spaces then
    // takes out the first name alone, since "helpop" has no space after "help".
    flip(S::CommandsSection, 2);
    flip(S::CommandsSection, 1);
    EXPECT_EQ(perms(), " version  helpop ") << "help and helpop are told apart";
    EXPECT_TRUE(editor->switchAt(S::CommandsSection, 2)->isChecked());

    // save-off names no group and adds just itself. save-on then adds its whole group, save-off
    // included, though that is already there, so switching save-on off has to take out two copies.
    flip(S::CommandsSection, 7);
    flip(S::CommandsSection, 6);
    EXPECT_EQ(perms(), " version  helpop  save-off  save-on  save-off ");
    flip(S::CommandsSection, 6);
    EXPECT_EQ(perms(), " version  helpop ") << "both copies of the partner go";
    EXPECT_FALSE(editor->switchAt(S::CommandsSection, 7)->isChecked()) << "the partner follows on screen";

    // The group "ban, pardon" is cut at the comma with the space kept, so its second member is "
    // pardon", which is no command's name.
    flip(S::CommandsSection, 8);
    EXPECT_EQ(perms(), " version  helpop  ban ") << "\" pardon\" matches nothing";
    EXPECT_FALSE(editor->switchAt(S::CommandsSection, 9)->isChecked());

    // tphere is stored at once, but its check box is updated when its row comes into view. Until
    // then the store, not the box, is the state to go by.
    flip(S::CommandsSection, 10);
    EXPECT_TRUE(perms().endsWith(" tp  tphere "));
    EXPECT_FALSE(editor->switchAt(S::CommandsSection, 31)->isChecked()) << "off screen: not yet shown";
    editor->scrollToRow(S::CommandsSection, 31);
    EXPECT_TRUE(editor->switchAt(S::CommandsSection, 31)->isChecked()) << "shown when it comes into view";

    editor->scrollToRow(S::OptionsSection, 0);
    flip(S::OptionsSection, 1);
    EXPECT_EQ(options(), " build  break  chat ");
    // Turning build off takes chat out of the stored list and unchecks its box, although the entry
    // is forced. Scrolling away and back sets the row again and the forced check returns.
    flip(S::OptionsSection, 1);
    EXPECT_EQ(options(), "");
    EXPECT_FALSE(editor->switchAt(S::OptionsSection, 3)->isChecked()) << "a forced partner follows on screen";
    editor->scrollToRow(S::CommandsSection, 31);
    editor->scrollToRow(S::OptionsSection, 0);
    EXPECT_TRUE(editor->switchAt(S::OptionsSection, 3)->isChecked()) << "and shows forced when shown again";

    EXPECT_TRUE(sentToServer.isEmpty()) << "a running server learns the lists only at Done";
    done(editor);
    EXPECT_FALSE(refToaddPermissionGroup);
    EXPECT_EQ(sentToServer.size(), 1);
    EXPECT_EQ(rowSubtitle(1), "5 commands allowed.") << "version, helpop, ban, tp and tphere";
}

TEST_F(PermissionScreensTest, EditorTogglesOutlastAStoreReloadAndDoneSavesAndSendsWhatTheSwitchesShow)
{
    Editor *editor = openCrew(" version ");
    ASSERT_TRUE(editor);
    using S = Editor::Section;
    for (qsizetype row : {1, 3, 6}) // help on, version off, save-on on with its partner save-off
        editor->switchAt(S::CommandsSection, row)->click();
    host.loadConfig(); // as the core-files check and the start-up after a reconnect do
    sentToServer.clear(); // the reload's own save handed over what it read

    QMap<QString, bool> shown; // every command the owner can switch, and whether it shows on
    for (qsizetype row = 0; row < host.configStore().coreInfo().cmdsTextArray.size(); ++row) {
        // A heading has no switch and gives null, and a forced entry shows on whether it is stored
        // or not. Neither says whether store and screen agree, so both are left out.
        const QCheckBox *toggle = editor->switchAt(S::CommandsSection, row);
        if (toggle && toggle->isEnabled())
            shown.insert(editor->rowTitle(S::CommandsSection, row)->text(), toggle->isChecked());
    }
    ASSERT_TRUE(shown.value("help") && !shown.value("version") && shown.value("save-off"));
    done(editor);

    EXPECT_EQ(sentToServer.size(), 1);
    // The groups are the second field of the message, cut at the bars, as a JSON object keyed by
    // group id. With no message value(0) is empty, and the comparisons below fail without a crash.
    const QString sent = sentToServer.value(0).section(u'|', 1, 1);
    const QString sentPerms =
        QJsonDocument::fromJson(sent.toUtf8()).object().value("100").toObject().value("perms").toString();
    host.loadConfig();
    const QStringList storedNames = vq::store::splitNameList(stored("100").perms);
    const QStringList sentNames = vq::store::splitNameList(sentPerms);
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        // Checks both ways: what shows on must be listed and what shows off must be absent, in the
        // saved copy and in the sent one.
        EXPECT_EQ(storedNames.contains(it.key()), it.value()) << qPrintable(it.key());
        EXPECT_EQ(sentNames.contains(it.key()), it.value()) << qPrintable(it.key());
    }
}
