/*
 * Puts encrypted files into a temporary folder, lets a ConfigStore load them, and checks its view,
 * its signals and the file it writes back. Loading reads the core information in 2.bin first,
 * since its command and option catalogues decide which names a permission group may hold, and then
 * data.bin. A successful load also saves, so many tests find their expected result on disk right
 * after loadConfig(). A second store on the same folder shows what really reached the file, apart
 * from what the first holds in memory.
 */
#include "host/CommandPort.h"
#include "store/ConfigStore.h"
#include "store/EncryptedData.h"
#include "tests/store/ProgramCommandEnd.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vq::store::ConfigStore;
using vq::store::EncryptedData;
using vq::store::HostingListEntry;
using vq::store::PermissionGroup;
using vq::store::ServerConfiguration;

namespace {

const QString password = QStringLiteral("store,password0123456789");

// One catalogue entry as it stands in the core information. A forced command is added to every
// group when the store loads.
QJsonObject command(const QString &name, bool forced = false)
{
    QJsonObject entry{{"cmd", name}, {"sdesc", "short"}, {"ldesc", "long"}, {"usage", "/" + name}};
    if (forced)
        entry.insert("force_enabled", false); // present is enough, whatever the value
    return entry;
}

QJsonObject option(const QString &name, bool forced = false)
{
    QJsonObject entry{{"option", name}, {"name", name.toUpper()}};
    if (forced)
        entry.insert("force_enabled", 1);
    return entry;
}

// Takes perms and options as JSON values so that a test can also store null in place of a text.
QJsonObject group(const QString &name, const QJsonValue &perms, const QJsonValue &options = "")
{
    return {{"name", name}, {"perms", perms}, {"options", options}};
}

class ConfigStoreTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return QDir(documents.path()).filePath(name); }

    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void writeEncrypted(const QString &name, const QByteArray &plaintext) const
    {
        writeFile(name, EncryptedData::encrypt(plaintext, password).value());
    }

    // The values for homeTitle, SHA1 and the internal version are the ones that tests later expect
    // from coreInfo().
    void writeCoreInfo(const QJsonArray &cmds, const QJsonArray &options = {},
                       const QString &internalVersion = "7") const
    {
        writeEncrypted("2.bin", QJsonDocument(QJsonObject{{"list_version", "3"},
                                                          {"internal_version", internalVersion},
                                                          {"cmds", cmds},
                                                          {"options", options},
                                                          {"homeTitle", "Welcome"},
                                                          {"SHA1", "AB12"}})
                                    .toJson());
    }

    void writeStore(const QJsonObject &hostingConfig, const QJsonObject &permissionsConfig) const
    {
        writeEncrypted("data.bin",
                       QJsonDocument(QJsonObject{{"hostingConfig", hostingConfig},
                                                 {"permissionsConfig", permissionsConfig}})
                           .toJson());
    }

    // Gives an empty array if the file cannot be opened, which then parses to an empty object.
    QByteArray storedPlaintext() const
    {
        QFile file(path("data.bin"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return EncryptedData::decrypt(file.readAll(), password).plaintext;
    }

    QStringList hostingNames() const
    {
        QStringList names;
        for (const HostingListEntry &entry : store.hostingConfigArray())
            names << entry.name;
        return names;
    }

    // The order of these members matters: the store takes the folder's path and a function that
    // reads signedInUserId, and the two spies need a finished store.
    QTemporaryDir documents;
    QString signedInUserId;
    // The function reads the member anew at each call, so a test changes the account by assigning
    // to signedInUserId.
    ConfigStore store{documents.path(), password, [this] { return signedInUserId; }};
    QSignalSpy messages{&store, &ConfigStore::commandPortMessageReady};
    QSignalSpy updateDescriptions{&store, &ConfigStore::updateDescriptionReady};
};

// The heading and the entry without a name are no commands, so the catalogue comes down to help
// and list.
const QJsonArray helpAndList{"General", command("help"), command("list"), QJsonObject{{"sdesc", "no name"}}};

} // namespace

