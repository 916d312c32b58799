/*
 * Tests what the world lists show: created worlds, downloaded ones, those with an update and the
 * online catalogue, together with the helpers for row height, numbers in entries and ratings.
 * Local state comes from folders through reloadFromFolders, remote state from a JSON reply through
 * applyCatalogue. A reload empties the catalogue, so tests that need both load the folders first.
 * The boolean given to entries and createdWorlds chooses between the full list and the result of
 * the last search.
 */
#include "worlds/WorldCatalogEntry.h"
#include "worlds/WorldFolders.h"
#include "worlds/WorldLists.h"
#include "worlds/WorldRating.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

using namespace vq::worlds;
using Entries = WorldLists::Entries;

namespace {

// The filename follows from id and name, so world(1, "A") belongs to the folder "1 - A". The id is
// a QJsonValue because entries may carry it as a number or as text.
QJsonObject world(const QJsonValue &id, const QString &name, qint64 version = 1,
                  const QString &description = QString())
{
    return {{"id", id},
            {"name", name},
            {"description", description},
            {"version", version},
            {"filename", QStringLiteral("%1 - %2").arg(id.toVariant().toString(), name)}};
}

QStringList namesOf(const QList<QJsonObject> &entries)
{
    QStringList names;
    for (const QJsonObject &entry : entries)
        names << catalogEntry::name(entry);
    return names;
}

// The reply has two lists, the whole catalogue and the worlds the account owns. They are
// independent here, so a test can leave a world unowned.
QString catalogueReply(const QList<QJsonObject> &worlds, const QList<QJsonObject> &owned)
{
    QJsonArray all;
    for (const QJsonObject &entry : worlds)
        all.append(entry);
    QJsonArray mine;
    for (const QJsonObject &entry : owned)
        mine.append(entry);
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"worlds", all}, {"ownedWorlds", mine}}).toJson());
}

class WorldListsTest : public ::testing::Test
{
protected:
    void addDownloaded(const QJsonObject &entry)
    {
        writeConfig(catalogEntry::filename(entry), QJsonDocument(entry).toJson());
    }

    void writeConfig(const QString &folder, const QByteArray &content)
    {
        const QString path = documents.filePath("tworlds/" + folder + "/data/config");
        // Opening a file for writing does not create its folders, so these have to exist first.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir documents;
    WorldLists lists;
};

} // namespace

TEST_F(WorldListsTest, MatchesTheAccountsWorldsAgainstTheDownloadedOnesByIdAndVersion)
{
    addDownloaded(world(1, "A", 1));
    addDownloaded(world(QStringLiteral("2"), "B", 2)); // an id as text matches by its value
    lists.reloadFromFolders(documents.path());
    // The description exists in the catalogue's entry but not in the local one, so the comparison
    // below shows which of the two the Update list holds.
    const QJsonObject catalogueA = world(1, "A", 2, "the catalogue's A");
    lists.applyCatalogue(catalogueReply({catalogueA, world(2, "B", 2), world(3, "C"), world(4, "D")},
                                        {catalogueA, world(2, "B", 2), world(3, "C")}));

    // World 1 is on disk in version 1 and in the catalogue in version 2, so it moves from
    // Downloaded to Update. World 4 is not owned and is therefore missing from NotDownloaded.
    EXPECT_EQ(lists.entries(Entries::Update, false), QList<QJsonObject>{catalogueA});
    EXPECT_EQ(namesOf(lists.entries(Entries::Downloaded, false)), QStringList{"B"});
    EXPECT_EQ(namesOf(lists.entries(Entries::NotDownloaded, false)), QStringList{"C"});
    const struct
    {
        qint64 id;
        WorldKind kind;
    } kinds[] = {{1, WorldKind::Update},
                 {2, WorldKind::Downloaded},
                 {3, WorldKind::NotDownloaded},
                 {4, WorldKind::NotDownloaded}};
    // The kind is looked up by id alone: the name "any" matches no world, and world 2 counts as
    // downloaded although version 1 is passed and 2 is on disk. An unowned world such as 4 still
    // gets the kind NotDownloaded.
    for (const auto &k : kinds)
        EXPECT_EQ(lists.kindOf(world(k.id, "any")), k.kind) << k.id;
}

