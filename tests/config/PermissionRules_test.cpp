/*
 * Pins down the rules for permission groups in three parts: which names may be typed, how a toggle
 * changes a group's list of commands or options, and how groups are stored and numbered. A list is
 * one string in which every name carries a blank on each side. The toggle tests work on plain
 * strings and a small catalogue, while the rows test uses a real store through the fake host.
 */
#include "config/PermissionGroupNames.h"
#include "config/PermissionGroupRows.h"
#include "config/PermissionToggle.h"
#include "tests/config/FakeSettingsHost.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace vq::config;

TEST(PermissionGroupNames, TheFieldTakesLettersDigitsAndUnderscoreOnlyAndOkNeedsThree)
{
    struct Case
    {
        const char *current;
        int position;
        int removed;
        const char *replacement;
        bool accepted;
    };
    // The last case starts at 2 and removes 2, which reaches 4 in a text of length 3, so it is
    // refused although x is a permitted letter.
    const Case cases[] = {
        {"", 0, 0, "Builders_2", true},
        {"ab", 2, 0, "-", false},
        {"ab", 2, 0, " ", false},
        {"ab", 2, 0, ".", false},
        {"ab", 2, 0, ",", false},
        {"", 0, 0, "mods_x-y", false}, // a paste with one stranger is refused whole
        {"abc", 1, 1, "", true},       // deleting always may
        {"abc", 2, 2, "x", false},     // the range ends beyond the text
    };
    for (const Case &c : cases) {
        const vq::platform::TextChange change{c.current, c.position, c.removed, c.replacement};
        EXPECT_EQ(permissionGroupNames::acceptsEdit(change), c.accepted)
            << c.current << " + " << c.replacement;
    }
    EXPECT_FALSE(permissionGroupNames::enablesOk("ab"));
    EXPECT_TRUE(permissionGroupNames::enablesOk("abc"));
}

TEST(PermissionGroupNames, TitlesAndCommandCounts)
{
    EXPECT_EQ(permissionGroupNames::title("default"), "Default");
    EXPECT_EQ(permissionGroupNames::title("mods_2"), "Mods_2");
    // Repeated names count each time, and the double blank between two names adds no empty one: "
    // help  help  list " gives 3.
    const std::pair<const char *, const char *> counts[] = {
        {"", "0 commands allowed."},
        {" help ", "1 command allowed."},
        {" help  version ", "2 commands allowed."},
        {" help  help  list ", "3 commands allowed."},
    };
    for (const auto &[perms, text] : counts)
        EXPECT_EQ(permissionGroupNames::commandCountText(perms), text) << perms;
}

namespace {

QJsonArray catalogue(const char *json)
{
    return QJsonDocument::fromJson(json).array();
}

// Headings take up a row number too: help is row 1, Save-On 5, ban 7, tp 9 and the forced list
// entry 12. The tests below use these numbers.
const QJsonArray commands = catalogue(R"([
    "Basics",
    {"cmd": "help"},
    {"cmd": "helpop"},
    {"cmd": "version"},
    "World",
    {"cmd": "Save-On", "group": "Save-On,save-off"},
    {"cmd": "save-off", "group": "Save-On,save-off"},
    {"cmd": "ban", "group": "ban, pardon"},
    {"cmd": "pardon"},
    {"cmd": "tp", "group": "tp,tphere"},
    {"cmd": "tphere"},
    {"cmd": "tphere"},
    {"cmd": "list", "force_enabled": 0}
])");

} // namespace