TEST_F(ConfigStoreTest, WithoutReadableCoreInfoNothingIsReadOrWritten)
{
    struct Case
    {
        const char *what;
        std::function<void()> prepare;
    };
    // Each case replaces the file of the one before. They fail at successive stages: no file, no
    // content, no encryption, the wrong password, and JSON that is not an object.
    const Case cases[] = {
        {"missing", [] {}},
        {"empty", [&] { writeFile("2.bin", {}); }},
        {"not encrypted", [&] { writeFile("2.bin", "{\"cmds\":[]}"); }},
        {"other password",
         [&] { writeFile("2.bin", EncryptedData::encrypt("{}", "other").value()); }},
        {"not an object", [&] { writeEncrypted("2.bin", "[\"cmds\"]"); }},
    };
    for (const Case &c : cases) {
        c.prepare();
        EXPECT_FALSE(store.loadConfig()) << c.what;
        // Saving after a failed load must not write, or an empty store would take the place of the
        // user's data.
        store.saveConfig();
        EXPECT_FALSE(store.isLoaded());
        EXPECT_FALSE(QFile::exists(path("data.bin"))) << c.what;
        EXPECT_TRUE(messages.isEmpty());
    }
}

TEST_F(ConfigStoreTest, FailedReloadLeavesEverythingAsItWas)
{
    writeCoreInfo(helpAndList);
    ASSERT_TRUE(store.loadConfig());
    store.insertConfiguration("kept", std::make_shared<ServerConfiguration>(QJsonObject{{"_ts", "1"}}));
    store.saveConfig();
    // The store is loaded by now, so this failure has something to lose.
    writeFile("2.bin", "damaged");
    EXPECT_FALSE(store.loadConfig());
    EXPECT_EQ(store.coreInfo().internal_version, "7");
    EXPECT_EQ(store.coreInfo().homeTitle, "Welcome");
    // The field vqSSH is filled from the key SHA1.
    EXPECT_EQ(store.coreInfo().vqSSH, "AB12");
    EXPECT_EQ(hostingNames(), QStringList{"kept"});
}

TEST_F(ConfigStoreTest, UnreadableDataFileGivesTheNormalisedDefaultStoreWrittenBack)
{
    // No file, a file that does not decrypt, and one that decrypts to a JSON text instead of an
    // object.
    const std::function<void()> dataFiles[] = {
        [] {},
        [&] { writeFile("data.bin", "garbage"); },
        [&] { writeEncrypted("data.bin", "\"text\""); },
    };
    for (const auto &prepare : dataFiles) {
        writeCoreInfo(helpAndList);
        prepare();
        ASSERT_TRUE(store.loadConfig());
        // Every name has a space on both sides, so two neighbours are two spaces apart. The
        // default group receives the whole catalogue.
        const PermissionGroup expected{"default", " help  list ", ""};
        EXPECT_EQ(store.permissionsConfig(), (QMap<QString, PermissionGroup>{{"0", expected}}));
        const QJsonObject stored = QJsonDocument::fromJson(storedPlaintext()).object();
        EXPECT_EQ(stored.value("permissionsConfig").toObject(),
                  (QJsonObject{{"0", expected.toJson()}}));
        EXPECT_EQ(stored.value("hostingConfig").toObject(), QJsonObject());
        // The load wrote a good file, which would otherwise be there when the next round begins.
        QFile::remove(path("data.bin"));
    }
}

