/*
 * Exercises fixNBTTitle, which writes a created world's folder name into the LevelName tag of its
 * level.dat. The tests put a file together from an eight-byte header and a serialised root, call
 * the function, then compare the returned LevelNameFix and the bytes on disk. On success the
 * header's version becomes 3, its length moves with the size of the root and the remaining bytes
 * stay; on failure the file must be unchanged. fileOf builds the inputs and the expected outputs
 * alike.
 */
#include "tests/worlds/NbtSamples.h"
#include "worlds/LevelMetadata.h"
#include "worlds/NbtCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace vq::worlds;
using vq::test::bytesFromHex;
using vq::test::levelShapedRoot;

namespace {

const QString castle = QStringLiteral("Castle (Default)");

// GoogleTest builds a fresh fixture for each TEST_F, so the tests share no files, and
// QTemporaryDir removes the folder when the fixture is destroyed.
class FixNbtTitle : public ::testing::Test
{
protected:
    // The world's folder exists from the start but holds no level.dat, which is the state the test
    // for a missing file needs.
    void SetUp() override { ASSERT_TRUE(QDir(documents.path()).mkpath("RUN/worlds/" + castle)); }

    QString levelDat(const QString &world = castle) const
    {
        return documents.filePath("RUN/worlds/" + world + "/level.dat");
    }

    // Returns void because the ASSERT macros leave the function with a bare return. WriteOnly
    // truncates, so a later case in a loop replaces the whole content of the earlier one, and the
    // destructor of QFile flushes the bytes before the function under test reads them.
    void writeLevelDat(const QByteArray &bytes, const QString &world = castle) const
    {
        ASSERT_TRUE(QDir(documents.path()).mkpath("RUN/worlds/" + world));
        QFile file(levelDat(world));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A file that cannot be opened reads the same as an empty one, so a test for absence has to
    // ask QFile::exists.
    QByteArray readLevelDat(const QString &world = castle) const
    {
        QFile file(levelDat(world));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A file with that header and the root followed by the trailing bytes.
    static QByteArray fileOf(std::int32_t version, std::uint32_t length, const NbtCompound &root,
                             const QByteArray &trailing = {})
    {
        // Version and length are little-endian and together fill the eight uninitialised bytes:
        // version 9 with length 0xffff gives 09 00 00 00 ff ff 00 00.
        QByteArray header(8, Qt::Uninitialized);
        qToLittleEndian(version, header.data());
        qToLittleEndian(length, header.data() + 4);
        return header + *nbt::serialise(root) + trailing;
    }

    // A file as another writer left it: version 9 and a length that is not the payload's.
    static QByteArray foreignFile(const NbtCompound &root) { return fileOf(9, 0xffff, root); }

    QTemporaryDir documents;
};

} // namespace

TEST_F(FixNbtTitle, SetsTheLevelNameAndKeepsEveryOtherTag)
{
    writeLevelDat(foreignFile(levelShapedRoot()));
    // A second hard link to the old file.
    ASSERT_EQ(::link(QFile::encodeName(levelDat()), QFile::encodeName(levelDat() + ".old")), 0);

    EXPECT_EQ(fixNBTTitle(documents.path(), castle), LevelNameFix::Rewritten);

    const QByteArray file = readLevelDat();
    // The file was written with version 9, so a 3 here shows that the version is set and not
    // carried over.
    EXPECT_EQ(file.first(4), bytesFromHex("03000000"));
    NbtCompound expected = levelShapedRoot();
    expected.insert("LevelName", NbtTag(castle));
    EXPECT_EQ(levelDat::readRoot(file), expected);

    // Replaced by a new file, not written over in place: the old one's other name still
    // holds what it held.
    QFile old(levelDat() + ".old");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), foreignFile(levelShapedRoot()));
}

