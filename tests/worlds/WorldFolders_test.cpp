/*
 * Checks how folder names and paths of worlds are taken apart and put together. Created worlds
 * live in RUN/worlds as "name (type)", downloaded ones in tworlds as "id - name". The parsing and
 * path tests work on strings alone, while the listing tests build real folders in a temporary
 * directory.
 */
#include "worlds/WorldFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vq::worlds;
using namespace vq::worlds::worldFolders;

TEST(WorldFolders, TakesCreatedWorldNamesApart)
{
    // The first " (" ends the name, and the type stops at the next closing bracket, so "A (B) (C)"
    // gives A and B. An opened but empty bracket gives an empty type, no bracket gives none, and
    // then the whole folder name is shown as the type.
    const struct
    {
        QString folder;
        QString name;
        std::optional<QString> type;
        QString shownType;
    } cases[] = {
        {"Castle (Default)", "Castle", "Default", "Default"},
        {"A (B) (C)", "A", "B", "B"},
        {"A (", "A", "", ""},
        {"Castle", "Castle", std::nullopt, "Castle"},
        {"My World (12 - Sky)", "My World", "12 - Sky", "12 - Sky"},
    };
    for (const auto &c : cases) {
        const std::string what = c.folder.toStdString();
        EXPECT_EQ(worldName(c.folder), c.name) << what;
        EXPECT_EQ(worldType(c.folder), c.type) << what;
        EXPECT_EQ(shownWorldType(c.folder), c.shownType) << what;
    }
    EXPECT_EQ(worldFolderName("Castle", "Default"), "Castle (Default)");
}

TEST(WorldFolders, DownloadedWorldDisplayNames)
{
    // The cut is at the first " - ", so later ones stay part of the name.
    EXPECT_EQ(downloadedWorldDisplayName("12 - Sky"), "Sky");
    EXPECT_EQ(downloadedWorldDisplayName("12 - Sky - Island"), "Sky - Island");
    EXPECT_EQ(downloadedWorldDisplayName("Sky"), std::nullopt);
}

TEST(WorldFolders, ListsOnlyCreatedWorldFolderNames)
{
    QTemporaryDir documents;
    const QDir worlds(documents.filePath("RUN/worlds"));
    ASSERT_TRUE(worlds.mkpath("Castle (Default)"));
    ASSERT_TRUE(worlds.mkpath("Sky (Sky)"));
    QFile notes(worlds.filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));

    QStringList listed = createdWorlds(documents.path());
    // Sorted here so that the test does not depend on the order in which the folders are listed.
    listed.sort();
    EXPECT_EQ(listed, QStringList({"Castle (Default)", "Sky (Sky)"}));

    // Without RUN/worlds the list is just empty, whereas downloadedWorlds tells a missing folder
    // from an empty one.
    QTemporaryDir empty;
    EXPECT_TRUE(createdWorlds(empty.path()).isEmpty());
}

TEST(WorldFolders, DownloadedWorldsAreNothingWithoutTheirFolder)
{
    QTemporaryDir documents;
    EXPECT_EQ(downloadedWorlds(documents.path()), std::nullopt);
    ASSERT_TRUE(QDir(documents.path()).mkpath("tworlds/12 - Sky"));
    EXPECT_EQ(downloadedWorlds(documents.path()), QStringList{"12 - Sky"});
}

TEST(WorldFolders, PathsStayInsideTheirFolder)
{
    // Nothing is created under this folder: the paths are composed without looking at the disk.
    const QString docs = "/docs";
    EXPECT_EQ(levelDatPath(docs, "Castle (Default)"), "/docs/RUN/worlds/Castle (Default)/level.dat");

    const auto sky = DownloadedWorld::at(docs, "12 - Sky");
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->folderPath(), "/docs/tworlds/12 - Sky");
    EXPECT_EQ(sky->worldPath(), "/docs/tworlds/12 - Sky/world");
    EXPECT_EQ(sky->configPath(), "/docs/tworlds/12 - Sky/data/config");
    EXPECT_EQ(sky->imagePath("a.jpg"), "/docs/tworlds/12 - Sky/data/a.jpg");

    // The zero character matters because system calls take it as the end of a path, so the checked
    // name and the opened one would differ.
    for (const QString &name : QStringList{"", ".", "..", "../x", "a/b", "a\\b", QString("a") + QChar(0)}) {
        const std::string what = name.toStdString();
        EXPECT_FALSE(isPlainEntryName(name)) << what;
        EXPECT_FALSE(DownloadedWorld::at(docs, name)) << what;
        EXPECT_FALSE(sky->imagePath(name)) << what;
        EXPECT_FALSE(createdWorldPath(docs, name)) << what;
    }
    // Two leading dots are harmless when more follows; "." and ".." are refused as whole names.
    EXPECT_TRUE(isPlainEntryName("..a"));
}