TEST_F(ConfigStoreTest, AnUnreadableDataFileIsKeptAsideAndAnnouncedOnce)
{
    struct Case
    {
        std::function<void()> prepare;
        QString kept; // empty: nothing to keep
    };
    // The first kept file stays in the folder, so the second gets number 2. An empty or missing
    // file holds nothing worth keeping.
    const Case cases[] = {
        {[&] { writeFile("data.bin", "garbage"); }, "data-unreadable-1.bin"},
        {[&] { writeEncrypted("data.bin", "[1]"); }, "data-unreadable-2.bin"},
        {[&] { writeFile("data.bin", ""); }, ""},
        {[] {}, ""},
    };
    writeCoreInfo(helpAndList);
    QSignalSpy kept(&store, &ConfigStore::unreadableDataFileKept);
    for (const Case &c : cases) {
        QFile::remove(path("data.bin"));
        c.prepare();
        QFile original(path("data.bin"));
        // Read before loading, because the load puts a default store in its place.
        const QByteArray content = original.open(QIODevice::ReadOnly) ? original.readAll() : QByteArray();
        kept.clear();
        ASSERT_TRUE(store.loadConfig());
        if (c.kept.isEmpty()) {
            EXPECT_EQ(kept.count(), 0);
            continue;
        }
        ASSERT_EQ(kept.count(), 1) << c.kept.toStdString();
        EXPECT_EQ(kept.at(0).at(0).toString(), c.kept);
        QFile keptFile(path(c.kept));
        ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(keptFile.readAll(), content);

        store.saveConfig();
        ASSERT_TRUE(store.loadConfig());
        EXPECT_EQ(kept.count(), 1) << "the default store written back reads again";
        EXPECT_TRUE(QFile::exists(path(c.kept))) << "later saves leave the kept file alone";
    }
}

TEST_F(ConfigStoreTest, NormalisesEveryGroupAgainstTheCatalogues)
{
    struct Case
    {
        QJsonValue perms;
        QJsonValue options;
        QString expectedPerms;
        QString expectedOptions;
    };
    // In the first case LIST is dropped because stored names must match in case, the second help
    // as a duplicate and nope as unknown. The forced tp is then appended, giving " help  tp ".
    // Remaining names keep their stored order, and a forced name already present stays where it
    // is.
    const Case cases[] = {
        {" help  LIST  help  nope ", "", " help  tp ", " keepinv "},
        {" nope ", " unknown  other ", " tp ", " keepinv "},
        {QJsonValue(), QJsonValue(), " tp ", " keepinv "},
        {"\t list  help \t", " pvp  keepinv  pvp ", " list  help  tp ", " pvp  keepinv "},
        {" tp  list ", " keepinv ", " tp  list ", " keepinv "},
        {" say ", "", " say  tp ", " keepinv "},
    };
    // The catalogue's own names are put in lower case, so Say admits a stored say and KeepInv is
    // added as keepinv.
    writeCoreInfo({command("help"), "Heading", command("list"), command("tp", true), command("Say")},
                  {option("pvp"), option("KeepInv", true)});
    QJsonObject groups;
    // The index of the case serves as group id, which lets the loop below find its result again.
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i)
        groups.insert(QString::number(i), group("g", cases[i].perms, cases[i].options));
    writeStore({}, groups);
    ASSERT_TRUE(store.loadConfig());
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        const PermissionGroup normalised = store.permissionsConfig().value(QString::number(i));
        EXPECT_EQ(normalised.perms, cases[i].expectedPerms) << "case " << i;
        EXPECT_EQ(normalised.options, cases[i].expectedOptions) << "case " << i;
    }
}

// Forced names would hide this case, so neither catalogue has one. When nothing remains the list
// is empty and not a lone space.
TEST_F(ConfigStoreTest, WithoutForcedNamesAnEmptiedListIsTheEmptyText)
{
    writeCoreInfo({command("help")}, {option("pvp")});
    writeStore({}, {{"0", group("default", " gone ", " unknown ")}});
    ASSERT_TRUE(store.loadConfig());
    EXPECT_EQ(store.permissionsConfig().value("0"), (PermissionGroup{"default", "", ""}));
}

TEST_F(ConfigStoreTest, OrdersGroupIdsByIntegerValue)
{
    writeCoreInfo(helpAndList);
    // Sorted as text, 10 would come before 9.
    writeStore({}, {{"10", group("b", "")}, {"9", group("a", "")}, {"0", group("default", "")}});
    ASSERT_TRUE(store.loadConfig());
    EXPECT_EQ(store.permissionsConfigArray(), (QStringList{"0", "9", "10"}));
}

