/*
 * Pins down nbt::parse and nbt::serialise, which turn little-endian NBT bytes into an NbtCompound
 * and back. Hand-written hex checks the layout against known values, the shared sample root checks
 * the round trip, and truncated, malformed or unrepresentable data checks that both directions
 * give no result instead of a partial one. A payload is a root compound: its tag id, a two-byte
 * name length, the name, the entries and a closing zero byte.
 */
#include "tests/worlds/NbtSamples.h"
#include "worlds/NbtCodec.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vq::worlds;
using vq::test::bytesFromHex;
using vq::test::levelShapedRoot;

namespace {

// Wraps a root compound's content (named tags followed by the end tag) in a root header.
QByteArray rootWith(const QByteArray &content)
{
    return bytesFromHex("0a 0000") + content + bytesFromHex("00");
}

// A root whose first entry is the given payload nested `depth` lists deep.
QByteArray nestedLists(int depth)
{
    // Id 09, the name length 1 and the name "l" open the outermost list.
    QByteArray content = bytesFromHex("09 0100 6c");
    // Each pass states the element type list and a count of one; list elements carry neither id
    // nor name, so the next list's content follows at once. The loop starts at 1 because the
    // innermost list, empty and of element type end, is added after it. A depth of 2 gives 09
    // 01000000 00 00000000.
    for (int i = 1; i < depth; ++i)
        content += bytesFromHex("09 01000000");
    content += bytesFromHex("00 00000000");
    return rootWith(content);
}

} // namespace

TEST(NbtCodec, ReadsLittleEndianPayloadsOfEveryScalarType)
{
    // Spelled out by hand, so that a byte-order mistake made alike in parse and serialise cannot
    // cancel itself out as it would in a round trip.
    const QByteArray bytes = bytesFromHex(
        "0a 0400 726f6f74"                               // root "root"
        "01 0100 62 fe"                                  // byte b = -2
        "02 0100 73 3412"                                // short s = 0x1234
        "03 0100 69 04030201"                            // int i = 0x01020304
        "04 0100 6c 0807060504030201"                    // long l
        "05 0100 66 0000c03f"                            // float f = 1.5
        "06 0100 64 000000000000f8bf"                    // double d = -1.5
        "07 0100 61 02000000 abcd"                       // byte array
        "08 0100 74 0300 c3a421"                         // string "ä!"
        "09 0100 4c 03 02000000 01000000 ffffffff"       // list of int {1, -1}
        "0b 0100 49 01000000 feffffff"                   // int array {-2}
        "0c 0100 4a 01000000 0100000000000080"           // long array {min + 1}
        "00");
    const auto root = nbt::parse(bytes);
    ASSERT_TRUE(root);
    EXPECT_EQ(*root->find("b")->get<std::int8_t>(), -2);
    EXPECT_EQ(*root->find("s")->get<std::int16_t>(), 0x1234);
    EXPECT_EQ(*root->find("i")->get<std::int32_t>(), 0x01020304);
    EXPECT_EQ(*root->find("l")->get<std::int64_t>(), 0x0102030405060708);
    EXPECT_EQ(*root->find("f")->get<float>(), 1.5f);
    EXPECT_EQ(*root->find("d")->get<double>(), -1.5);
    EXPECT_EQ(*root->find("a")->get<QByteArray>(), bytesFromHex("abcd"));
    EXPECT_EQ(*root->find("t")->get<QString>(), QString::fromUtf8("\xC3\xA4!"));
    EXPECT_EQ(*root->find("L")->get<NbtList>(),
              (NbtList{NbtTagType::Int, {NbtTag(std::int32_t(1)), NbtTag(std::int32_t(-1))}}));
    EXPECT_EQ(*root->find("I")->get<QList<std::int32_t>>(), QList<std::int32_t>{-2});
    // The lowest byte comes first, so 0100000000000080 reads as 0x8000000000000001, the minimum
    // plus one.
    EXPECT_EQ(*root->find("J")->get<QList<std::int64_t>>(),
              QList<std::int64_t>{std::numeric_limits<std::int64_t>::min() + 1});

    // Written back with an empty root name, otherwise byte for byte.
    QByteArray expected = bytes;
    // The root header takes 7 bytes: one for the id, two for the name length and four for "root".
    expected.replace(0, 7, bytesFromHex("0a 0000"));
    EXPECT_EQ(nbt::serialise(*root), expected);
}