TEST_F(WorldListsTest, ABrokenConfigLeavesOnlyThatWorldOut)
{
    for (int id = 1; id <= 4; ++id)
        addDownloaded(world(id, QStringLiteral("W%1").arg(id)));
    // The folder is named like a proper download, so only the content of its config can exclude
    // it.
    writeConfig("5 - Broken", "{ not json");
    lists.reloadFromFolders(documents.path());
    EXPECT_EQ(namesOf(lists.entries(Entries::Downloaded, false)),
              (QStringList{"W1", "W2", "W3", "W4"}));
}

TEST_F(WorldListsTest, ARebuildEmptiesEveryListAndSortsCreatedWorlds)
{
    for (const char *name : {"beta (Flat)", "Alpha (Default)", "gamma (Default)"})
        QDir().mkpath(documents.filePath(QStringLiteral("RUN/worlds/") + name));
    // Applied before the reload on purpose: the reload has to drop these catalogue entries again.
    lists.applyCatalogue(catalogueReply({world(1, "A")}, {world(1, "A")}));
    lists.reloadFromFolders(documents.path());
    EXPECT_EQ(lists.createdWorlds(false),
              (QStringList{"Alpha (Default)", "beta (Flat)", "gamma (Default)"}));
    EXPECT_TRUE(lists.entries(Entries::Catalogue, false).isEmpty());
    EXPECT_TRUE(lists.entries(Entries::NotDownloaded, false).isEmpty());
}

TEST_F(WorldListsTest, SortsTheCatalogueDescendingByTheChosenKey)
{
    // Ratings arrive as numbers or as text, so the lambda takes either.
    auto entry = [](int id, int downloads, const QJsonValue &rating) {
        QJsonObject e = world(id, QStringLiteral("W%1").arg(id));
        e.insert("download_count", downloads);
        e.insert("rating", rating);
        return e;
    };
    lists.applyCatalogue(catalogueReply(
        {entry(2, 50, 4.5), entry(10, 5, QStringLiteral("3.9")), entry(7, 500, 1)}, {}));
    // The values are chosen so that each key gives a different order. Ids must be compared as
    // numbers: as text, "10" would come after "7" and "2" in a descending sort. The text rating
    // "3.9" has to land between 4.5 and 1.
    const struct
    {
        WorldLists::SortKey key;
        QStringList order;
    } cases[] = {{WorldLists::SortKey::Id, {"W10", "W7", "W2"}},
                 {WorldLists::SortKey::DownloadCount, {"W7", "W2", "W10"}},
                 {WorldLists::SortKey::Rating, {"W2", "W10", "W7"}}};
    for (const auto &c : cases) {
        // The new key takes effect without applying the catalogue again.
        lists.setSortKey(c.key);
        EXPECT_EQ(namesOf(lists.entries(Entries::Catalogue, false)), c.order);
        // Each name contains a W, so the search keeps the three entries and its result must have
        // the same order as the full list.
        lists.search(WorldLists::Segment::Catalogue, "w");
        EXPECT_EQ(namesOf(lists.entries(Entries::Catalogue, true)), c.order);
    }
}

TEST_F(WorldListsTest, SearchesNamesThenDescriptionsInBothSegments)
{
    QDir().mkpath(documents.filePath("RUN/worlds/Sky (Default)"));
    QDir().mkpath(documents.filePath("RUN/worlds/Castle (Default)"));
    addDownloaded(world(1, "Skyline"));
    // Matches through its description and in another case than the search text; "Keep" matches in
    // neither field.
    addDownloaded(world(2, "Reef", 1, "under a clear SKY"));
    addDownloaded(world(3, "Keep", 1, "stone walls"));
    lists.reloadFromFolders(documents.path());
    lists.applyCatalogue(catalogueReply({world(4, "Sky Islands"), world(5, "Desert")}, {}));

    // The second run shows that a search replaces the earlier result instead of adding to it.
    for (int run = 0; run < 2; ++run) {
        lists.search(WorldLists::Segment::MyWorlds, "sky");
        EXPECT_EQ(lists.createdWorlds(true), QStringList{"Sky (Default)"});
        EXPECT_EQ(namesOf(lists.entries(Entries::Downloaded, true)), (QStringList{"Skyline", "Reef"}));
    }
    // Searching one segment leaves the other without results, although "Sky Islands" would match.
    EXPECT_TRUE(lists.entries(Entries::Catalogue, true).isEmpty());
    lists.search(WorldLists::Segment::Catalogue, "SKY");
    EXPECT_EQ(namesOf(lists.entries(Entries::Catalogue, true)), QStringList{"Sky Islands"});
}