TEST(PermissionToggle, AppendsAndRemovesNamesWithTheirBlanks)
{
    const auto catalogueOfCommands = PermissionCatalogue::commands(commands);
    const auto toggle = [&](qsizetype row, bool on, const QString &list) {
        return togglePermission(catalogueOfCommands, row, on, list).list;
    };
    struct Case
    {
        const char *what;
        qsizetype row;
        bool on;
        const char *before;
        const char *after;
    };
    // Switching on appends without looking for an earlier copy: row 5 adds " save-on " and "
    // save-off " to " save-off ", which makes three names, and switching off removes all of them.
    // Since names are matched with their blanks, " help " is not found in " helpop ". The blank
    // after the comma in "ban, pardon" stays part of the second name, so pardon does not follow.
    const Case cases[] = {
        {"help on from empty", 1, true, "", " help "},
        {"version after help", 3, true, " help ", " help  version "},
        {"help off leaves version", 1, false, " help  version ", " version "},
        {"a prefix name is another name", 1, false, " helpop  help ", " helpop "},
        {"every copy goes", 1, false, " help  list  help ", " list "},
        {"the partner follows on", 5, true, "", " save-on  save-off "},
        {"an already-on partner is appended again", 5, true, " save-off ", " save-off  save-on  save-off "},
        {"off removes both copies", 5, false, " save-off  save-on  save-off ", ""},
        {"a member after a blank matches nothing", 7, true, "", " ban "},
        {"a member of several entries comes once each", 9, true, "", " tp  tphere  tphere "},
        {"a heading changes nothing", 0, true, " help ", " help "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toggle(c.row, c.on, c.before), c.after) << c.what;
}

TEST(PermissionToggle, NamesTheRowsThatFollowAndForcedEntriesStayOn)
{
    const auto catalogueOfCommands = PermissionCatalogue::commands(commands);
    EXPECT_EQ(togglePermission(catalogueOfCommands, 5, true, "").followingRows, QList<qsizetype>{6});
    // The following rows come from the catalogue and not from the list, so they are named even
    // when the list is empty and nothing is removed.
    EXPECT_EQ(togglePermission(catalogueOfCommands, 9, false, "").followingRows, (QList<qsizetype>{10, 11}));
    EXPECT_TRUE(togglePermission(catalogueOfCommands, 7, true, "").followingRows.isEmpty());

    const QJsonObject forced = *catalogueOfCommands.entryAt(12);
    // The presence of "force_enabled" decides, not its value: 0 here and an empty string below
    // both force the entry on.
    EXPECT_TRUE(catalogueOfCommands.isForced(forced));
    EXPECT_TRUE(catalogueOfCommands.isEnabled(forced, ""));
    const QJsonObject saveOn = *catalogueOfCommands.entryAt(5);
    EXPECT_TRUE(catalogueOfCommands.isEnabled(saveOn, " save-on "));
    EXPECT_FALSE(catalogueOfCommands.isEnabled(saveOn, " save-on-x "));
    EXPECT_FALSE(catalogueOfCommands.entryAt(0)) << "a heading is no entry";

    const auto options = PermissionCatalogue::options(catalogue(R"([{"option": "Build", "force_enabled": ""}])"));
    EXPECT_TRUE(options.isForced(*options.entryAt(0))) << "an empty value still forces";
    EXPECT_EQ(togglePermission(options, 0, true, "").list, " build ");
}

TEST(PermissionGroupRows, NamesAreStoredLowerCasedAndFoundRegardlessOfCaseIdsStayApart)
{
    vq::test::FakeSettingsHost host;
    vq::store::ConfigStore &store = host.configStore();
    PermissionGroupRows rows(store);
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.groupAt(0).name, "default");

    const QString first = rows.add({"Builders", "", ""}, 1000);
    // Id 1000 was taken by the first group, so the same time value moves on to 1001.
    const QString second = rows.add({"mods", "", ""}, 1000);
    EXPECT_EQ(first, "1000");
    EXPECT_EQ(second, "1001") << "a second group within the same second takes the next one";
    store.saveConfig();
    EXPECT_EQ(rows.indexOf("BUILDERS"), 1);
    EXPECT_EQ(rows.indexOf("mods"), 2);
    EXPECT_EQ(rows.indexOf("nobody"), -1);

    store.setPermissionGroup(first, {"builders", " help  tp ", " build "});
    // Row 1 is the group with id 1000. The copy takes over both of its lists under a lower-cased
    // name and gets its own id, 999.
    const QString copy = rows.clone(1, "Copy", 999);
    store.saveConfig();
    EXPECT_EQ(copy, "999");
    EXPECT_EQ(store.permissionsConfig().value(copy), (vq::store::PermissionGroup{"copy", " help  tp ", " build "}));

    // Rows are ordered by id as a number, so the copy with 999 has moved in at row 1. Row 2 is now
    // id 1000, which is renamed, and row 3 is id 1001, which is removed.
    rows.rename(2, "Crew");
    rows.remove(3);
    store.saveConfig();
    EXPECT_EQ(store.permissionsConfigArray(), (QStringList{"0", "999", "1000"}));
    EXPECT_EQ(rows.groupAt(2).name, "crew");
}
