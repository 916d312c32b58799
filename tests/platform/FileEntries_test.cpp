/*
 * Runs the fileEntries functions on real files, symbolic links and pipes in a temporary folder.
 * The fixture builds "inside", where the tests work, and "outside", which the links in "inside"
 * point at. The rule under test is that a call acts on the entry named by the path and does not
 * follow it when it is a link. Tests that change entries therefore finish by reading "outside"
 * with plain Qt calls, which shows whether anything got through a link.
 */
#include "platform/FileEntries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace entries = vq::platform::fileEntries;
using entries::Kind;

namespace {

// A folder "inside" whose entries point at a folder "outside" that must never change.
class FileEntriesTest : public ::testing::Test
{
protected:
    // The folders come first because opening a QFile for writing does not create missing parent
    // folders.
    FileEntriesTest()
    {
        QDir(root.path()).mkpath(QStringLiteral("inside"));
        QDir(root.path()).mkpath(QStringLiteral("outside/deep"));
        write(QStringLiteral("outside/secret.txt"), "outside text");
        write(QStringLiteral("outside/deep/more.txt"), "more");
        link(QStringLiteral("../outside"), QStringLiteral("inside/folderLink"));
        link(QStringLiteral("../outside/secret.txt"), QStringLiteral("inside/fileLink"));
        // The target is deliberately not created. A call that followed this link while creating or
        // writing would make outside/new.txt, which the tests can then look for.
        link(QStringLiteral("../outside/new.txt"), QStringLiteral("inside/dangling"));
    }

    QString path(const QString &relative) const { return root.filePath(relative); }

    // An ASSERT leaves only the function it stands in, so a failed open ends this helper while the
    // calling test runs on with the failure recorded.
    void write(const QString &relative, const QByteArray &content) const
    {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Gives "<missing>" for a file that cannot be opened, so that a comparison with "" passes only
    // for a file that exists and is empty.
    QByteArray read(const QString &relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // The target is stored as given. The system resolves a relative one from the folder that holds
    // the link, so "../outside" in inside/folderLink leads to "outside" beside "inside".
    void link(const QString &target, const QString &relative) const
    {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path(relative)).constData()), 0);
    }

