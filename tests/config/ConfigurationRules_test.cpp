/*
 * Checks the rules for configuration values without any screen: permitted names, memory limits,
 * the contents of a new record, the list subtitle and the parsing of world names. Tables of cases
 * are run through plain functions, and the failing input is printed where a loop would hide it.
 * The tests share no state and can run in any order.
 */
#include "config/ConfigurationNames.h"
#include "config/ConfigurationRecord.h"
#include "config/LevelChoice.h"
#include "config/MemoryLimits.h"
#include "platform/DeviceMemory.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace vq::config;

TEST(ConfigurationNames, TheFieldTakesOnlyNameCharactersAndOkNeedsThree)
{
    // An edit replaces the given number of removed characters, starting at position, with the
    // replacement. For example, "abc" with position 1, one removed and nothing inserted becomes
    // "ac".
    struct Case
    {
        const char *current;
        int position;
        int removed;
        const char *replacement;
        bool accepted;
    };
    const Case cases[] = {
        {"", 0, 0, "My Server, 1_2-3", true},
        {"abc", 3, 0, ".", false},
        {"abc", 3, 0, "/", false},
        {"abc", 0, 0, "ok.no", false}, // a paste with one stranger is refused whole
        {"abc", 1, 1, "", true},       // deleting always may
        {"abc", 2, 2, "x", false},     // the range ends beyond the text
        {"abc", 3, 0, "é", false},
    };
    for (const Case &c : cases) {
        const vq::platform::TextChange change{c.current, c.position, c.removed, c.replacement};
        // Length plays no part here: the deletion to "ac" is accepted although OK would then be
        // disabled. Refusing short texts at this point would make it impossible to type a name
        // from an empty field.
        EXPECT_EQ(configurationNames::acceptsEdit(change), c.accepted)
            << c.current << " + " << c.replacement;
    }
    EXPECT_FALSE(configurationNames::enablesOk(QStringLiteral("ab")));
    EXPECT_TRUE(configurationNames::enablesOk(QStringLiteral("abc")));
}

TEST(MemoryLimits, FollowTheDeviceMemory)
{
    struct Case
    {
        int device;
        int defaultLimit;
        int maxLimit;
    };
    // A size between two steps takes the lower one, so 640 gets the limits of 512. A size of 0
    // also falls back to the smallest pair.
    for (const Case &c : {Case{512, 256, 384}, Case{1024, 384, 512}, Case{2048, 768, 1024},
                          Case{640, 256, 384}, Case{0, 256, 384}}) {
        const MemoryLimits limits = MemoryLimits::forDeviceMemory(c.device);
        EXPECT_EQ(limits.defaultLimit, c.defaultLimit) << c.device;
        EXPECT_EQ(limits.maxLimit, c.maxLimit) << c.device;
    }
    const std::uint64_t mebibyte = 1024 * 1024;
    // Rounds to the nearest multiple of 128: 1000 / 128 is about 7.8 and gives 8 steps, or 1024,
    // while 959 / 128 is just under 7.5 and gives 7 steps, or 896.
    EXPECT_EQ(vq::platform::roundedMemoryMegabytes(1000 * mebibyte), 1024);
    EXPECT_EQ(vq::platform::roundedMemoryMegabytes(960 * mebibyte), 1024); // a half rounds up
    EXPECT_EQ(vq::platform::roundedMemoryMegabytes(959 * mebibyte), 896);
    // The real memory differs between machines, so only the sign and the step can be checked.
    EXPECT_GT(vq::platform::deviceMemoryMegabytes(), 0);
    EXPECT_EQ(vq::platform::deviceMemoryMegabytes() % 128, 0);
}

TEST(ConfigurationRecord, GameModeNamesAndListSubtitle)
{
    EXPECT_EQ(getGameTypeString(0), "Survival");
    EXPECT_EQ(getGameTypeString(3), "Spectator");
    // Numbers outside the known modes, negative ones included, must give a name and not index past
    // a table.
    EXPECT_EQ(getGameTypeString(7), "Unknown");
    EXPECT_EQ(getGameTypeString(-1), "Unknown");

    QJsonObject configuration{{"level-name", ""}, {"gamemode", 1}, {"max-players", 12}};
    // The space before the bracket stays even when the world name is empty.
    EXPECT_EQ(listSubtitle(configuration), " [Creative] - 12 players");
    configuration.insert("level-name", "Home (Flat)");
    configuration.insert("gamemode", 7);
    EXPECT_EQ(listSubtitle(configuration), "Home (Flat) [Unknown] - 12 players");
}

TEST(ConfigurationRecord, NewConfigurationHostsOnlineOnlyWhenSignedIn)
{
    struct Case
    {
        bool signedIn;
        bool hasAddress;
        int online;
        int ip;
    };
    // The first case has an address but no sign-in, and both modes stay 0: an address counts only
    // for a signed-in owner.
    for (const Case &c : {Case{false, true, 0, 0}, Case{true, false, 1, 0}, Case{true, true, 1, 1}}) {
        const QJsonObject made = newConfiguration("Abc", {c.signedIn, c.hasAddress, 384});
        // A missing key would yield an undefined value, which is not equal to 0, so the modes have
        // to be written even when they are off.
        EXPECT_EQ(made.value("_hosting_modes_Internet"), c.online);
        EXPECT_EQ(made.value("_hosting_modes_Internet_ip"), c.ip);
        EXPECT_EQ(made.value("memory-limit"), 384);
        EXPECT_EQ(made.value("_name"), "Abc");
        // These keys must be absent altogether; an empty value would fail as well.
        for (const char *absent : {"_ts", "_config_directory", "_uid", "_level", "_hostedFriends_ip"})
            EXPECT_FALSE(made.contains(absent)) << absent;
    }
}

TEST(WorldFolderNaming, TypesAndDownloadedNames)
{
    // The type is the text in the closing parentheses, or the whole name if there are none.
    EXPECT_EQ(getWorldType("My World (Default)"), "Default");
    EXPECT_EQ(getWorldType("Default"), "Default");
    EXPECT_EQ(getNameFromTWordName("12 - Castle"), "Castle");
    EXPECT_EQ(getNameFromTWordName("Castle"), "Castle");
    // Only the part up to the first " - " is cut, so a name may contain the separator itself.
    EXPECT_EQ(getNameFromTWordName("12 - A - B"), "A - B");
}
