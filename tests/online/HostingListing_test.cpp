/*
 * Checks the functions that prepare a hosted world's listing: the parameters for adding and
 * deleting it, the relay port in the server's reply, the ban file and the device's model name. The
 * inputs are plain structures and short JSON texts, and one test writes ban files to a temporary
 * documents folder. The ban result and the listing belong together, since the listing takes bans
 * in the same form of id to "ba" that the ban reader returns.
 */
#include "online/BanList.h"
#include "online/DeviceModel.h"
#include "online/HostingListing.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace vq::online;

namespace {

// Text that does not parse gives an empty object, so a mistyped configuration would look like one
// without settings.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

TEST(HostingListing, GamemodeGivesTheModeAndTheAdventureFlags)
{
    struct Case
    {
        const char *configuration;
        const char *mode;
        const char *adventure;
    };
    // Only the numbers 0 and 2 mean Survival, and 2 also sets both adventure flags. Other numbers,
    // texts and a missing value end as Creative.
    const Case cases[] = {
        {R"({"gamemode": 0})", "Survival", "0"},
        {R"({"gamemode": 2})", "Survival", "1"},
        {R"({"gamemode": 1})", "Creative", "0"},
        {R"({"gamemode": 3})", "Creative", "0"},
        {R"({"gamemode": "2"})", "Creative", "0"}, // a text is not a number
        {R"({})", "Creative", "0"},
    };
    for (const Case &entry : cases) {
        ListingInputs inputs;
        inputs.configuration = json(entry.configuration);
        const QVariantMap parameters = insertServerParameters(inputs);
        EXPECT_EQ(parameters["_mode"], entry.mode) << entry.configuration;
        EXPECT_EQ(parameters["_modeconfig"], entry.mode) << entry.configuration;
        EXPECT_EQ(parameters["_adventure_break"], entry.adventure) << entry.configuration;
        EXPECT_EQ(parameters["_adventure_place"], entry.adventure) << entry.configuration;
    }
}

TEST(HostingListing, InsertServerCarriesTheListing)
{
    ListingInputs inputs;
    inputs.configuration = json(R"({"server-name": "Castle", "description": "Come in",
        "max-players": 20, "_private": 1,
        "_hostedFriends": {"f1": {"playerId": "f1"}, "f2": {"playerId": "f2"}}})");
    inputs.userId = "u1";
    inputs.nickname = "Owner";
    // f2 is both a hosted friend and banned. The ban wins: f2 appears under "_blocked" and is left
    // out of "_friends".
    inputs.bans = json(R"({"f2": "ba"})");
    inputs.reportedPlayerCount = 65535;
    inputs.listVersion = "1.1";
    inputs.appVersion = "2.0";
    inputs.model = "iPad 2";
    inputs.vpnAddress = "10.8.0.2";
    inputs.onWifi = true;

    const QVariantMap expected = {
        {"playerId", "u1"}, {"_title", "Castle"}, {"_description", "Come in"},
        {"_mode", "Creative"}, {"_modeconfig", "Creative"}, {"_public", "Private"},
        {"_friends", R"({"f1":"pr"})"}, {"_blocked", R"({"f2":"ba"})"}, {"_noPlayers", "65535"},
        {"_maxPlayers", "20"}, {"_PEversion", "1.1"}, {"_app_version", "2.0"},
        {"_model", "iPad 2"}, {"_alias", "Owner"}, {"_vesk", "0"}, {"_adventure_break", "0"},
        {"_adventure_place", "0"}, {"_onWifi", "true"}, {"vip", "10.8.0.2"},
    };
    EXPECT_EQ(insertServerParameters(inputs), expected);

    // Each change undoes one choice of the full listing. The loopback address is not listed, so
    // "vip" becomes empty, and without the ban f2 returns to the friends.
    inputs.vpnAddress = "127.0.0.1";
    inputs.onWifi = false;
    inputs.bans = {};
    inputs.configuration.remove("_private");
    const QVariantMap parameters = insertServerParameters(inputs);
    EXPECT_EQ(parameters["vip"], "");
    EXPECT_EQ(parameters["_onWifi"], "false");
    EXPECT_EQ(parameters["_blocked"], "{}");
    EXPECT_EQ(parameters["_public"], "Public");
    EXPECT_EQ(parameters["_friends"], R"({"f1":"pr","f2":"pr"})");
    // Deleting applies the same rule to the address: one from a local network is sent as an empty
    // text.
    EXPECT_EQ(deleteServerParameters("u1", "192.168.1.4"),
              (QVariantMap{{"playerId", "u1"}, {"vip", ""}}));
}

TEST(HostingListing, RegistrationReplyNamesTheRelayPort)
{
    struct Case
    {
        const char *reply;
        std::optional<std::uint16_t> port;
    };
    // The port is the second of exactly two fields, and the first may be empty. 70000 becomes
    // 70000 - 65536 = 4464 instead of being refused.
    const Case cases[] = {
        {"17,60123", 60123},
        {",60001", 60001},
        {"17,70000", 70000 - 65536}, // the low 16 bits
        {"17,60123,9", std::nullopt},
        {"60123", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &entry : cases)
        EXPECT_EQ(relayPortOfRegistration(entry.reply), entry.port) << entry.reply;
}

TEST(BanList, OnlyInternetBansOfAReadableFileCount)
{
    struct Case
    {
        std::optional<QByteArray> file;
        const char *bans;
    };
    // A ban counts when the second field between bars is exactly "Internet". So p1 passes despite
    // its third field, while p2 has no second field, p3 differs in case, p4 has a blank and p5 is
    // not a text.
    const Case cases[] = {
        {std::nullopt, "{}"},
        {"not json", "{}"},
        {"[\"p1|Internet\"]", "{}"},
        {R"({"p1": "x|Internet|more", "p2": "Internet", "p3": "x|internet", "p4": "x| Internet",
             "p5": 7, "p6": "x|Internet"})",
         R"({"p1": "ba", "p6": "ba"})"},
    };
    for (const Case &entry : cases) {
        // A new folder for each case, so the first case really has no file and no later one reads
        // its predecessor's.
        const vq::test::ScopedAppFolders folders;
        if (entry.file) {
            QFile file(QDir(folders.documentsPath()).filePath("veskBans.cfg"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*entry.file);
        }
        EXPECT_EQ(getBanIDs(folders.documentsPath()), json(entry.bans))
            << (entry.file ? entry.file->constData() : "no file");
    }
}

TEST(DeviceModel, HardwareCodesMapToModelNames)
{
    // Known codes give a name, the two simulator-like processor names give the second argument,
    // and anything else comes back unchanged. "iphone1,1" shows that case matters.
    const std::pair<const char *, const char *> cases[] = {
        {"iPhone3,3", "iPhone 4"}, {"iPad4,5", "iPad Mini"}, {"iPad4,7", "iPad Mini 3"},
        {"iPod5,1", "iPod Touch 5G"}, {"x86_64", "Workstation 9"}, {"i386", "Workstation 9"},
        {"iPhone9,9", "iPhone9,9"}, {"iphone1,1", "iphone1,1"}, {"aarch64", "aarch64"},
    };
    for (const auto &[code, name] : cases)
        EXPECT_EQ(platformString(code, "Workstation 9"), name) << code;
    // Without arguments the result depends on the machine running the test, so only its presence
    // is checked.
    EXPECT_FALSE(platformString().isEmpty());
}

} // namespace