TEST(WorldRows, CatalogueRowsAreHalfTheWidthOverOnePointThreeThreeOr200WhenNarrow)
{
    EXPECT_EQ(catalogueRowHeight(320), 200);
    // The formula would give about 141 here, but narrow widths get the fixed 200.
    EXPECT_EQ(catalogueRowHeight(375), 200);
    EXPECT_EQ(catalogueRowHeight(398), 200);
    EXPECT_NEAR(catalogueRowHeight(414), 155.639, 0.001);
    // The height is rounded to single precision on its way, so an exact comparison needs the same
    // cast; the plain double differs in its last digits.
    EXPECT_EQ(catalogueRowHeight(414), double(float(414 / 1.33 * 0.5)));
}

TEST(WorldCatalogEntry, ReadsNumbersFromNumbersAndTexts)
{
    // Integers are cut, not rounded, and are read from the start of a text, so " 7 worlds" gives
    // 7, while the floating-point reading needs the whole text to be a number and gives 0. Numbers
    // outside the 64-bit range give 0 as integers, since converting them directly is undefined in
    // C++. The lowest value, -2^63, is exact as a double and still fits.
    const struct
    {
        QJsonValue value;
        qint64 integer;
        double number;
    } cases[] = {{12, 12, 12},     {12.7, 12, 12.7}, {"12", 12, 12},  {" 7 worlds", 7, 0},
                 {"3.5", 3, 3.5},  {"-1", -1, -1},   {"abc", 0, 0},   {QJsonValue(), 0, 0},
                 {true, 0, 0},     {1e77, 0, 1e77},  {-1e19, 0, -1e19},
                 {-9223372036854775808.0, std::numeric_limits<qint64>::min(), -9223372036854775808.0}};
    for (const auto &c : cases) {
        EXPECT_EQ(catalogEntry::integerValue(c.value), c.integer) << c.value.toVariant().toString().toStdString();
        EXPECT_EQ(catalogEntry::floatValue(c.value), c.number) << c.value.toVariant().toString().toStdString();
    }
}

TEST(WorldRating, RoundsHalvesAwayFromZeroAndStoresSixDecimals)
{
    // Rounding halves to even would turn 2.5 into 2, 4.5 into 4 and -0.5 into 0.
    const struct
    {
        double given;
        int sent;
    } cases[] = {{0, 0}, {2.5, 3}, {3.49, 3}, {4.5, 5}, {5, 5}, {-0.5, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(worldRating::rounded(c.given), c.sent) << c.given;
    EXPECT_EQ(worldRating::storedText(4), "4.000000");
    EXPECT_EQ(worldRating::storedText(3.5), "3.500000");
}

TEST(WorldRating, SaveRatingRewritesTheWorldsConfigKeepingItsOtherKeys)
{
    QTemporaryDir documents;
    QJsonObject entry = world(12, "Sky");
    entry.insert("rating", -1);
    entry.insert("extra", QJsonArray{1, "two"});
    // Only the folder is made, not the config, so the keys checked below come from the entry that
    // is passed in.
    QDir().mkpath(documents.filePath("tworlds/12 - Sky/data"));

    ASSERT_TRUE(worldRating::saveRating(documents.path(), entry, 4));
    QFile config(documents.filePath("tworlds/12 - Sky/data/config"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QByteArray text = config.readAll();
    QJsonObject expected = entry;
    // The rating is stored as text even though the entry held a number. QJsonObject keeps its keys
    // sorted, so the bytes can be compared whatever the order of insertion.
    expected.insert("rating", "4.000000");
    EXPECT_EQ(text, QJsonDocument(expected).toJson(QJsonDocument::Compact));

    // With a path in it, the filename would lead out of tworlds, and nothing may be saved there.
    entry.insert("filename", "../12 - Sky");
    EXPECT_FALSE(worldRating::saveRating(documents.path(), entry, 2));
}
