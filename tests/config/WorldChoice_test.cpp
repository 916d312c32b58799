/*
 * Checks how a chosen world and a typed name are turned into a world folder and configuration
 * entries, and which worlds the picker offers. Each test lays out folders under a fake host's
 * documents, calls settleWorldChoice or worldPickerEntries, and then looks at both the result and
 * the disk. settleWorldChoice edits the configuration in place and returns a refusal, or nothing
 * on success. Downloaded worlds lie in "tworlds", created ones in "RUN/worlds".
 */
#include "config/LevelChoice.h"
#include "config/WorldChoice.h"
#include "tests/config/FakeSettingsHost.h"
#include "worlds/LevelMetadata.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vq::config;
using vq::worlds::NbtCompound;
using vq::worlds::NbtTag;

namespace {

class WorldChoiceTest : public ::testing::Test
{
protected:
    // Writes a minimal world: a level.dat named "original" and one database file. A copy can then
    // be told from its source by the level name, and the database file shows that subfolders are
    // copied too.
    void addWorld(const QString &folder) const
    {
        NbtCompound root;
        root.insert("LevelName", NbtTag(QStringLiteral("original")));
        root.insert("SpawnX", NbtTag(std::int32_t(7)));
        host.writeDocument(folder + "/level.dat", vq::worlds::levelDat::build(root).value());
        host.writeDocument(folder + "/db/000001.ldb", "chunks");
    }