TEST_F(ConfigStoreTest, ListsTheConfigurationsOfTheSignedInAccountOldestFirst)
{
    writeCoreInfo(helpAndList);
    // An entry without _uid is shown to every account. One whose _uid is a number matches nobody,
    // not even the account "5".
    writeStore({{"mine", QJsonObject{{"_uid", "A"}, {"_ts", "1700000300"}}},
                {"theirs", QJsonObject{{"_uid", "B"}, {"_ts", "1700000200"}}},
                {"shared", QJsonObject{{"_ts", "1700000100"}}},
                {"unsaved", QJsonObject{{"_name", "unsaved"}}},
                {"numeric", QJsonObject{{"_uid", 5}, {"_ts", "1"}}}},
               {});
    const struct
    {
        QString userId;
        QStringList expected;
    } cases[] = {
        {"", {"unsaved", "shared"}},
        {"A", {"unsaved", "shared", "mine"}},
        {"B", {"unsaved", "shared", "theirs"}},
        {"5", {"unsaved", "shared"}},
    };
    ASSERT_TRUE(store.loadConfig());
    for (const auto &c : cases) {
        signedInUserId = c.userId;
        // Rebuilds the list for the new account without loading again.
        store.syncConfigArrays();
        EXPECT_EQ(hostingNames(), c.expected) << c.userId.toStdString();
    }
    // The last account was "5", so the last entry is shared, with its time stamp still a text.
    EXPECT_EQ(store.hostingConfigArray().last().ts, QJsonValue("1700000100"));
}

TEST_F(ConfigStoreTest, ShowsAPendingUpdateDescriptionOnceAfterASuccessfulLoad)
{
    store.setPendingUpdateDescription("New commands");
    EXPECT_FALSE(store.loadConfig()); // no core information yet: the description waits
    EXPECT_TRUE(updateDescriptions.isEmpty());

    writeCoreInfo(helpAndList, {}, "42");
    ASSERT_TRUE(store.loadConfig());
    ASSERT_EQ(updateDescriptions.size(), 1);
    // The signal carries the internal version first and the description second.
    EXPECT_EQ(updateDescriptions[0][0].toString(), "42");
    EXPECT_EQ(updateDescriptions[0][1].toString(), "New commands");
    EXPECT_TRUE(store.pendingUpdateDescription().isEmpty());

    // The description was cleared when it was shown, so another load has nothing to announce.
    ASSERT_TRUE(store.loadConfig());
    EXPECT_EQ(updateDescriptions.size(), 1);
}

TEST_F(ConfigStoreTest, AsksToSendThePermissionsOnlyWhenTheyChanged)
{
    writeCoreInfo(helpAndList);
    ASSERT_TRUE(store.loadConfig());
    // The load saves, and the first save has no earlier permissions to compare with, so it sends.
    ASSERT_EQ(messages.size(), 1);
    // The JSON stands between two bars. Its keys come in alphabetical order because QJsonObject
    // sorts them, which is why options precedes perms.
    EXPECT_EQ(messages[0][0].toString(),
              R"(+updatePermissions|{"0":{"name":"default","options":"","perms":" help  list "}}|)");
    EXPECT_EQ(store.getJSONPermissions(),
              R"({"0":{"name":"default","options":"","perms":" help  list "}})");

    // Neither this save nor the one within the load changes a group, so the count stays at one.
    store.saveConfig();
    ASSERT_TRUE(store.loadConfig());
    EXPECT_EQ(messages.size(), 1);

    store.setPermissionGroup("1700000000", {"admins", " help ", ""});
    store.saveConfig();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1][0].toString().contains(R"("1700000000":{"name":"admins")"));
}