TEST_F(FixNbtTitle, TheLengthKeepsWhatItCountedAndTheBytesAfterTheRootStay)
{
    const NbtCompound old = levelShapedRoot(); // named "Bedrock level"
    const std::uint32_t rootSize = nbt::serialise(old)->size();
    const QByteArray trailing = bytesFromHex("00 0a 00 00 de ad be ef");
    const std::uint32_t trailingSize = trailing.size();
    // beyondRoot is the signed difference between the stored length and the root's size, and a
    // rename must preserve it. A length of rootSize + 8 becomes rootSize + 3 + 8 when the name
    // grows by three bytes.
    const struct
    {
        const char *what;
        std::uint32_t length;
        QByteArray trailing;
        // What the length counts besides the root, before and after.
        std::int64_t beyondRoot;
    } files[] = {
        {"no trailing bytes", rootSize, {}, 0},
        {"trailing bytes, a length of the root", rootSize, trailing, 0},
        {"trailing bytes, a length of both", rootSize + trailingSize, trailing, trailingSize},
        {"a length of another writer", 0xffff, trailing, 0xffff - std::int64_t(rootSize)},
    };
    // Sixteen and ten bytes against the thirteen of the old name, so the root grows by 3 in one
    // run and shrinks by 3 in the other.
    const QString longerAndShorter[] = {castle, QStringLiteral("Sky (Flat)")};

    for (const auto &f : files) {
        for (const QString &world : longerAndShorter) {
            SCOPED_TRACE(f.what + (" renamed to " + world).toStdString());
            writeLevelDat(fileOf(9, f.length, old, f.trailing), world);

            EXPECT_EQ(fixNBTTitle(documents.path(), world), LevelNameFix::Rewritten);

            NbtCompound renamed = old;
            renamed.insert("LevelName", NbtTag(world));
            const qint64 rootNow = nbt::serialise(renamed)->size();
            // Bytes are compared here, not parsed tags, so the rename must also leave the order of
            // the tags alone.
            EXPECT_EQ(readLevelDat(world),
                      fileOf(3, std::uint32_t(rootNow + f.beyondRoot), renamed, f.trailing));
        }
    }
}

TEST_F(FixNbtTitle, LeavesTheFileAsItWasOnEveryFailure)
{
    // Tag names are matched by case, so this one does not stand in for LevelName.
    NbtCompound withoutName;
    withoutName.insert("levelname", NbtTag(QStringLiteral("wrong case")));
    // Replacing this 42-byte name with the 16-byte folder name shrinks the root by 26 bytes, so a
    // stored length of 0 would have to become -26.
    NbtCompound longName;
    longName.insert("LevelName", NbtTag(castle + " and a longer name than it"));

    // Five bytes are less than a header; exactly eight pass that check and fail at parsing
    // instead. The sample root grows by 3 bytes, which takes a length of 0xffffffff out of the
    // 32-bit range.
    const struct
    {
        const char *what;
        QByteArray bytes;
        LevelNameFix result;
    } cases[] = {
        {"empty", {}, LevelNameFix::TooShort},
        {"five bytes", bytesFromHex("0300000000"), LevelNameFix::TooShort},
        {"header only", bytesFromHex("03000000 00000000"), LevelNameFix::Unparsable},
        {"truncated payload", foreignFile(levelShapedRoot()).chopped(3), LevelNameFix::Unparsable},
        {"no LevelName", foreignFile(withoutName), LevelNameFix::NoLevelName},
        // The length, changed by the root's change in size, no longer fits the header.
        {"length past 32 bits", fileOf(3, 0xffffffff, levelShapedRoot()), LevelNameFix::Unwritable},
        {"length below zero", fileOf(3, 0, longName), LevelNameFix::Unwritable},
    };
    for (const auto &c : cases) {
        writeLevelDat(c.bytes);
        EXPECT_EQ(fixNBTTitle(documents.path(), castle), c.result) << c.what;
        EXPECT_EQ(readLevelDat(), c.bytes) << c.what;
    }
}

TEST_F(FixNbtTitle, AMissingFileOrAPathLikeNameTouchesNothing)
{
    EXPECT_EQ(fixNBTTitle(documents.path(), castle), LevelNameFix::Unreadable);
    EXPECT_FALSE(QFile::exists(levelDat()));

    writeLevelDat(foreignFile(levelShapedRoot()));
    // Joined as a path, this name would reach the very level.dat just written, so Unreadable shows
    // that the name itself is refused and not that a file is missing.
    EXPECT_EQ(fixNBTTitle(documents.path(), "../worlds/" + castle), LevelNameFix::Unreadable);
    EXPECT_EQ(fixNBTTitle(documents.path(), ".."), LevelNameFix::Unreadable);
    EXPECT_EQ(readLevelDat(), foreignFile(levelShapedRoot()));
}