    // QDir sorts by name unless told otherwise, so the expected list has a fixed order. A stray
    // new.txt would appear as an extra name and fail the comparison.
    void expectOutsideUntouched() const
    {
        EXPECT_EQ(QDir(path(QStringLiteral("outside"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  (QStringList{"deep", "secret.txt"}));
        EXPECT_EQ(read(QStringLiteral("outside/secret.txt")), "outside text");
        EXPECT_EQ(read(QStringLiteral("outside/deep/more.txt")), "more");
    }

    // Deletes the whole tree when the fixture goes. GoogleTest makes a new fixture for each test,
    // so no test sees entries left by another.
    QTemporaryDir root;
};

} // namespace

TEST_F(FileEntriesTest, KindsAreThoseOfTheEntryItself)
{
    write(QStringLiteral("inside/plain.yml"), "a: 1");
    EXPECT_EQ(entries::kindOf(path("inside/plain.yml")), Kind::File);
    EXPECT_EQ(entries::kindOf(path("inside")), Kind::Folder);
    EXPECT_EQ(entries::kindOf(path("inside/folderLink")), Kind::Link);
    EXPECT_EQ(entries::kindOf(path("inside/dangling")), Kind::Link);
    // QFile::exists follows links and would answer false here; this function has to count the link
    // itself as an entry.
    EXPECT_TRUE(entries::exists(path("inside/dangling")));
    EXPECT_EQ(entries::kindOf(path("inside/none")), Kind::Missing);
}

TEST_F(FileEntriesTest, LinksAreCopiedRenamedAndRemovedAsLinks)
{
    ASSERT_TRUE(entries::copy(path("inside/folderLink"), path("inside/copied")));
    EXPECT_EQ(entries::kindOf(path("inside/copied")), Kind::Link);
    // The copy lies in the same folder as the original, so the same relative target still leads to
    // "outside". symLinkTarget answers with an absolute path, hence the comparison with the
    // folder's full path.
    EXPECT_EQ(QFile::symLinkTarget(path("inside/copied")), QFileInfo(path("outside")).canonicalFilePath());

    ASSERT_TRUE(entries::rename(path("inside/fileLink"), path("inside/renamed")));
    EXPECT_EQ(entries::kindOf(path("inside/renamed")), Kind::Link);

    EXPECT_TRUE(entries::remove(path("inside/folderLink")));
    EXPECT_TRUE(entries::remove(path("inside/copied")));
    EXPECT_TRUE(entries::remove(path("inside/renamed")));
    EXPECT_TRUE(entries::remove(path("inside/dangling")));
    // Qt lists a broken link only when QDir::System is set; without it a dangling link left behind
    // would go unnoticed.
    EXPECT_EQ(QDir(path("inside")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList());
    expectOutsideUntouched();
}

TEST_F(FileEntriesTest, FoldersHoldingLinksAreCopiedAndRemovedWithoutWalkingThrough)
{
    QDir(path("inside")).mkpath(QStringLiteral("plugin/sub"));
    write(QStringLiteral("inside/plugin/sub/config.yml"), "x: 1");
    // Two steps up are needed from inside/plugin to reach the folder holding "outside". The copy
    // plugin2 is at the same depth, so its link leads there too, and a removal that walked through
    // either one would empty "outside".
    link(QStringLiteral("../../outside"), QStringLiteral("inside/plugin/escape"));

    ASSERT_TRUE(entries::copy(path("inside/plugin"), path("inside/plugin2")));
    EXPECT_EQ(read(QStringLiteral("inside/plugin2/sub/config.yml")), "x: 1");
    EXPECT_EQ(entries::kindOf(path("inside/plugin2/escape")), Kind::Link);

    EXPECT_TRUE(entries::remove(path("inside/plugin")));
    EXPECT_TRUE(entries::remove(path("inside/plugin2")));
    EXPECT_FALSE(entries::exists(path("inside/plugin")));
    expectOutsideUntouched();
}

TEST_F(FileEntriesTest, NothingIsMadeOrReplacedWhereAnEntryStands)
{
    write(QStringLiteral("inside/a.yml"), "a");
    write(QStringLiteral("inside/b.yml"), "b");
    EXPECT_FALSE(entries::createEmptyFile(path("inside/dangling"))) << "never through a dangling link";
    EXPECT_FALSE(entries::exists(path("outside/new.txt")));
    EXPECT_FALSE(entries::createFolder(path("inside/a.yml")));
    EXPECT_FALSE(entries::rename(path("inside/a.yml"), path("inside/b.yml")));
    // The system's own rename would silently replace the link, since it replaces an existing
    // target. The check of the link's kind further down shows that it is still there.
    EXPECT_FALSE(entries::rename(path("inside/a.yml"), path("inside/dangling")));
    EXPECT_FALSE(entries::copy(path("inside/a.yml"), path("inside/b.yml")));
    EXPECT_FALSE(entries::copy(path("inside/a.yml"), path("inside/dangling")));
    EXPECT_EQ(read(QStringLiteral("inside/b.yml")), "b");
    EXPECT_EQ(entries::kindOf(path("inside/dangling")), Kind::Link);

    EXPECT_TRUE(entries::createEmptyFile(path("inside/new.yml")));
    EXPECT_EQ(read(QStringLiteral("inside/new.yml")), "");
    EXPECT_TRUE(entries::createFolder(path("inside/folder")));
    EXPECT_EQ(entries::kindOf(path("inside/folder")), Kind::Folder);
    expectOutsideUntouched();
}

TEST_F(FileEntriesTest, APathHoldingANulNamesNothing)
{
    write(QStringLiteral("inside/a.yml"), "a");
    // As a C string this path ends at the NUL and reads as "inside", a folder that exists. Each
    // call must refuse the full string before it is cut that way, or it would act on the wrong
    // entry.
    const QString cut = path("inside") + QChar(0) + QStringLiteral("x");
    EXPECT_EQ(entries::kindOf(cut), Kind::Missing);
    EXPECT_FALSE(entries::copy(cut, path("inside/copy"))) << "not the folder before the NUL";
    EXPECT_FALSE(entries::exists(path("inside/copy")));
    EXPECT_FALSE(entries::copy(path("inside/a.yml"), path("inside/b.yml") + QChar(0)));
    EXPECT_FALSE(entries::rename(path("inside/a.yml"), path("inside/b.yml") + QChar(0)));
    EXPECT_FALSE(entries::createFolder(path("inside/new") + QChar(0)));
    EXPECT_FALSE(entries::remove(cut));
    EXPECT_FALSE(entries::readFile(path("inside/a.yml") + QChar(0)));
    // These checks look for harm done under the shortened names: a removed "inside", an a.yml
    // renamed to b.yml, or a folder called "new".
    EXPECT_EQ(read(QStringLiteral("inside/a.yml")), "a");
    EXPECT_FALSE(entries::exists(path("inside/b.yml")));
    EXPECT_FALSE(entries::exists(path("inside/new")));
    expectOutsideUntouched();
}

TEST_F(FileEntriesTest, OnlyRegularFilesAreReadOrWritten)
{
    // The two bytes C3 A9 form one valid UTF-8 character, while FF can never occur in UTF-8. An
    // empty file holds nothing invalid and counts as text.
    write(QStringLiteral("inside/text.yml"), "caf\xC3\xA9");
    write(QStringLiteral("inside/binary.dat"), "\xFF\xFE");
    write(QStringLiteral("inside/empty.yml"), "");
    // Opening a pipe for reading normally blocks until someone opens it for writing. Nobody does
    // here, so a function that opened it in the plain way would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("inside/pipe")).constData(), 0644), 0);

    EXPECT_TRUE(entries::isUtf8TextFile(path("inside/text.yml")));
    EXPECT_TRUE(entries::isUtf8TextFile(path("inside/empty.yml")));
    EXPECT_FALSE(entries::isUtf8TextFile(path("inside/binary.dat")));
    EXPECT_FALSE(entries::isUtf8TextFile(path("inside/fileLink"))) << "a link to a text file is no text file";
    EXPECT_FALSE(entries::isUtf8TextFile(path("inside/pipe"))) << "a pipe is never waited on";
    EXPECT_FALSE(entries::isUtf8TextFile(path("inside/missing")));

    EXPECT_EQ(entries::readFile(path("inside/text.yml")), QByteArray("caf\xC3\xA9"));
    EXPECT_FALSE(entries::readFile(path("inside/fileLink")));
    EXPECT_FALSE(entries::readFile(path("inside/pipe")));

    EXPECT_TRUE(entries::writeFileAtomically(path("inside/text.yml"), "new"));
    EXPECT_EQ(read(QStringLiteral("inside/text.yml")), "new");
    EXPECT_FALSE(entries::writeFileAtomically(path("inside/fileLink"), "through"));
    EXPECT_FALSE(entries::writeFileAtomically(path("inside/dangling"), "through"));
    EXPECT_FALSE(entries::exists(path("outside/new.txt")));

    QDir(path("inside")).mkpath(QStringLiteral("withPipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("inside/withPipe/pipe")).constData(), 0644), 0);
    write(QStringLiteral("inside/withPipe/kept.yml"), "k");
    // A false answer does not mean that nothing was made: the regular file is copied although the
    // pipe is not. Callers have to expect a partial folder at the destination after a failure.
    EXPECT_FALSE(entries::copy(path("inside/withPipe"), path("inside/copyOfPipe"))) << "the pipe is left out";
    EXPECT_EQ(read(QStringLiteral("inside/copyOfPipe/kept.yml")), "k");
    EXPECT_FALSE(entries::exists(path("inside/copyOfPipe/pipe")));
    expectOutsideUntouched();
}
