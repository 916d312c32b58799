/*
 * Checks the file work below the plugins browser: how a folder is sorted into rows, how names are
 * cleaned and refused, and how far a path may go. The folder object keeps the current path and
 * answers a create, rename or copy with an outcome and a name, which the tests hold against the
 * disk. Separate tests check that a newer background listing replaces an older one and that the
 * plugins path stays under the documents folder.
 */
#include "config/PluginsFolder.h"
#include "config/PluginsListing.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace vq::config;
using Type = PluginEntry::Type;
using Outcome = PluginsFolder::Outcome;

namespace {

// A configuration folder with its plugins folder, and a folder beside it that the browser must
// never reach.
class PluginsFolderTest : public ::testing::Test
{
protected:
    PluginsFolderTest()
    {
        QDir(root.path()).mkpath(QStringLiteral("Config_1/plugins"));
        QDir(root.path()).mkpath(QStringLiteral("outside"));
        write(QStringLiteral("outside/keep.yml"), "outside");
    }

    QString path(const QString &relative) const { return root.filePath(relative); }
    QString plugins() const { return path(QStringLiteral("Config_1/plugins")); }

    void write(const QString &relative, const QByteArray &content) const
    {
        QDir(root.path()).mkpath(QFileInfo(relative).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    void mkdir(const QString &relative) const { QDir(root.path()).mkpath(relative); }

    QStringList names(const QString &relative) const
    {
        return QDir(path(relative)).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir root;
    // Has to follow root, whose path it is built from. The plugins folder is made later, in the
    // constructor body, so this object is created for a path that does not exist yet.
    PluginsFolder folder{plugins()};
};

} // namespace

TEST_F(PluginsFolderTest, ListsFoldersTextAndBinaryFilesInGroupsWithoutPhpNames)
{
    mkdir(QStringLiteral("Config_1/plugins/beta"));
    mkdir(QStringLiteral("Config_1/plugins/Alpha"));
    // The PHP ending hides a folder just as it hides a file.
    mkdir(QStringLiteral("Config_1/plugins/hidden.PHP"));
    write(QStringLiteral("Config_1/plugins/config.YML"), "a: 1\n");
    write(QStringLiteral("Config_1/plugins/empty.txt"), "");
    // C3 A9 is an accented e in UTF-8 and makes Notes.txt text, while the lone E9 in broken.yml is
    // not valid UTF-8 and makes that file binary in spite of its ending.
    write(QStringLiteral("Config_1/plugins/Notes.txt"), "caf\xC3\xA9");
    write(QStringLiteral("Config_1/plugins/broken.yml"), "caf\xE9");
    write(QStringLiteral("Config_1/plugins/x.php"), "<?php");
    write(QStringLiteral("Config_1/plugins/Y.PHAR"), "phar");
    write(QStringLiteral("Config_1/plugins/beta/deep.Phar"), "phar");
    write(QStringLiteral("Config_1/plugins/beta/inner.yml"), "b: 2");

    // Folders come first, then text files, then binary ones. Sorting ignores case within a group,
    // so Notes.txt follows empty.txt, and an empty file counts as text.
    EXPECT_EQ(listPluginsFolder(plugins(), true),
              (QList<PluginEntry>{{Type::RootFolder, "Alpha"},
                                  {Type::RootFolder, "beta"},
                                  {Type::TextFile, "config.YML"},
                                  {Type::TextFile, "empty.txt"},
                                  {Type::TextFile, "Notes.txt"},
                                  {Type::BinaryFile, "broken.yml"}}));
    EXPECT_EQ(listPluginsFolder(path("Config_1/plugins/beta"), false),
              (QList<PluginEntry>{{Type::Back, ".."}, {Type::TextFile, "inner.yml"}}));
    // Below the top the way back is listed even when the folder is missing, so there is still a
    // row to leave by. An empty path at the top gives no rows at all.
    EXPECT_EQ(listPluginsFolder(path("Config_1/plugins/missing"), false), (QList<PluginEntry>{{Type::Back, ".."}}));
    EXPECT_EQ(listPluginsFolder(QString(), true), QList<PluginEntry>());
}

TEST_F(PluginsFolderTest, WalksDownAndBackWithThePathAsTitle)
{
    mkdir(QStringLiteral("Config_1/plugins/a/b"));
    EXPECT_EQ(folder.title(), "Plugins/");
    ASSERT_TRUE(folder.enter(QStringLiteral("a")));
    ASSERT_TRUE(folder.enter(QStringLiteral("b")));
    EXPECT_EQ(folder.title(), "Plugins/a/b/");
    EXPECT_EQ(folder.actualPath(), plugins() + "/a/b");
    EXPECT_FALSE(folder.isAtRoot());
    folder.leave();
    folder.leave();
    EXPECT_EQ(folder.title(), "Plugins/");
    EXPECT_TRUE(folder.isAtRoot());
    EXPECT_EQ(folder.actualPath(), plugins());
}

TEST_F(PluginsFolderTest, NamesLoseTheirSlashesAndPhpNamesAreRefused)
{
    struct Case
    {
        const char *typed;
        Outcome outcome;
        const char *name;
    };
    // The cases run in order on one folder: the first makes abc, which the last then finds taken.
    // In "x.ph/p" the slash goes before the ending is tested, so the cleaned x.php is refused. A
    // name of slashes alone becomes empty and is refused.
    const Case cases[] = {
        {"a/b\\c", Outcome::Done, "abc"},
        {"a.Php", Outcome::Refused, "a.Php"},
        {"lib.PHAR", Outcome::Refused, "lib.PHAR"},
        {"x.ph/p", Outcome::Refused, "x.php"},
        {"/\\", Outcome::Refused, ""},
        {".", Outcome::NameTaken, "."},
        {"..", Outcome::NameTaken, ".."},
        {"abc", Outcome::NameTaken, "abc"},
    };
    for (const Case &test : cases) {
        const PluginsFolder::Result result = folder.createFile(QString::fromUtf8(test.typed));
        EXPECT_EQ(result.outcome, test.outcome) << test.typed;
        // A refusal may come back without a name, but if it brings one, it must be the cleaned
        // one.
        if (test.outcome != Outcome::Refused || result.name.size()) {
            EXPECT_EQ(result.name, QString::fromUtf8(test.name)) << test.typed;
        }
    }
    // A NUL would end the name on the disk, so that "x.php<NUL>" would make "x.php".
    const QString nul(QChar(0));
    EXPECT_EQ(folder.createFile("x.php" + nul).outcome, Outcome::Refused);
    // The NUL is dropped like a slash, which turns this into the taken name abc.
    EXPECT_EQ(folder.createFile("ab" + nul + "c").outcome, Outcome::NameTaken);
    EXPECT_EQ(folder.rename("abc", "abc.php" + nul).outcome, Outcome::Refused);
    EXPECT_EQ(names(QStringLiteral("Config_1/plugins")), QStringList{"abc"});
    EXPECT_EQ(folder.createFolder(QStringLiteral("abc")).outcome, Outcome::NameTaken);
    EXPECT_EQ(folder.createFolder(QStringLiteral("sub/")).outcome, Outcome::Done);
    EXPECT_EQ(listPluginsFolder(plugins(), true),
              (QList<PluginEntry>{{Type::RootFolder, "sub"}, {Type::TextFile, "abc"}}));
}

TEST_F(PluginsFolderTest, RenameAndCopyReportTakenNamesAndKeepTheEntryOtherwise)
{
    write(QStringLiteral("Config_1/plugins/one.yml"), "1");
    write(QStringLiteral("Config_1/plugins/two.yml"), "2");
    mkdir(QStringLiteral("Config_1/plugins/dir/inner"));
    write(QStringLiteral("Config_1/plugins/dir/inner/file.yml"), "f");

    struct Case
    {
        const char *typed;
        Outcome outcome;
        const char *name;
    };
    // None of these cases changes the disk, so one.yml is there for the next one. An empty name is
    // reported as taken here, whereas createFile() refuses a name that cleans to nothing. The
    // entry's own name is refused, not reported as taken.
    const Case cases[] = {
        {"", Outcome::NameTaken, ""},
        {"..", Outcome::NameTaken, ".."},
        {"two.yml", Outcome::NameTaken, "two.yml"},
        {"one.yml", Outcome::Refused, "one.yml"},
        {"one.php", Outcome::Refused, ""},
    };
    for (const Case &test : cases) {
        for (const PluginsFolder::Result &result :
             {folder.rename("one.yml", test.typed), folder.copy("one.yml", test.typed)}) {
            EXPECT_EQ(result.outcome, test.outcome) << test.typed;
            if (test.outcome == Outcome::NameTaken) {
                EXPECT_EQ(result.name, QString::fromUtf8(test.name));
            }
        }
    }
    EXPECT_EQ(names(QStringLiteral("Config_1/plugins")), (QStringList{"dir", "one.yml", "two.yml"}));

    // "d/ir2" becomes dir2 in the same folder, and the copy takes the nested file along.
    EXPECT_EQ(folder.copy("dir", "d/ir2").outcome, Outcome::Done);
    EXPECT_EQ(names(QStringLiteral("Config_1/plugins/dir2/inner")), QStringList{"file.yml"});
    EXPECT_EQ(folder.rename("one.yml", "uno.yml").outcome, Outcome::Done);
    // dir goes with its contents. ".." and an empty name must do nothing: as paths they would mean
    // Config_1 and the plugins folder itself, which the checks below find in place.
    folder.remove(QStringLiteral("dir"));
    folder.remove(QStringLiteral(".."));
    folder.remove(QString());
    EXPECT_EQ(names(QStringLiteral("Config_1/plugins")), (QStringList{"dir2", "two.yml", "uno.yml"}));
    EXPECT_EQ(names(QStringLiteral("Config_1")), QStringList{"plugins"});
}

TEST_F(PluginsFolderTest, ALinkToAFolderOutsideIsListedButNeverWalkedThrough)
{
    ASSERT_EQ(::symlink("../../outside", qPrintable(plugins() + "/escape")), 0);
    EXPECT_EQ(listPluginsFolder(plugins(), true), (QList<PluginEntry>{{Type::BinaryFile, "escape"}}));
    EXPECT_FALSE(folder.enter(QStringLiteral("escape")));
    EXPECT_FALSE(folder.enter(QStringLiteral("..")));
    EXPECT_TRUE(folder.isAtRoot());

    // The link itself is copied and later removed, not the folder it points to.
    EXPECT_EQ(folder.copy("escape", "escape2").outcome, Outcome::Done);
    EXPECT_TRUE(QFileInfo(plugins() + "/escape2").isSymLink());
    folder.remove(QStringLiteral("escape"));
    folder.remove(QStringLiteral("escape2"));
    EXPECT_EQ(names(QStringLiteral("Config_1/plugins")), QStringList());
    EXPECT_EQ(names(QStringLiteral("outside")), QStringList{"keep.yml"});
}

TEST_F(PluginsFolderTest, WithoutAPluginsFolderNothingIsListedOrMade)
{
    // Built without a path, so there is no folder to join a name to, and names that pass elsewhere
    // are refused here.
    PluginsFolder none;
    EXPECT_EQ(none.actualPath(), QString());
    EXPECT_EQ(none.createFile(QStringLiteral("a.yml")).outcome, Outcome::Refused);
    EXPECT_EQ(none.createFolder(QStringLiteral("a")).outcome, Outcome::Refused);
    EXPECT_FALSE(none.enter(QStringLiteral("Config_1")));
}

TEST(PluginsListing, AnswersOnlyTheLatestRequestOnTheMainThread)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("a"));
    PluginsListing listing;
    QSignalSpy listed(&listing, &PluginsListing::listed);
    // The second start overtakes this request. Its answer would hold a Back row for the missing
    // folder, which the list expected below does not have.
    listing.start(root.filePath(QStringLiteral("missing")), false);
    listing.start(root.path(), true);
    EXPECT_TRUE(listing.isListing());
    ASSERT_TRUE(listed.wait(5000));
    // Gives a late answer to the first request the chance to arrive before the signals are
    // counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.at(0).at(0).value<QList<PluginEntry>>(), (QList<PluginEntry>{{Type::RootFolder, "a"}}));
    EXPECT_FALSE(listing.isListing());
}

TEST(PluginsFolderPath, StaysInsideTheDocumentsFolder)
{
    // The path is judged after its ".." steps are resolved: "Config_1/../Config_2" ends below
    // /docs and is accepted, while "Config_1/../.." leaves it and gives an empty path. An empty
    // name and "." mean the documents folder itself and give an empty path as well.
    const struct
    {
        const char *configDirectory;
        const char *path;
    } cases[] = {
        {"Config_17", "/docs/Config_17/plugins"},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"../elsewhere", ""},
        {"Config_1/../..", ""},
        {"Config_1/../Config_2", "/docs/Config_2/plugins"},
    };
    for (const auto &test : cases)
        EXPECT_EQ(pluginsFolderPath(QStringLiteral("/docs/"), QString::fromUtf8(test.configDirectory)),
                  QString::fromUtf8(test.path))
            << test.configDirectory;
}
