/*
 * Runs the file operations of DocumentFiles on a real temporary folder and judges them by both
 * their answers and what is on disk afterwards. The fixture gives the tests that folder, a
 * DocumentFiles rooted in it, and helpers that take paths relative to it. The tests cover
 * replacing, failing and deleting, then the refusals: paths outside the folder, the folder itself,
 * and a source and destination that overlap. The last test needs no folder and checks the hex
 * rendering of bytes.
 */
#include "app/DocumentFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vq::app::DocumentFiles;

namespace {

class DocumentFilesTest : public ::testing::Test
{
protected:
    QString path(const QString &relative) const { return folder.filePath(relative); }

    // Creates the parent folders first, as QFile opens no file in a missing folder. The ASSERT
    // ends just this helper, and the calling test goes on.
    void write(const QString &relative, const QByteArray &content) const
    {
        QDir(folder.path()).mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // A file that cannot be opened reads as "<missing>", so one comparison covers content and
    // absence and still tells an empty file from no file.
    QByteArray read(const QString &relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    bool exists(const QString &relative) const { return QFileInfo::exists(path(relative)); }

    // Must stay above files, whose initialiser uses its path, since members are built in the order
    // they are declared.
    QTemporaryDir folder;
    DocumentFiles files{folder.path()};
};

} // namespace

TEST_F(DocumentFilesTest, CopyIntoFolderKeepsOrReplacesTheDestination)
{
    struct Case
    {
        bool sourceExists;
        bool destinationExists;
        bool overwrite;
        QByteArray expected;
    };
    const Case cases[] = {
        {true, false, false, "new"},
        {true, true, false, "old"},
        {true, true, true, "new"},
        {false, true, true, "<missing>"}, // the old one goes, nothing comes
        {false, false, false, "<missing>"},
    };
    for (const Case &c : cases) {
        // Clears what the previous case left, so that the two flags alone decide which files
        // exist.
        QFile::remove(path("php.ini"));
        QDir(path("RUN")).removeRecursively();
        QDir(folder.path()).mkpath("RUN");
        if (c.sourceExists)
            write("php.ini", "new");
        if (c.destinationExists)
            write("RUN/php.ini", "old");
        const QString answered = files.copyToDocuments("php.ini", "/RUN/", c.overwrite);
        // The answer is the cleaned full path of the destination, even in the cases where nothing
        // was copied.
        EXPECT_EQ(answered, QDir::cleanPath(path("RUN/php.ini")));
        EXPECT_EQ(read("RUN/php.ini"), c.expected)
            << c.sourceExists << c.destinationExists << c.overwrite;
    }
}

TEST_F(DocumentFilesTest, CopyAndMoveReplaceAWholeFolderWithoutMerging)
{
    // The copy goes first and leaves "to" filled, so the move then has to replace the copied files
    // as well as the stale one.
    for (const bool move : {false, true}) {
        QDir(path("from")).removeRecursively();
        write("from/a.txt", "a");
        write("from/sub/.hidden", "h");
        write("to/stale.txt", "stale");
        EXPECT_TRUE(move ? files.moveDirectory("from", "to") : files.copyDirectory("from", "to"));
        EXPECT_EQ(read("to/a.txt"), "a");
        EXPECT_EQ(read("to/sub/.hidden"), "h");
        EXPECT_FALSE(exists("to/stale.txt")) << "move " << move;
        EXPECT_EQ(exists("from/a.txt"), !move);
    }
}

TEST_F(DocumentFilesTest, FailedCopyOrMoveLeavesNoDestination)
{
    write("to/stale.txt", "stale");
    EXPECT_FALSE(files.copyDirectory("absent", "to"));
    EXPECT_FALSE(exists("to"));
    // The failed copy has already removed "to", so the folder is made again before the move is
    // tried.
    write("to/stale.txt", "stale");
    EXPECT_FALSE(files.moveDirectory("absent", "to"));
    EXPECT_TRUE(exists("to/stale.txt")) << "a move without a source removes nothing";
}

TEST_F(DocumentFilesTest, CreateAndDeleteAnswerAsTheFileSystemStands)
{
    EXPECT_TRUE(files.createDirectory("RUN/worlds"));
    EXPECT_TRUE(files.createDirectory("RUN/worlds")) << "an existing folder counts as success";
    write("RUN/worlds/w/level.dat", "x");
    EXPECT_TRUE(files.deleteDirectory("RUN"));
    EXPECT_FALSE(exists("RUN"));
    EXPECT_FALSE(files.deleteDirectory("RUN")) << "nothing was there";
    // A plain file is accepted too, despite the method's name.
    write("veskBans.cfg", "b");
    EXPECT_TRUE(files.deleteDirectory("veskBans.cfg"));
}

TEST_F(DocumentFilesTest, PathsLeadingOutsideTheDocumentsFolderAreRefused)
{
    QTemporaryDir outside;
    // Both temporary folders lie side by side, so going up one level and down again reaches the
    // other: from /tmp/a to /tmp/b the path is "../b".
    const QString escape = QStringLiteral("../") + QFileInfo(outside.path()).fileName();
    EXPECT_FALSE(files.deleteDirectory(escape));
    EXPECT_TRUE(QFileInfo::exists(outside.path()));
    EXPECT_FALSE(files.createDirectory("../elsewhere"));
    // The source exists, so the refusal can come only from the destination.
    write("a.txt", "a");
    EXPECT_FALSE(files.copyDirectory("a.txt", "../../a.txt"));
}

TEST_F(DocumentFilesTest, TheDocumentsFolderItselfIsNeverDeletedCopiedOrMoved)
{
    write("Config_1/plugins/a.phar", "a");
    write("data.bin", "d");
    // Different spellings of the documents folder itself. "Config_1/.." goes down and up again,
    // and "/" counts as relative to the documents folder and not as the root of the file system.
    for (const QString &itself : {QString(), QStringLiteral("."), QStringLiteral("Config_1/.."),
                                  QStringLiteral("./"), QStringLiteral("/")}) {
        EXPECT_FALSE(files.deleteDirectory(itself)) << itself.toStdString();
        EXPECT_FALSE(files.copyDirectory(itself, "copy")) << itself.toStdString();
        EXPECT_FALSE(files.copyDirectory("data.bin", itself)) << itself.toStdString();
        EXPECT_FALSE(files.moveDirectory(itself, "moved")) << itself.toStdString();
        EXPECT_FALSE(files.moveDirectory("data.bin", itself)) << itself.toStdString();
        // Its answer is not looked at here; the check after the loop that RUN does not exist
        // covers it.
        files.copyToDocuments(itself, "/RUN/", true);
    }
    EXPECT_EQ(read("Config_1/plugins/a.phar"), "a");
    EXPECT_EQ(read("data.bin"), "d");
    EXPECT_FALSE(exists("copy"));
    EXPECT_FALSE(exists("moved"));
    EXPECT_FALSE(exists("RUN"));
    EXPECT_TRUE(files.createDirectory("")) << "the folder exists, and making it again harms nothing";
}

TEST_F(DocumentFilesTest, AFolderIsNeverCopiedOrMovedOntoItselfOrWhereItLies)
{
    write("Config_1/plugins/a.yml", "a");
    // The same folder under a name differing in case, as a case-insensitive file system has it.
    ASSERT_TRUE(QFile::link(path("Config_1"), path("config_1")));
    // The pairs overlap in each way: the same place, the destination inside the source, and the
    // source inside the destination. A copy clears its destination first, so accepting one of
    // these would delete the very files to be copied. The linked pairs differ as text and still
    // name one place, so comparing the strings is not enough.
    const struct { QString from, to; } overlapping[] = {
        {"Config_1", "Config_1"}, {"Config_1", "./Config_1"}, {"Config_1", "Config_1/plugins"},
        {"Config_1/plugins", "Config_1"}, {"Config_1/plugins/a.yml", "Config_1/plugins/a.yml"},
        {"Config_1", "config_1"}, {"Config_1/plugins/a.yml", "config_1/plugins/a.yml"}};
    for (const auto &[from, to] : overlapping) {
        EXPECT_FALSE(files.copyDirectory(from, to)) << qPrintable(from + " -> " + to);
        EXPECT_FALSE(files.moveDirectory(from, to)) << qPrintable(from + " -> " + to);
        EXPECT_EQ(read("Config_1/plugins/a.yml"), "a") << qPrintable(from + " -> " + to);
    }
    // An empty destination means the documents folder, so the target is Config_1 itself, and
    // overwriting would remove it before the copy.
    files.copyToDocuments("Config_1", "", true);
    EXPECT_EQ(read("Config_1/plugins/a.yml"), "a");
    EXPECT_TRUE(files.copyDirectory("Config_1", "Config_10")) << "a shared prefix is no overlap";
    EXPECT_EQ(read("Config_10/plugins/a.yml"), "a");
}

TEST(HexRendering, TwoUppercaseDigitsPerByte)
{
    // Lengths are passed because a literal with a zero byte, like the third, would otherwise end
    // at it.
    const std::pair<QByteArray, QString> cases[] = {
        {QByteArray("\x0a\xff", 2), "0AFF"},
        {QByteArray(), ""},
        {QByteArray("\x00\x01\xab", 3), "0001AB"},
    };
    for (const auto &[bytes, hex] : cases)
        EXPECT_EQ(DocumentFiles::stringWithHexFromData(bytes), hex);
}