TEST_F(ConfigStoreTest, TwoIdenticalSavesSendUpdatePermissionsOnceToTheCommandPort)
{
    vq::test::ProgramCommandEnd program;
    ASSERT_TRUE(program.bind());
    vq::host::CommandPort commandPort;
    // Connected before the load, because the load already emits the message that is expected here.
    QObject::connect(&store, &ConfigStore::commandPortMessageReady, &commandPort,
                     &vq::host::CommandPort::sendConsoleCommand);
    writeCoreInfo(helpAndList);
    ASSERT_TRUE(store.loadConfig()); // the first save of the process always sends
    store.saveConfig();
    store.saveConfig();

    const QList<QByteArray> datagrams = program.receive(1);
    ASSERT_EQ(datagrams.size(), 1);
    EXPECT_EQ(datagrams[0], "+updatePermissions|" + store.getJSONPermissions().toUtf8() + "|");
}

TEST_F(ConfigStoreTest, KeepsStoredValuesWithTheirJsonTypes)
{
    writeCoreInfo(helpAndList);
    // The number 1 and the text "1" stand side by side, with a negative number, a boolean and a
    // nested object, so that any conversion on the way shows.
    const QJsonObject configuration{{"pvp", 1},
                                    {"motd", "1"},
                                    {"spawn-protection", -1},
                                    {"allow-flight", true},
                                    {"_level", QJsonObject{{"name", "w (DEFAULT)"}, {"action", "none"}}},
                                    {"_ts", "1700000000"}};
    writeEncrypted("data.bin", QJsonDocument(QJsonObject{{"hostingConfig", QJsonObject{{"c", configuration}}},
                                                         {"permissionsConfig", QJsonObject()},
                                                         {"laterKey", QJsonArray{1, "x"}}})
                                   .toJson());
    ASSERT_TRUE(store.loadConfig());

    // A second store has only the file to go by, so its values cannot come from the memory of the
    // first.
    ConfigStore reread(documents.path(), password, [] { return QString(); });
    ASSERT_TRUE(reread.loadConfig());
    EXPECT_EQ(reread.configuration("c")->values(), configuration);
    EXPECT_EQ(reread.configuration("c")->value("pvp"), QJsonValue(1));
    EXPECT_NE(reread.configuration("c")->value("pvp"), QJsonValue("1"));
    const QByteArray stored = storedPlaintext();
    EXPECT_TRUE(stored.contains(R"("pvp":1)")) << stored.toStdString();
    EXPECT_TRUE(stored.contains(R"("motd":"1")"));
    // A top-level key that the store has no use for is written back as it was.
    EXPECT_TRUE(stored.contains(R"("laterKey":[1,"x"])"));
}