    // Gives an empty string if the file can't be opened or parsed, or if LevelName is absent or
    // not a string. A comparison with a folder name then fails instead of crashing.
    QString levelNameIn(const QString &createdWorld) const
    {
        QFile file(host.documentFile("RUN/worlds/" + createdWorld + "/level.dat"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const auto root = vq::worlds::levelDat::readRoot(file.readAll());
        const NbtTag *name = root ? root->find("LevelName") : nullptr;
        return name && name->get<QString>() ? *name->get<QString>() : QString();
    }

    // Starts with level type DEFAULT, so a flat world passes only if settling really changes the
    // type.
    QJsonObject choosing(const QString &name, const QString &action) const
    {
        return {{"_level", LevelChoice{name, action}.toJson()}, {"level-type", "DEFAULT"}};
    }

    // Mutable so that the const helpers can write files through it.
    mutable vq::test::FakeSettingsHost host;
};

} // namespace

TEST_F(WorldChoiceTest, DoneRefusesAMissingWorldAMissingNameAndATakenFolder)
{
    // Typing "Home" for a new default world leads to this same folder name, which sets up the last
    // case.
    QDir().mkpath(host.documentFile("RUN/worlds/Home (Default)"));
    struct Case
    {
        QJsonObject configuration;
        std::optional<QString> typed;
        const char *title;
    };
    // The third name consists solely of characters that are dropped from names, so nothing is left
    // of it and it counts as missing, like the empty one before it.
    const Case cases[] = {
        {QJsonObject{}, std::nullopt, "Error: No World Selected"},
        {choosing("Default", LevelChoice::newDefault), QString(), "Error: No World Name"},
        {choosing("Default", LevelChoice::newDefault), QString("()-/"), "Error: No World Name"},
        {choosing("Default", LevelChoice::newDefault), QString("Home"), "Error: Invalid World Name"},
    };
    for (const Case &c : cases) {
        // Works on a copy, since settling edits its argument, and the untouched case is needed for
        // the comparison below.
        QJsonObject configuration = c.configuration;
        const auto refusal = settleWorldChoice(configuration, c.typed, host);
        ASSERT_TRUE(refusal) << c.title;
        EXPECT_EQ(refusal->title, c.title);
        EXPECT_EQ(configuration, c.configuration) << "a refusal changes nothing";
    }
    EXPECT_EQ(QDir(host.documentFile("RUN/worlds")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{"Home (Default)"});
}

TEST_F(WorldChoiceTest, NewWorldsAreMadeAndNamedByNameAndType)
{
    QDir().mkpath(host.documentFile("RUN/worlds/Home (Default)"));
    addWorld("tworlds/12 - Castle/world");
    addWorld("RUN/worlds/Base (Flat)");
    struct Case
    {
        LevelChoice choice;
        QString typed;
        QString folder;
        QString levelType;
        bool copied;
    };
    // A new world gets its type as suffix, so "Home (Flat)" doesn't clash with "Home (Default)". A
    // copy takes the suffix from its source: "12 - Castle" gives "Castle" without the number, and
    // "Base (Flat)" gives "Flat". Copies get level type DEFAULT, even from a flat source. Brackets
    // and hyphens are dropped from the typed name: "My(World)-1" becomes "MyWorld1".
    const Case cases[] = {
        {{"Default", LevelChoice::newDefault}, "My(World)-1", "MyWorld1 (Default)", "DEFAULT", false},
        {{"Flat", LevelChoice::newFlat}, "Home", "Home (Flat)", "FLAT", false},
        {{"12 - Castle", LevelChoice::copyOfDownloaded}, "Home", "Home (Castle)", "DEFAULT", true},
        {{"Base (Flat)", LevelChoice::copyOfCreated}, "Two", "Two (Flat)", "DEFAULT", true},
    };
    for (const Case &c : cases) {
        QJsonObject configuration = choosing(c.choice.name, c.choice.action);
        ASSERT_FALSE(settleWorldChoice(configuration, c.typed, host)) << qPrintable(c.folder);
        EXPECT_EQ(configuration.value("level-name"), c.folder);
        EXPECT_EQ(configuration.value("level-type"), c.levelType);
        // After settling, the choice points to the finished world as an existing one, so settling
        // the same configuration again would not ask for another new world or copy.
        EXPECT_EQ(LevelChoice::fromJson(configuration.value("_level")),
                  (LevelChoice{c.folder, LevelChoice::existing}));
        EXPECT_TRUE(QFileInfo(host.documentFile("RUN/worlds/" + c.folder)).isDir());
        if (c.copied) {
            EXPECT_EQ(levelNameIn(c.folder), c.folder) << "the copy's level name is rewritten";
            EXPECT_TRUE(QFile::exists(host.documentFile("RUN/worlds/" + c.folder + "/db/000001.ldb")));
        }
    }
    EXPECT_EQ(levelNameIn("Base (Flat)"), "original") << "the source world stays as it was";
}

TEST_F(WorldChoiceTest, AnExistingWorldIsUsedUnchanged)
{
    // No name is typed and no folder is made beforehand: for an existing world the call neither
    // checks that the folder is there nor creates it. The level type still goes from FLAT to
    // DEFAULT.
    QJsonObject configuration = choosing("Base (Flat)", LevelChoice::existing);
    configuration.insert("level-type", "FLAT");
    ASSERT_FALSE(settleWorldChoice(configuration, std::nullopt, host));
    EXPECT_EQ(configuration.value("level-name"), "Base (Flat)");
    EXPECT_EQ(configuration.value("level-type"), "DEFAULT");
    EXPECT_FALSE(QFileInfo::exists(host.documentFile("RUN/worlds/Base (Flat)")));
}

TEST_F(WorldChoiceTest, PickerListsNewKindsFirstAndSortsEachList)
{
    QDir().mkpath(host.documentFile("tworlds/3 - zeta"));
    QDir().mkpath(host.documentFile("tworlds/12 - Alpha"));
    QDir().mkpath(host.documentFile("RUN/worlds/b (Default)"));
    QDir().mkpath(host.documentFile("RUN/worlds/A (Flat)"));
    // Has no type in brackets at the end, and must not appear in either list.
    QDir().mkpath(host.documentFile("RUN/worlds/not a world"));

    // With true the list offers new worlds and copies, with false the created worlds to use as
    // they are. The numbers of downloaded worlds don't sort by value: 12 comes before 3.
    const QList<LevelChoice> made = worldPickerEntries(host.documentsPath(), true);
    const QList<LevelChoice> expected = {
        {"Default", LevelChoice::newDefault},        {"Flat", LevelChoice::newFlat},
        {"12 - Alpha", LevelChoice::copyOfDownloaded}, {"3 - zeta", LevelChoice::copyOfDownloaded},
        {"A (Flat)", LevelChoice::copyOfCreated},    {"b (Default)", LevelChoice::copyOfCreated},
    };
    EXPECT_EQ(made, expected);
    const QList<LevelChoice> existing = worldPickerEntries(host.documentsPath(), false);
    EXPECT_EQ(existing, (QList<LevelChoice>{{"A (Flat)", LevelChoice::existing},
                                            {"b (Default)", LevelChoice::existing}}));
    EXPECT_EQ(indexOfChoice(made, LevelChoice{"3 - zeta", LevelChoice::copyOfDownloaded}), 3);
    // Name and action must both match. A choice that isn't found gives 0, the first entry, just
    // like having no choice.
    EXPECT_EQ(indexOfChoice(made, LevelChoice{"3 - zeta", LevelChoice::existing}), 0);
    EXPECT_EQ(indexOfChoice(made, std::nullopt), 0);

    vq::test::FakeSettingsHost empty;
    EXPECT_TRUE(worldPickerEntries(empty.documentsPath(), false).isEmpty());
}
