/*
 * Builds the sample data that the codec and level metadata tests share: a root compound with
 * extreme numbers, empty values and nested containers, and raw bytes from hex text. The root must
 * stay serialisable, and its LevelName longer than "Sky (Flat)" but shorter than "Castle
 * (Default)", because the tests count on both.
 */
#include "tests/worlds/NbtSamples.h"

#include <limits>

namespace vq::test {

using worlds::NbtCompound;
using worlds::NbtList;
using worlds::NbtTag;
using worlds::NbtTagType;

NbtCompound levelShapedRoot()
{
    NbtCompound abilities;
    abilities.insert("flySpeed", NbtTag(0.05f));
    abilities.insert("mayfly", NbtTag(std::int8_t(1)));
    abilities.insert("walkSpeed", NbtTag(-0.1f));

    NbtCompound experiment;
    experiment.insert("name", NbtTag(QStringLiteral("data_driven_items")));
    NbtList experiments{NbtTagType::Compound, {}};
    experiments.items.emplace_back(experiment);
    experiments.items.emplace_back(NbtCompound());

    NbtList version{NbtTagType::Int, {}};
    for (std::int32_t part : {1, 20, 51, 1, 0})
        version.items.emplace_back(part);

    NbtList nested{NbtTagType::List, {}};
    nested.items.emplace_back(NbtList{NbtTagType::String, {NbtTag(QStringLiteral("a"))}});
    // An empty list may have the element type End; with items it would be refused.
    nested.items.emplace_back(NbtList{NbtTagType::End, {}});

    NbtCompound root;
    // The casts choose the NbtTag type, and with it the width in the file.
    root.insert("StorageVersion", NbtTag(std::int32_t(10)));
    root.insert("LevelName", NbtTag(QStringLiteral("Bedrock level")));
    root.insert("Difficulty", NbtTag(std::int32_t(-2)));
    root.insert("RandomSeed", NbtTag(std::numeric_limits<std::int64_t>::min()));
    root.insert("SpawnY", NbtTag(std::int16_t(-32768)));
    root.insert("hasBeenLoadedInCreative", NbtTag(std::int8_t(-128)));
    root.insert("rainLevel", NbtTag(1.5e-3));
    root.insert("lightningLevel", NbtTag(-0.0));
    root.insert("seedBytes", NbtTag(bytesFromHex("00 ff 7f 80")));
    root.insert("emptyBytes", NbtTag(QByteArray()));
    // The explicit length of 15 bytes carries the conversion past the embedded zero byte to the
    // final x.
    root.insert("motd", NbtTag(QString::fromUtf8("\xEF\xBB\xBFW\xC3\xA4lt \xF0\x9F\x8C\x8D\0x", 15)));
    root.insert("", NbtTag(QString()));
    root.insert("abilities", NbtTag(abilities));
    root.insert("experiments", NbtTag(experiments));
    root.insert("lastOpenedWithVersion", NbtTag(version));
    root.insert("nested", NbtTag(nested));
    root.insert("heights", NbtTag(QList<std::int32_t>{0, -1, std::numeric_limits<std::int32_t>::max()}));
    root.insert("times", NbtTag(QList<std::int64_t>{std::numeric_limits<std::int64_t>::max(), 0}));
    root.insert("noTimes", NbtTag(QList<std::int64_t>{}));
    return root;
}

QByteArray bytesFromHex(const char *hex)
{
    // fromHex skips characters that are not hex digits, so a typo changes the bytes without an
    // error.
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

} // namespace vq::test