TEST_F(ConfigStoreTest, EntriesItCannotReadIntoTypesSurviveALoadAndASave)
{
    writeCoreInfo(helpAndList);
    // Only c is an object. The text and the array cannot become configurations but must stay in
    // the file.
    const QJsonObject configurations{{"c", QJsonObject{{"gamemode", 0}}}, {"later", "a text"}, {"listed", QJsonArray{1}}};
    // Groups 5 and 6 lack a proper name and still count as groups, being objects. The number and
    // the null do not. The permission texts are already in normalised form, so the file can be
    // compared unchanged.
    const QJsonObject groups{
        {"0", QJsonObject{{"name", "default"}, {"perms", " help "}, {"options", ""}, {"colour", "red"},
                          {"limits", QJsonObject{{"tp", 3}}}}},
        {"5", QJsonObject{{"perms", " list "}, {"options", ""}}},
        {"6", QJsonObject{{"name", 6}, {"perms", ""}, {"options", ""}}},
        {"7", 7},
        {"8", QJsonValue::Null}};
    writeStore(configurations, groups);
    ASSERT_TRUE(store.loadConfig()); // loads and saves
    ConfigStore reread(documents.path(), password, [] { return QString(); });
    ASSERT_TRUE(reread.loadConfig());
    reread.saveConfig();

    const QJsonObject stored = QJsonDocument::fromJson(storedPlaintext()).object();
    // Two loads and three saves lie between writing and this comparison, by two different stores.
    EXPECT_EQ(stored.value("hostingConfig").toObject(), configurations);
    EXPECT_EQ(stored.value("permissionsConfig").toObject(), groups);
    EXPECT_EQ(reread.permissionsConfigArray(), (QStringList{"0", "5", "6"})) << "only groups are listed";
    const QJsonObject sent = QJsonDocument::fromJson(reread.getJSONPermissions().toUtf8()).object();
    EXPECT_EQ(sent.keys(), (QStringList{"0", "5", "6"})) << "the program is given groups only";
    EXPECT_EQ(sent.value("0").toObject().value("colour"), "red");

    // An edited group keeps its unknown keys; a stored entry of a name now used gives way.
    PermissionGroup renamed = reread.permissionsConfig().value("0");
    renamed.name = "everyone";
    reread.setPermissionGroup("0", renamed);
    // Id 7 held a bare number until now, and the new group takes its place. The same happens to
    // the text under later.
    reread.setPermissionGroup("7", {"seven", "", ""});
    reread.insertConfiguration("later", std::make_shared<ServerConfiguration>(QJsonObject{{"_name", "later"}}));
    reread.saveConfig();
    const QJsonObject saved = QJsonDocument::fromJson(storedPlaintext()).object();
    EXPECT_EQ(saved.value("permissionsConfig").toObject().value("0").toObject(),
              (QJsonObject{{"name", "everyone"}, {"perms", " help "}, {"options", ""}, {"colour", "red"},
                           {"limits", QJsonObject{{"tp", 3}}}}));
    EXPECT_EQ(saved.value("permissionsConfig").toObject().value("7").toObject().value("name"), "seven");
    EXPECT_EQ(saved.value("hostingConfig").toObject().value("later"), (QJsonObject{{"_name", "later"}}));
    // No configuration has taken this name, so the array is still there.
    EXPECT_EQ(saved.value("hostingConfig").toObject().value("listed"), QJsonArray{1});
}

TEST_F(ConfigStoreTest, HoldersShareOneRecordThatAReloadRefillsByName)
{
    writeCoreInfo(helpAndList);
    writeStore({{"survival", QJsonObject{{"gamemode", 0}}}, {"creative", QJsonObject{{"gamemode", 1}}}},
               {});
    ASSERT_TRUE(store.loadConfig());
    // Both calls return the same record, so a change made through one holder is seen by the other.
    const vq::store::ServerConfigurationPtr selected = store.configuration("survival");
    const vq::store::ServerConfigurationPtr editing = store.configuration("survival");
    ASSERT_TRUE(selected);

    editing->setValue("gamemode", 2);
    EXPECT_EQ(selected->value("gamemode"), QJsonValue(2));
    store.removeConfiguration("creative");
    // Puts gamemode 2 and the removal of creative into the file, which is the state the reload
    // below returns to.
    store.saveConfig();

    editing->setValue("gamemode", 3); // an edit that is cancelled by reloading
    ASSERT_TRUE(store.loadConfig());
    // Compares pointers: the reload has refilled the existing record, so holders need not fetch it
    // again.
    EXPECT_EQ(store.configuration("survival"), selected);
    // The value is the saved 2, neither the cancelled 3 nor the 0 of the first file.
    EXPECT_EQ(selected->value("gamemode"), QJsonValue(2));
    EXPECT_FALSE(store.configuration("creative"));
}

TEST_F(ConfigStoreTest, FailedWriteIsSurvivedAndLeavesNoTemporaryFile)
{
    writeCoreInfo(helpAndList);
    // A folder of that name cannot be read as the data file nor replaced by one, so the load falls
    // back to the default group and its save fails.
    ASSERT_TRUE(QDir(documents.path()).mkdir("data.bin")); // nothing can be moved into its place
    ASSERT_TRUE(store.loadConfig());
    EXPECT_EQ(store.permissionsConfigArray(), QStringList{"0"});
    // The permissions are sent even though writing them failed.
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(QFileInfo(path("data.bin")).isDir());
    // The filter lists files only, so the folder data.bin is left out and a leftover temporary
    // file would show up beside 2.bin.
    EXPECT_EQ(QDir(documents.path()).entryList(QDir::Files), QStringList{"2.bin"});
}