TEST(NbtCodec, EveryTagTypeSurvivesAParseAndASerialise)
{
    const NbtCompound original = levelShapedRoot();
    const auto bytes = nbt::serialise(original);
    ASSERT_TRUE(bytes);
    const auto parsed = nbt::parse(*bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, original);
    for (const NbtEntry &entry : original.entries())
        EXPECT_EQ(parsed->find(entry.name)->type(), entry.tag.type()) << entry.name.toStdString();
    // Comparing bytes also catches what comparing values can pass over, such as the sign of -0.0,
    // which equals 0.0 as a number.
    EXPECT_EQ(nbt::serialise(*parsed), bytes);
}

TEST(NbtCodec, EveryTruncationOfAValidPayloadFails)
{
    const QByteArray bytes = *nbt::serialise(levelShapedRoot());
    // The full length is left out, so the loop covers the proper prefixes from 0 bytes up. The
    // last byte is the root's end tag, so even the longest prefix is incomplete.
    for (qsizetype length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(nbt::parse(QByteArrayView(bytes).first(length))) << "length " << length;
}

TEST(NbtCodec, MalformedAndHostileInputFails)
{
    // In these entries 0100 78 is the name "x" after its length. Counts are signed 32-bit numbers,
    // so ffffffff is -1, and they have to be held against the bytes that are left. The int array
    // claims 0x40000000 elements: at four bytes each that is 0x100000000, which wraps to 0 in
    // 32-bit arithmetic and would seem to fit. The list of type end is refused for its count of 5,
    // as an empty one is valid. In c328 the first byte opens a two-byte sequence that the second
    // does not continue.
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"root is not a compound", bytesFromHex("08 0000 0000")},
        {"bytes after the root", rootWith({}) + bytesFromHex("00")},
        {"unknown tag id", rootWith(bytesFromHex("0d 0100 78 00"))},
        {"end tag id in a list of items", rootWith(bytesFromHex("09 0100 78 00 05000000"))},
        {"unknown list element id", rootWith(bytesFromHex("09 0100 78 0d 00000000"))},
        {"negative byte array count", rootWith(bytesFromHex("07 0100 78 ffffffff"))},
        {"byte array count beyond the data", rootWith(bytesFromHex("07 0100 78 ffffff7f 00"))},
        {"int array count beyond the data", rootWith(bytesFromHex("0b 0100 78 00000040 00000000"))},
        {"long array count beyond the data", rootWith(bytesFromHex("0c 0100 78 02000000 0000000000000000"))},
        {"list of compounds counted beyond the data", rootWith(bytesFromHex("09 0100 78 0a ffffff7f 00"))},
        {"list of lists counted beyond the data", rootWith(bytesFromHex("09 0100 78 09 02000000 00 00000000"))},
        {"string longer than the data", rootWith(bytesFromHex("08 0100 78 ffff 41"))},
        {"string that is not UTF-8", rootWith(bytesFromHex("08 0100 78 0200 c328"))},
        {"name that is not UTF-8", rootWith(bytesFromHex("01 0100 ff 00"))},
        {"string ending in a cut-off sequence", rootWith(bytesFromHex("08 0100 78 0200 41c3"))},
        {"lists nested too deep", nestedLists(nbt::maxNestingDepth + 5000)},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(nbt::parse(c.bytes)) << c.what;
    // The limit from its allowed side: these lists and the root compound around them make
    // maxNestingDepth containers.
    EXPECT_TRUE(nbt::parse(nestedLists(nbt::maxNestingDepth - 1))) << "deep but allowed";
}

TEST(NbtCodec, WhatCannotBeWrittenFaithfullyIsRefused)
{
    NbtCompound mixedList;
    // The list declares Int but holds a Short. Items are written without ids of their own, so a
    // reader would expect four bytes where two were written.
    mixedList.insert("x", NbtTag(NbtList{NbtTagType::Int, {NbtTag(std::int16_t(1))}}));

    NbtCompound longText;
    // A string's length is stored in two bytes, so 65535 bytes of UTF-8 are the most it can state.
    longText.insert("x", NbtTag(QString(70000, QLatin1Char('a'))));

    NbtCompound longName;
    // Names have the same two-byte length, and 65536 is the first value beyond it.
    longName.insert(QString(65536, QLatin1Char('n')), NbtTag(std::int8_t(0)));

    NbtCompound deep;
    // Builds from the inside out: each pass puts what exists so far into a new compound. Counting
    // the innermost empty one and the root, maxNestingDepth + 2 compounds are nested at the end.
    for (int i = 0; i < nbt::maxNestingDepth + 1; ++i) {
        NbtCompound outer;
        outer.insert("c", NbtTag(std::move(deep)));
        deep = std::move(outer);
    }

    for (const NbtCompound *root : {&mixedList, &longText, &longName, &deep})
        EXPECT_FALSE(nbt::serialise(*root));
}
