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

class FixNbtTitle : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(QDir(documents.path()).mkpath("RUN/worlds/" + castle)); }

    QString levelDat() const { return documents.filePath("RUN/worlds/" + castle + "/level.dat"); }

    void writeLevelDat(const QByteArray &bytes) const
    {
        QFile file(levelDat());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray readLevelDat() const
    {
        QFile file(levelDat());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A file as another writer left it: version 9 and a length that is not the payload's.
    static QByteArray foreignFile(const NbtCompound &root)
    {
        return bytesFromHex("09000000 ffff0000") + *nbt::serialise(root);
    }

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
    EXPECT_EQ(file.first(4), bytesFromHex("03000000"));
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(file.constData() + 4), file.size() - 8);
    NbtCompound expected = levelShapedRoot();
    expected.insert("LevelName", NbtTag(castle));
    EXPECT_EQ(levelDat::readRoot(file), expected);

    // Replaced by a new file, not written over in place: the old one's other name still
    // holds what it held.
    QFile old(levelDat() + ".old");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), foreignFile(levelShapedRoot()));
}

TEST_F(FixNbtTitle, KeepsTheBytesAfterTheRootTagAsTheyWere)
{
    const QByteArray trailing = bytesFromHex("00 0a 00 00 de ad be ef");
    writeLevelDat(foreignFile(levelShapedRoot()) + trailing);

    EXPECT_EQ(fixNBTTitle(documents.path(), castle), LevelNameFix::Rewritten);

    const QByteArray file = readLevelDat();
    EXPECT_EQ(file.first(4), bytesFromHex("03000000"));
    // The length counts the whole payload, the trailing bytes included.
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(file.constData() + 4), file.size() - 8);
    EXPECT_TRUE(file.endsWith(trailing));
    NbtCompound expected = levelShapedRoot();
    expected.insert("LevelName", NbtTag(castle));
    const auto payload = levelDat::read(file);
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->root, expected);
    EXPECT_EQ(payload->trailing, trailing);
}

TEST_F(FixNbtTitle, LeavesTheFileAsItWasOnEveryFailure)
{
    NbtCompound withoutName;
    withoutName.insert("levelname", NbtTag(QStringLiteral("wrong case")));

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
    EXPECT_EQ(fixNBTTitle(documents.path(), "../worlds/" + castle), LevelNameFix::Unreadable);
    EXPECT_EQ(fixNBTTitle(documents.path(), ".."), LevelNameFix::Unreadable);
    EXPECT_EQ(readLevelDat(), foreignFile(levelShapedRoot()));
}
